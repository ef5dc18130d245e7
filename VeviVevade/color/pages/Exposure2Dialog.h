#pragma once
// CExposure2Dialog: the settings page of the colour-correction filter ("QVFilter.Exposure2.1"), three
// signed sliders on "ColorDialog.Page" bound to the keys "Red", "Green" and "Blue".
// Ownership and thread rules are the family's (ColorSliderDialog.h).
#include "VeviVevade/color/pages/ColorSliderDialog.h"

class CExposure2Dialog final : public CColorSliderDialog {
public:
    CExposure2Dialog();
    static const ColorSliderPage& Page();
};
