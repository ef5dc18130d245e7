// The pictures of the colour-tuning page, family "fe_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintFarbEqualizerPictures(Output& out) {
    constexpr int kWidth = 220;
    constexpr int kHeight = 305;
    Canvas dialog = PageBackground(kWidth, kHeight, 269, 251);
    PaintPageButtons(out, "fe_", kWidth);
    const char* colours[] = {"red", "yellow", "green", "cyan", "blue", "magenta"};
    for (int i = 0; i < 6; ++i) {
        const std::string name = colours[i];
        const int base = 40 * (5 - i) - 9;
        // The row's colour: its track and a mark at the left edge.
        PaintSliderRow(out, dialog, kWidth, base,
                       {"fe_slider" + name, "fe_minus" + name, "fe_plus" + name, "fe_" + name + "_cursor",
                        "fe_" + name + "_editmark"},
                       HueColour(i * 60));
        FillPage(dialog, 3, base + 15, 4, 16, HueColour(i * 60));
    }
    out.Write("fe_dialog", dialog);
}

}  // namespace pagepictures
