// The pictures of the colour-balance page, family "ccex_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintColCorExDialogPictures(Output& out) {
    constexpr int kWidth = 235;
    constexpr int kHeight = 365;
    constexpr int kCentre = kWidth / 2;
    Canvas dialog = PageBackground(kWidth, kHeight, 327, 305);
    PaintPageButtons(out, "ccex_", kWidth);
    // Row 1 is topmost at base 212, row 5 lowest at 0; the hot spot of the scales below relies on
    // the same 53 * 4.
    for (int row = 1; row <= 5; ++row) {
        const std::string digit = std::to_string(row);
        PaintSliderRow(out, dialog, kWidth, 53 * (5 - row),
                       {"ccex_slider" + digit, "ccex_minusslider" + digit, "ccex_plusslider" + digit,
                        "ccex_slider" + digit + "_cursor", "ccex_slider" + digit + "_editmark"},
                       {90, 90, 90});
    }
    // The area menu's line: a light field behind the area name.
    FillPage(dialog, 32, 276, kWidth - 64, 22, {236, 236, 232});
    // Written after the slider rows and the area field, which take this canvas first.
    out.Write("ccex_dialog", dialog);

    // A triangle pointing down: 12 pixels wide at y = 7 (x 4 to 15), narrowing by one on either
    // side per row to 2 at y = 12.
    PaintButtonFamily(out, "ccex_colormenu", {70, 110, 170},
                      [](int x, int y) { return y >= 7 && y <= 12 && x >= 4 + (y - 7) && x <= 15 - (y - 7); }, false);
    Canvas symbol(14, 14);
    for (int i = 0; i < 4; ++i) symbol.Fill((i % 2) * 7, (i / 2) * 7, 7, 7, HueColour(i * 90 + 20));
    out.Write("ccex_colormenusymbol", symbol);
    Canvas used(12, 12);
    used.Fill(2, 2, 8, 8, {60, 120, 220});
    out.Write("ccex_colormenuused", used);

    // The scale under row 1: shadows to highlights for all colours, the
    // area's hue +-45 degrees for one colour.
    const char* areas[] = {"allcolors", "red", "yellow", "green", "cyan", "blue", "magenta"};
    for (int area = 0; area < 7; ++area) {
        Canvas scale(139, 4);
        for (int x = 0; x < 139; ++x) {
            // Multiplying first lets the grey reach exactly 255 at x = 138. Red (area 1) runs from
            // hue -45 to 45, so HueColour also gets negative angles.
            const Rgb colour = area == 0 ? Rgb{x * 255 / 138, x * 255 / 138, x * 255 / 138}
                                         : HueColour((area - 1) * 60 - 45 + x * 90 / 138);
            scale.Fill(x, 0, 1, 4, colour);
        }
        // The negative hot spot (-48, -224) centres the 139 pixels on the page, 12 above the base
        // of row 1.
        out.Write(std::string("ccex_") + areas[area] + "scala", scale, -(kCentre - 69), -(53 * 4 + 12));
    }
}

}  // namespace pagepictures
