/*
 * Paints the common pieces of slider pages: panels and tracks go onto a canvas the caller holds,
 * while buttons, knobs, marks and carets go to Output as separate named pictures. Page rectangles
 * count y upwards and are turned over by FillPage; button symbols use tile coordinates with y
 * downwards. The row overload that takes a background draws track and box there, then leaves the
 * rest to the other overload and PaintCaret. A caller must therefore write its background after
 * painting the rows.
 */
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void FillPage(Canvas& page, int x, int y, int width, int height, Rgb colour) {
    page.Fill(x, page.height - y - height, width, height, colour);
}

void PagePanel::Frame(Rgb field) {
    // Covers the whole canvas, so it has to run before other fills; the second fill leaves a dark
    // edge one pixel wide.
    canvas.Fill(0, 0, canvas.width, canvas.height, {40, 40, 40});
    canvas.Fill(1, 1, canvas.width - 2, canvas.height - 2, field);
}

Canvas PageBackground(int width, int height, int bandY, int headerY) {
    PagePanel page(width, height);
    page.Frame({214, 214, 210});
    // Stops one row short of the top to keep the frame: height 182 and bandY 148 give 33 rows, y
    // 148 to 180.
    page.Fill(1, bandY, width - 2, height - 1 - bandY, {190, 196, 204});
    page.Fill(48, headerY - 6, width - 96, 24, {236, 236, 232});
    return page.canvas;
}

Rgb HueColour(int degrees) {
    // Adding 360 lifts the negative remainder that C++ gives for negative input: -30 becomes 330,
    // sector 5 with rise 127, so {255, 0, 128}.
    const int h = ((degrees % 360) + 360) % 360;
    const int rise = (h % 60) * 255 / 60;
    switch (h / 60) {
        case 0: return {255, rise, 0};
        case 1: return {255 - rise, 255, 0};
        case 2: return {0, 255, rise};
        case 3: return {0, 255 - rise, 255};
        case 4: return {rise, 0, 255};
        default: return {255, 0, 255 - rise};
    }
}

void PaintFrameButtons(Output& out, const std::string& prefix) {
    PaintButtonFamily(
        out, prefix + "drag", kBlue, [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; },
        true);
    PaintButtonFamily(
        out, prefix + "lock", kBlue,
        [](int x, int y) {
            return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) ||
                   (y == 4 && x > 7 && x < 12);
        },
        true);
    PaintButtonFamily(
        out, prefix + "close", {170, 70, 70}, [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); },
        false);
}

void PaintPageButtons(Output& out, const std::string& prefix, int width, int activeRise) {
    PaintFrameButtons(out, prefix);
    Canvas active(width, 3);
    active.Fill(0, 0, width, 3, {60, 120, 220});
    out.Write(prefix + "active", active, 0, -activeRise);
}

void PaintSliderRow(Output& out, const SliderRowNames& names, Rgb knobColour, int knobCentreX, int knobY, int boxX,
                    int boxY, const StepButtonsAt* stepAt) {
    const int stepY = stepAt != nullptr ? -stepAt->y : 0;
    PaintButtonFamily(
        out, names.minus, kBlue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; }, false,
        stepAt != nullptr ? -stepAt->minusX : 0, stepY);
    PaintButtonFamily(
        out, names.plus, kBlue,
        [](int x, int y) { return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15); },
        false, stepAt != nullptr ? -stepAt->plusX : 0, stepY);
    const char* states[] = {"", "_clk", "_foc"};
    // The negated hot spot draws the knob at its page position while its object stays at (0, 0); 6
    // is half the tile, so centre 116 gives -110.
    for (int state = 0; state < 3; ++state)
        out.Write(names.knob + states[state], Tile(12, knobColour, state, [](int, int) { return false; }),
                  -(knobCentreX - 6), -knobY);
    Canvas editmark(44, 2);
    editmark.Fill(0, 0, 44, 2, {60, 120, 220});
    out.Write(names.editmark, editmark, -boxX, -boxY);
}

void PaintSliderRow(Output& out, Canvas& background, int width, int base, const RowPictures& names, Rgb track) {
    const int centre = width / 2;
    // For width 232 the centre is 116 and the track covers x 47 to 185. The box starts at base +
    // 36, just above the two rows of the edit mark.
    FillPage(background, centre - 69, base + 21, 139, 3, track);
    FillPage(background, centre - 30, base + 36, 44, 18, {246, 246, 242});
    PaintSliderRow(out, {names.knob, names.minus, names.plus, names.editmark}, {60, 60, 60}, centre, base + 17,
                   centre - 30, base + 34);
    PaintCaret(out, names.cursor);
}

void PaintSwitchFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol) {
    const char* suffixes[] = {"", "_clk", "_foc", "_prs", "_prs_foc"};
    const auto none = [](int, int) { return false; };
    for (int state = 0; state < 5; ++state)
        out.Write(name + suffixes[state], Tile(20, base, state, state >= 3 ? symbol : none));
}

void PaintCaret(Output& out, const std::string& name) {
    Canvas cursor(1, 14);
    cursor.Fill(0, 0, 1, 14, {0, 0, 0});
    out.Write(name, cursor, 0, 3);
}

}  // namespace pagepictures
