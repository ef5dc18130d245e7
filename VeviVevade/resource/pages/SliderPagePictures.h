#pragma once
// Painting shared by the slider page families' painters (colour sliders,
// colour ranges, HSB, equaliser, optimise, RGB mixer, tonal levels, offset
// and dust removal): the page panels and background with frame and top
// band, the apply, lock and close buttons, the focus bar, one slider row
// (its knob, plus and minus buttons, caret and edit mark as pictures; on the
// multi-slider pages also its track and number box on the background), and
// switches.  Page coordinates count from the lower left corner, y up, as the
// page scripts place objects; a multi-slider page's row is placed by its
// base y: track at base + 21, number at base + 38.
//
// Build tool only; single-threaded; every picture is written at once.
#include <functional>
#include <string>

#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

// Fills the page rectangle (x, y up, width, height) of a canvas that is a
// whole page of the given height.
void FillPage(Canvas& page, int x, int y, int width, int height, Rgb colour);

// A page picture with fills in page coordinates.
struct PagePanel {
    Canvas canvas;
    PagePanel(int width, int height) : canvas(width, height) {}
    // The rectangle whose lower left corner is (x, y).
    void Fill(int x, int y, int w, int h, Rgb colour) { FillPage(canvas, x, y, w, h, colour); }
    // Our page look: a dark frame around a light grey field.
    void Frame(Rgb field);
};

// A page background: dark frame, light panel, the band of the top buttons
// from bandY up, and a light field behind the header at headerY.
Canvas PageBackground(int width, int height, int bandY, int headerY);

// "<prefix>drag", "<prefix>lock" (with pressed pictures) and "<prefix>close".
void PaintFrameButtons(Output& out, const std::string& prefix);

// The frame buttons of a family and its focus bar "<prefix>active" (width
// x 3, drawn activeRise above its object's position).
void PaintPageButtons(Output& out, const std::string& prefix, int width, int activeRise = 0);

// The colour of a hue in degrees (any value; taken modulo 360) at full
// saturation and brightness.
Rgb HueColour(int degrees);

// One slider row whose knob stands at knobY (the lower edge) with its
// centre at knobCentreX while the drag group is at 0: the knob (name,
// "_clk", "_foc"), the minus and plus buttons, and the edit mark under the
// number box at (boxX, boxY).  The minus and plus buttons are placed by
// their page script unless a step position is given: then their hot spots
// put them at (stepAt->minusX, stepAt->y) and (stepAt->plusX, stepAt->y)
// while the buttons stand at (0, 0).
struct SliderRowNames {
    std::string knob, minus, plus, editmark;
};
struct StepButtonsAt {
    int minusX, plusX, y;
};
void PaintSliderRow(Output& out, const SliderRowNames& names, Rgb knobColour, int knobCentreX, int knobY, int boxX,
                    int boxY, const StepButtonsAt* stepAt = nullptr);

// The names of one multi-slider page row's pictures.
struct RowPictures {
    std::string knob;    // + "_clk", "_foc"
    std::string minus;   // + "_clk", "_foc"
    std::string plus;    // + "_clk", "_foc"
    std::string cursor;  // the caret
    std::string editmark;
};

// One slider row of a multi-slider page of the width: track and number box
// painted on the background, the row's pictures written (the knob's hot
// spot puts it on the track while its drag group stands at (0, 0)).
void PaintSliderRow(Output& out, Canvas& background, int width, int base, const RowPictures& names, Rgb track);

// A switch's pictures: name, "_clk", "_foc" without the symbol (off), and
// "_prs", "_prs_foc" with it (on, the pressed state set).
void PaintSwitchFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol);

// The caret of an edit field: from 3 pixels below the baseline up.
void PaintCaret(Output& out, const std::string& name);

}  // namespace pagepictures
