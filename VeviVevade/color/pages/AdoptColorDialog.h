#pragma once
// CAdoptColorDialog: the settings page of the colorize filter
// ("QVFilter.AdoptColor.1"): a black start colour under the keys "ColorRed",
// "ColorGreen", "ColorBlue", the slider "Intensity" from 100, and a picked
// colour makes the host refresh its pages (59912).
// Ownership and thread rules are the family's (ColorAdoptionDialog.h).
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"

class CAdoptColorDialog final : public CColorAdoptionDialog {
public:
    CAdoptColorDialog();
    static const ColorAdoptionPage& Page();
};
