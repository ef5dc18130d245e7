// The pictures of the hue, saturation and brightness page, family "hsb_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintHsbDialogPictures(Output& out) {
    constexpr int kWidth = 235;
    constexpr int kHeight = 257;
    constexpr int kCentre = kWidth / 2;
    Canvas dialog = PageBackground(kWidth, kHeight, 219, 200);
    PaintPageButtons(out, "hsb_", kWidth);
    struct Row {
        const char* name;
        int base;
    };
    for (const Row& row : {Row{"hue", 106}, Row{"saturation", 53}, Row{"brightness", 0}}) {
        const std::string name = row.name;
        PaintSliderRow(out, dialog, kWidth, row.base,
                       {"hsb_slider" + name, "hsb_minus" + name, "hsb_plus" + name, "hsb_" + name + "_cursor",
                        "hsb_" + name + "_editmark"},
                       {90, 90, 90});
    }
    FillPage(dialog, 32, 171, kWidth - 64, 22, {236, 236, 232});
    out.Write("hsb_dialog", dialog);

    PaintButtonFamily(out, "hsb_colormenu", {70, 110, 170},
                      [](int x, int y) { return y >= 7 && y <= 12 && x >= 4 + (y - 7) && x <= 15 - (y - 7); }, false);
    Canvas used(12, 12);
    used.Fill(2, 2, 8, 8, {60, 120, 220});
    out.Write("hsb_colormenuused", used);

    // The scale under the hue row: the whole hue circle around the area's
    // colour (grey for all colours, whose scale the page never shows).
    const char* areas[] = {"allcolors", "red", "yellow", "green", "cyan", "blue", "magenta"};
    for (int area = 0; area < 7; ++area) {
        Canvas scale(139, 4);
        for (int x = 0; x < 139; ++x)
            scale.Fill(x, 0, 1, 4, area == 0 ? Rgb{128, 128, 128} : HueColour((area - 1) * 60 - 180 + x * 360 / 138));
        out.Write(std::string("hsb_") + areas[area] + "scala", scale, -(kCentre - 69), -(106 + 12));
    }
}

}  // namespace pagepictures
