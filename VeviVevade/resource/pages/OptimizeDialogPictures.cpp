// The pictures of the exposure-optimisation page, family "opt_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintOptimizeDialogPictures(Output& out) {
    constexpr int kWidth = 248;
    constexpr int kHeight = 311;
    Canvas dialog = PageBackground(kWidth, kHeight, 273, 235);
    PaintPageButtons(out, "opt_", kWidth);
    // Page coordinates grow upwards, so the first row gets the highest base: 53 * (4 - 1) = 159
    // for row 1, down to 0 for row 4.
    for (int row = 1; row <= 4; ++row) {
        const std::string digit = std::to_string(row);
        PaintSliderRow(out, dialog, kWidth, 53 * (4 - row),
                       {"opt_slider" + digit, "opt_slider" + digit + "minus", "opt_slider" + digit + "plus",
                        "opt_slider" + digit + "_cursor", "opt_slider" + digit + "_editmark"},
                       {90, 90, 90});
    }
    // Written after the loop because each row is handed this canvas, and Write stores the pixels
    // as they stand at the call.
    out.Write("opt_dialog", dialog);
}

}  // namespace pagepictures
