#pragma once
// CHistoDialog: the settings page of the brightness-equalising filter ("QVFilter.Histo.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Intensity".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CHistoDialog final : public CSingleSliderDialog {
public:
    CHistoDialog();
    static const SingleSliderPage& Page();
};
