#pragma once
// CGammaDialog: the colour-balance settings page of the gamma filter
// ("QVFilter.Gamma.1") on "ColCorExDialog.Page": five sliders per colour
// area, keys "S<row><area>" (row 1 -45..45, rows 2-5 -100..100); row 1
// (shadows and highlights for all colours, hue for one colour) does not
// mark an area used.  Ownership and thread rules are the family's
// (ColorRangeDialog.h).
#include "VeviVevade/color/pages/ColorRangeDialog.h"

class CGammaDialog : public CColorRangeDialog {
public:
    CGammaDialog();
    static const ColorRangePage& Page();

protected:
    void ShowLabels(int area) override;
    void HideLabels() override;
    void SwitchLabels(int area) override;
};
