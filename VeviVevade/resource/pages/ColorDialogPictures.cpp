// The pictures of the colour-slider pages (RGB colour, colour correction,
// exposure correction, image enhancement), family "color_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintColorDialogPictures(Output& out) {
    constexpr int kWidth = 248;
    constexpr int kHeight = 277;
    Canvas dialog = PageBackground(kWidth, kHeight, 233, 181);
    // The focus bar sits at the top edge while its object stands at (0, 0).
    PaintPageButtons(out, "color_", kWidth, kHeight - 3);
    struct Row {
        const char* german;
        int base;
        Rgb track;
    };
    for (const Row& row : {Row{"rot", 106, {190, 50, 50}}, Row{"gruen", 53, {40, 150, 60}}, Row{"blau", 0, {50, 80, 190}}}) {
        const std::string name = row.german;
        PaintSliderRow(out, dialog, kWidth, row.base,
                       {"color_slider" + name, "color_minus" + name, "color_plus" + name, "color_" + name + "_cursor",
                        "color_" + name + "_editmark"},
                       row.track);
    }
    out.Write("color_dialog", dialog);
}

}  // namespace pagepictures
