/*
 * Paints the frame buttons, slider row parts, switches and carets of slider pages, each written to
 * Output as a named picture. A row's knob and edit mark carry their page position as negated hot
 * spots, while its minus and plus buttons are written without one. Frame alone paints on a panel's
 * canvas instead, and no state is kept here between calls.
 */
#include "VeviVevade/resource/pages/SliderRowPictures.h"

namespace pagepictures {

namespace {
// Shared by the drag, lock, minus and plus buttons; close has its own red.
const Rgb kBlue{70, 110, 170};
}  // namespace

void PagePanel::Frame(Rgb field) {
    canvas.Fill(0, 0, canvas.width, canvas.height, {40, 40, 40});
    canvas.Fill(1, 1, canvas.width - 2, canvas.height - 2, field);
}

void PaintFrameButtons(Output& out, const std::string& prefix) {
    PaintButtonFamily(out, prefix + "drag", kBlue,
                      [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; }, true);
    PaintButtonFamily(out, prefix + "lock", kBlue,
                      [](int x, int y) {
                          return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) ||
                                 (y == 4 && x > 7 && x < 12);
                      },
                      true);
    // The two equations are the diagonals of a 20-pixel tile, cut to x 5 to 14 to form a cross.
    PaintButtonFamily(out, prefix + "close", {170, 70, 70},
                      [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
}

void PaintSliderRow(Output& out, const SliderRowNames& names, Rgb knobColour, int knobCentreX, int knobY, int boxX,
                    int boxY) {
    PaintButtonFamily(out, names.minus, kBlue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; },
                      false);
    PaintButtonFamily(out, names.plus, kBlue,
                      [](int x, int y) {
                          return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15);
                      },
                      false);
    const char* states[] = {"", "_clk", "_foc"};
    // The index picks both suffix and tile look, so the order of states matters. Centre 124 with
    // knobY 137 gives the hot spot (-118, -137).
    for (int state = 0; state < 3; ++state)
        out.Write(names.knob + states[state], Tile(12, knobColour, state, [](int, int) { return false; }),
                  -(knobCentreX - 6), -knobY);
    Canvas editmark(44, 2);
    editmark.Fill(0, 0, 44, 2, {60, 120, 220});
    out.Write(names.editmark, editmark, -boxX, -boxY);
}

void PaintSwitchFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol) {
    const char* suffixes[] = {"", "_clk", "_foc", "_prs", "_prs_foc"};
    const auto none = [](int, int) { return false; };
    // Suffixes follow Tile's state numbers; from 3 on the symbol is drawn, so a reordered list
    // would show it under the wrong names.
    for (int state = 0; state < 5; ++state)
        out.Write(name + suffixes[state], Tile(20, base, state, state >= 3 ? symbol : none));
}

void PaintCaret(Output& out, const std::string& name) {
    Canvas cursor(1, 14);
    cursor.Fill(0, 0, 1, 14, {0, 0, 0});
    out.Write(name, cursor, 0, 3);
}

}  // namespace pagepictures
