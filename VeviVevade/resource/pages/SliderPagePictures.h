#pragma once
// Painting shared by the multi-slider page families ("color_", "ccex_",
// "hsb_", "fe_", "opt_"): the page background with its frame and top band,
// the apply, lock and close buttons, the focus bar, and one slider row (its
// track and number box on the background; its knob, plus and minus
// buttons, caret and edit mark as pictures).  Page coordinates count from
// the lower left corner, y up, as the page scripts place objects; a row is
// placed by its base y: track at base + 21, number at base + 38.
//
// Build tool only; single-threaded.
#include <string>

#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

// Fills the page rectangle (x, y up, width, height) of a canvas that is a
// whole page of the given height.
void FillPage(Canvas& page, int x, int y, int width, int height, Rgb colour);

// A page background: dark frame, light panel, the band of the top buttons
// from bandY up, and a light field behind the header at headerY.
Canvas PageBackground(int width, int height, int bandY, int headerY);

// The apply ("drag"), lock and close buttons of a family and its focus bar
// (width x 3, drawn activeRise above its object's position).
void PaintPageButtons(Output& out, const std::string& prefix, int width, int activeRise = 0);

// The colour of a hue in degrees (any value; taken modulo 360) at full
// saturation and brightness.
Rgb HueColour(int degrees);

// The names of one row's pictures.
struct RowPictures {
    std::string knob;     // + "_clk", "_foc"
    std::string minus;    // + "_clk", "_foc"
    std::string plus;     // + "_clk", "_foc"
    std::string cursor;   // the caret
    std::string editmark;
};

// One slider row of a page of the width: track and number box painted on
// the background, the row's pictures written (the knob's hot spot puts it
// on the track while its drag group stands at (0, 0)).
void PaintSliderRow(Output& out, Canvas& background, int width, int base, const RowPictures& names, Rgb track);

}  // namespace pagepictures
