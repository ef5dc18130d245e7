#pragma once
// CExposureDialog: the settings page of the exposure-correction filter ("QVFilter.Exposure.1"), three
// signed sliders on "ColorDialog.Page" bound to the keys "Red", "Green" and "Blue"
// under the labels Exposure, Saturation and Brightness.
// Ownership and thread rules are the family's (ColorSliderDialog.h).
#include "VeviVevade/color/pages/ColorSliderDialog.h"

class CExposureDialog final : public CColorSliderDialog {
public:
    CExposureDialog();
    static const ColorSliderPage& Page();
};
