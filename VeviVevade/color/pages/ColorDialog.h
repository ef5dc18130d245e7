#pragma once
// CRGBColorDialog: the settings page of the RGB colour filter ("QVFilter.RGBColor.1"), three
// signed sliders on "ColorDialog.Page" bound to the keys "Red", "Green" and "Blue".
// Ownership and thread rules are the family's (ColorSliderDialog.h).
#include "VeviVevade/color/pages/ColorSliderDialog.h"

class CRGBColorDialog final : public CColorSliderDialog {
public:
    CRGBColorDialog();
    static const ColorSliderPage& Page();
};
