#pragma once
// CColorTuningDialog: the colour-tuning settings page of the colour-tuning
// filter ("QVFilter.ColorTuning.1") on "farbequalizer.Page": six linear
// saturation sliders, keys "SatR", "SatY", "SatG", "SatC", "SatB", "SatM".
// Its page script asks the host's context help itself, so the page answers
// no "GetContexthelp".  Ownership and thread rules are the family's
// (FixedSliderDialog.h).
#include "VeviVevade/color/pages/FixedSliderDialog.h"

class CColorTuningDialog final : public CFixedSliderDialog {
public:
    CColorTuningDialog();
    static const FixedSliderPage& Page();
};
