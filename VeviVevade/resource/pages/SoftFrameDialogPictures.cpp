// The pictures of the soft-frame page, family "softframe_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

namespace {

constexpr int kSoftFrameWidth = 232;
constexpr int kBase = 91;  // the slider row: track at 112, number at 129

// A toggle's pictures: the plain tile (off, or on while active), "_clk"
// (on, or off while active), "_foc" and "_prs_foc" (focused, off and on).
void PaintToggle(Output& out, const std::string& name, const std::function<bool(int, int)>& symbol) {
    const Rgb base{150, 160, 176};
    out.Write(name, Tile(20, base, 0, symbol));
    out.Write(name + "_clk", Tile(20, base, 1, symbol));
    out.Write(name + "_foc", Tile(20, base, 2, symbol));
    out.Write(name + "_prs_foc", Tile(20, base, 4, symbol));
}

}  // namespace

void PaintSoftFrameDialogPictures(Output& out) {
    // The background: the button band with the header, the slider's track
    // and number box, and a frame between the four side toggles.
    Canvas dialog = PageBackground(kSoftFrameWidth, 182, 148, 157);
    FillPage(dialog, 38, 36, 24, 24, {120, 120, 120});
    FillPage(dialog, 40, 38, 20, 20, {246, 246, 242});
    FillPage(dialog, kSoftFrameWidth / 2 - 69, kBase + 21, 139, 3, {90, 90, 90});
    FillPage(dialog, kSoftFrameWidth / 2 - 30, kBase + 36, 44, 18, {246, 246, 242});
    out.Write("softframe_dialog", dialog);

    PaintPageButtons(out, "softframe_", kSoftFrameWidth);
    const StepButtonsAt steps{18, 194, kBase + 13};
    PaintSliderRow(out,
                   {"softframe_slider", "softframe_minusscharf", "softframe_plusscharf", "softframe_scharf_editmark"},
                   {60, 60, 60}, kSoftFrameWidth / 2, kBase + 17, kSoftFrameWidth / 2 - 30, kBase + 34, &steps);
    PaintCaret(out, "softframe_scharf_cursor");

    // Tiles count y downwards: the top edge's bar is at small y.
    PaintToggle(out, "softframe_oben", [](int x, int y) { return y >= 3 && y <= 5 && x > 3 && x < 16; });
    PaintToggle(out, "softframe_unten", [](int x, int y) { return y >= 14 && y <= 16 && x > 3 && x < 16; });
    PaintToggle(out, "softframe_links", [](int x, int y) { return x >= 3 && x <= 5 && y > 3 && y < 16; });
    PaintToggle(out, "softframe_rechts", [](int x, int y) { return x >= 14 && x <= 16 && y > 3 && y < 16; });
    PaintToggle(out, "softframe_roundcorners", [](int x, int y) {
        // A quarter circle around the tile's lower left corner.
        const int dx = x - 4;
        const int dy = 15 - y;
        const int r2 = dx * dx + dy * dy;
        return dx >= 0 && dy >= 0 && r2 >= 81 && r2 <= 121;
    });
}

}  // namespace pagepictures
