// The pictures of the text page, family "text_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

namespace {

constexpr int kTextDialogWidth = 357;
constexpr int kTextDialogHeight = 330;  // the background; the page is 356 high
const Rgb kDark{40, 40, 40};

// A light field with a dark frame, in page coordinates.
void FramedField(Canvas& page, int x, int y, int width, int height) {
    FillPage(page, x, y, width, height, kDark);
    FillPage(page, x + 1, y + 1, width - 2, height - 2, kLightField);
}

// A thin line under an edit field's box, placed by its hot spot.
void EditMark(Output& out, const std::string& name, int x, int y, int width) {
    Canvas mark(width, 2);
    mark.Fill(0, 0, width, 2, {60, 120, 220});
    out.Write(name, mark, -x, -y);
}

// An arrow of the direction icons (12 x 12, y down): 0 right, 1 up, 2 down.
bool Arrow(int kind, int x, int y) {
    if (kind == 0) return (y >= 5 && y <= 6 && x >= 1 && x <= 9) || (x >= 7 && x <= 10 && y >= x - 5 && y <= 16 - x);
    const int row = kind == 1 ? y : 11 - y;
    return (x >= 5 && x <= 6 && row >= 2 && row <= 10) || (row >= 1 && row <= 4 && x >= 5 - row && x <= 6 + row);
}

// The icon stands 1 pixel below the lower edge of the direction button
// (page objects at the button's position + (6, -1)); its 12 x 12 arrow
// lies on top of 6 clear rows, which lift it to the button's middle.
void PaintDirectionIcon(Output& out, const std::string& name, int kind) {
    Canvas icon(12, 18);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (Arrow(kind, x, y)) icon.Set(x, y, {30, 30, 30});
    out.Write(name, icon);
}

// The direction menu's button: a 30 x 20 tile whose left part carries the
// direction icon (an object of its own) and whose right part a down arrow.
void PaintDirectionButton(Output& out) {
    const char* suffixes[] = {"", "_clk", "_foc"};
    for (int state = 0; state < 3; ++state) {
        Canvas button(30, 20);
        const int shade = state == 1 ? -50 : 0;
        button.Fill(0, 0, 30, 20, state == 2 ? Rgb{255, 240, 150} : kDark);
        button.Fill(1, 1, 28, 18, {Clamp(200 + shade), Clamp(204 + shade), Clamp(210 + shade)});
        for (int row = 0; row < 4; ++row) button.Fill(20 + row, 8 + row, 7 - 2 * row, 1, {30, 30, 30});
        out.Write(std::string("text_directionmenu_m") + suffixes[state], button);
    }
}

// The direction menu's pieces, 110 pixels wide.
void PaintDirectionMenu(Output& out) {
    Canvas top(110, 4);
    top.Fill(0, 0, 110, 4, kDark);
    top.Fill(1, 1, 108, 3, {236, 236, 232});
    out.Write("text_directionmenu_t", top);
    Canvas bottom(110, 4);
    bottom.Fill(0, 0, 110, 4, kDark);
    bottom.Fill(1, 0, 108, 3, {236, 236, 232});
    out.Write("text_directionmenu_b", bottom);
    const std::pair<const char*, Rgb> entries[] = {
        {"text_directionmenu_c", {236, 236, 232}},
        {"text_directionmenu_c_clk", {150, 180, 220}},
        {"text_directionmenu_c_foc", {200, 215, 235}},
    };
    for (const auto& [name, colour] : entries) {
        Canvas entry(110, 18);
        entry.Fill(0, 0, 110, 18, kDark);
        entry.Fill(1, 0, 108, 18, colour);
        out.Write(name, entry);
    }
}

// One cell of the position matrix (18 x 18): plain, chosen (a dot) and
// focused.
void PaintPositionCell(Output& out, int cell) {
    const std::string name = "text_p0" + std::to_string(cell);
    const auto none = [](int, int) { return false; };
    const auto dot = [](int x, int y) { return (x - 9) * (x - 9) + (y - 9) * (y - 9) <= 12; };
    out.Write(name + "_msk", Tile(18, {200, 204, 210}, 0, none));
    out.Write(name + "_prs", Tile(18, {200, 204, 210}, 3, dot));
    out.Write(name + "_foc", Tile(18, {200, 204, 210}, 2, none));
}

}  // namespace

