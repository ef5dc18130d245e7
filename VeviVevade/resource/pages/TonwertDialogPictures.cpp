// The pictures of the tonal-levels page, family "tonwert_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintTonwertDialogPictures(Output& out) {
    constexpr int kWidth = 287;
    constexpr int kHeight = 325;
    constexpr int kRows[] = {120, 64, 8};  // highlights, midtones, shadows
    // The page: the button band with the header, the switches' field, and
    // per slider row a box behind its number and the slider's track.
    PagePanel dialog(kWidth, kHeight);
    dialog.Frame({214, 214, 210});
    dialog.Fill(1, 290, kWidth - 2, 34, {190, 196, 204});
    dialog.Fill(48, 262, 180, 22, {236, 236, 232});
    dialog.Fill(8, 180, kWidth - 16, 78, {224, 224, 220});
    for (int row : kRows) {
        dialog.Fill(231, row + 36, 44, 18, {246, 246, 242});
        dialog.Fill(55, row + 21, 139, 3, {90, 90, 90});
    }
    out.Write("tonwert_dialog", dialog.canvas);
    // The second background, on while automatic contrast is off: a mark at
    // the left of the highlights and shadows rows, which then hold
    // absolute values (the rest of the picture is clear).
    PagePanel absolute(kWidth, kHeight);
    for (int row : {kRows[0], kRows[2]}) absolute.Fill(3, row + 4, 4, 50, {200, 140, 40});
    out.Write("tonwert_dialog_2", absolute.canvas);
    Canvas active(kWidth, 3);
    active.Fill(0, 0, kWidth, 3, {60, 120, 220});
    out.Write("tonwert_active", active);

    PaintFrameButtons(out, "tonwert_");
    // The switches: a tick when on; the per-channel switch has a greyed
    // look while automatic contrast is off.
    const auto tick = [](int x, int y) { return (x >= 5 && x <= 8 && y == x + 5) || (x > 8 && x < 15 && y == 22 - x); };
    const Rgb blue{70, 110, 170};
    PaintSwitchFamily(out, "tonwert_autocon", blue, tick);
    PaintSwitchFamily(out, "tonwert_autoton", blue, tick);
    PaintSwitchFamily(out, "tonwert_autoconrgb", blue, tick);
    out.Write("tonwert_autoconrgb_dis", Tile(20, {170, 170, 170}, 0, [](int, int) { return false; }));
    out.Write("tonwert_autoconrgb_prs_dis", Tile(20, {170, 170, 170}, 0, tick));

    const char* rows[] = {"hi", "med", "lo"};
    for (int i = 0; i < 3; ++i) {
        const std::string row = rows[i];
        PaintSliderRow(out,
                       {"tonwert_slider" + row, "tonwert_minus" + row, "tonwert_plus" + row,
                        "tonwert_" + row + "_editmark"},
                       {60, 60, 60}, 124, kRows[i] + 17, 231, kRows[i] + 34);
        PaintCaret(out, "tonwert_" + row + "_cursor");
    }
}

}  // namespace pagepictures
