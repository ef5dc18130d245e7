#pragma once
// Pieces that the painters of the slider pages share (RGB mixer, tonal
// levels, offset and dust removal): the apply, lock and close buttons, a
// slider row's knob, plus and minus buttons, caret and edit mark, and the
// panels of a page drawn in page coordinates (y up from the lower left
// corner, as the page scripts place objects).
//
// Single-threaded; every picture is written at once.
#include <string>

#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

// A page picture with fills in page coordinates.
struct PagePanel {
    Canvas canvas;
    PagePanel(int width, int height) : canvas(width, height) {}
    // The rectangle whose lower left corner is (x, y).
    void Fill(int x, int y, int w, int h, Rgb colour) { canvas.Fill(x, canvas.height - y - h, w, h, colour); }
    // Our page look: a dark frame around a light grey field.
    void Frame(Rgb field);
};

// "<prefix>drag", "<prefix>lock" (with pressed pictures) and "<prefix>close".
void PaintFrameButtons(Output& out, const std::string& prefix);

// One slider row whose knob stands at knobY (the lower edge) with its
// centre at knobCentreX while the drag group is at 0: the knob (name,
// "_clk", "_foc"), the minus and plus buttons, and the edit mark under the
// number box at (boxX, boxY).
struct SliderRowNames {
    std::string knob, minus, plus, editmark;
};
void PaintSliderRow(Output& out, const SliderRowNames& names, Rgb knobColour, int knobCentreX, int knobY, int boxX,
                    int boxY);

// A switch's pictures: name, "_clk", "_foc" without the symbol (off), and
// "_prs", "_prs_foc" with it (on, the pressed state set).
void PaintSwitchFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol);

// The caret of an edit field: from 3 pixels below the baseline up.
void PaintCaret(Output& out, const std::string& name);

}  // namespace pagepictures