void PaintTextDialogPictures(Output& out) {
    // The background: the button band with the header, the boxes behind
    // the text, the face name, the swatch and the two numbers, the slider's
    // track and a frame around the position matrix.
    Canvas dialog = PageBackground(kTextDialogWidth, kTextDialogHeight, 292, 301);
    FramedField(dialog, 14, 254, 201, 18);      // the text
    FramedField(dialog, 14, 221, 108, 18);      // the face name
    FillPage(dialog, 284, 188, 34, 19, kDark);  // around the swatch
    FramedField(dialog, 202, 149, 44, 18);      // the transparency
    FillPage(dialog, 178 - 69, 133, 139, 3, {90, 90, 90});
    FillPage(dialog, 17, 37, 64, 64, {120, 120, 120});  // the position matrix
    FramedField(dialog, 126, 29, 40, 18);               // the distance
    out.Write("text_dialog", dialog);

    PaintPageButtons(out, "text_", kTextDialogWidth);

    // The descriptor button stands at (0, 0); its hot spot puts it beside
    // its label.
    PaintButtonFamily(
        out, "text_ChooseDescriptor", kBlue,
        [](int x, int y) { return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15); },
        false, -282, -253);
    // The font button: a letter F.
    PaintButtonFamily(
        out, "text_font", kBlue,
        [](int x, int y) {
            return (x >= 6 && x <= 7 && y >= 4 && y <= 15) || (y >= 4 && y <= 5 && x >= 6 && x <= 13) ||
                   (y >= 9 && y <= 10 && x >= 6 && x <= 11);
        },
        false);
    // The shadow toggle: a square with its shadow; on is "_clk".
    const auto shadowed = [](int x, int y) {
        return (x >= 5 && x <= 11 && y >= 5 && y <= 11) || (x >= 12 && x <= 13 && y >= 8 && y <= 14) ||
               (y >= 12 && y <= 13 && x >= 8 && x <= 13);
    };
    const char* toggle[] = {"", "_clk", "_foc", "", "_prs_foc"};
    for (int state : {0, 1, 2, 4})
        out.Write(std::string("text_shadow") + toggle[state], Tile(20, {150, 160, 176}, state, shadowed));
    // The shadow colour's button, a small palette, and its disabled look.
    const auto palette = [](int x, int y) {
        const auto dot = [&](int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5; };
        return dot(6, 7) || dot(13, 7) || dot(10, 13);
    };
    PaintButtonFamily(out, "text_shadowcolor", kBlue, palette, false);
    out.Write("text_shadowcolor_inop", Tile(20, {188, 188, 188}, 0, palette));

    // The transparency slider: knob on the track at 133, number box at
    // (202, 149), minus and plus beside the track.
    const StepButtonsAt steps{85, 251, 126};
    PaintSliderRow(
        out,
        {"text_transparency_slider", "text_transparency_minus", "text_transparency_plus", "text_transparency_editmark"},
        {60, 60, 60}, 178, 129, 202, 147, &steps);
    PaintCaret(out, "text_transparency_cursor");
    PaintCaret(out, "text_text_cursor");
    PaintCaret(out, "text_distance_cursor");
    EditMark(out, "text_text_editmark", 14, 252, 201);
    EditMark(out, "text_distance_editmark", 126, 27, 40);

    for (int cell = 1; cell <= 9; ++cell) PaintPositionCell(out, cell);

    PaintDirectionButton(out);
    PaintDirectionMenu(out);
    PaintDirectionIcon(out, "text_DirectionNormal", 0);
    PaintDirectionIcon(out, "text_DirectionUp", 1);
    PaintDirectionIcon(out, "text_DirectionDown", 2);

    PaintButtonFamily(
        out, "text_distance_minus", kBlue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; }, false);
    PaintButtonFamily(
        out, "text_distance_plus", kBlue,
        [](int x, int y) { return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15); },
        false);

    // The swatch's source: one colour, which the swatch filter shifts to
    // the shadow colour.
    Canvas swatch(30, 15);
    swatch.Fill(0, 0, 30, 15, {0, 36, 255});
    out.Write("text_shadowfarbfeld", swatch);
}

}  // namespace pagepictures
