#pragma once
// CHSBDialog: the hue, saturation and brightness settings page of the HSB
// filter ("QVFilter.HSB.1") on "HsbDialog.Page": three sliders per colour
// area (hue -180..180, saturation and brightness -100..100), keys "Hue",
// "Sat", "Bright" for all colours and the same with "R", "Y", "G", "C",
// "B", "M" appended for the colours; every row marks its area used.  Area 0
// has no scale object.  Ownership and thread rules are the family's
// (ColorRangeDialog.h).
#include "VeviVevade/color/pages/ColorRangeDialog.h"

class CHSBDialog : public CColorRangeDialog {
public:
    CHSBDialog();
    static const ColorRangePage& Page();

protected:
    void ShowLabels(int area) override;
    void HideLabels() override;
};
