#pragma once
// CBrightnessContrastDialog: the settings page of the image-enhancement filter ("QVFilter.BrightnessContrast.1"), three
// signed sliders on "ColorDialog.Page" bound to the keys "Brightness", "Contrast" and "Saturation".
// Ownership and thread rules are the family's (ColorSliderDialog.h).
#include "VeviVevade/color/pages/ColorSliderDialog.h"

class CBrightnessContrastDialog final : public CColorSliderDialog {
public:
    CBrightnessContrastDialog();
    static const ColorSliderPage& Page();
};
