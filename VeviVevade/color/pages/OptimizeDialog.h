#pragma once
// COptimizeDialog: the exposure-optimisation settings page of the optimise
// filter ("QVFilter.Optimize.1") on "OptimizeDialog.Page": four
// centre-weighted sliders, keys "Slider1" to "Slider4" (exposure, contrast
// for highlights, contrast for shadows, saturation); answers
// "GetContexthelp" with the host's text of "HLP_OPT".  Ownership and thread
// rules are the family's (FixedSliderDialog.h).
#include "VeviVevade/color/pages/FixedSliderDialog.h"

class COptimizeDialog final : public CFixedSliderDialog {
public:
    COptimizeDialog();
    static const FixedSliderPage& Page();
};
