// The pictures of the one-slider pages, family "sundw_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace pagepictures {

void PaintTransDialogPictures(Output& out) {
    // The page, drawn top row first (the page script places objects from
    // the lower left corner, y up): a band with the apply, lock and close
    // buttons at the top, a light field behind the header text, a box behind
    // the number, and the slider's track near the bottom.
    Canvas dialog(249, 136);
    dialog.Fill(0, 0, 249, 136, {40, 40, 40});
    dialog.Fill(1, 1, 247, 134, {214, 214, 210});
    dialog.Fill(1, 1, 247, 37, {190, 196, 204});
    dialog.Fill(48, 52, 153, 24, {236, 236, 232});
    dialog.Fill(94, 82, 44, 18, {246, 246, 242});
    dialog.Fill(55, 112, 139, 3, {90, 90, 90});
    out.Write("sundw_dialog", dialog);
    Canvas active(249, 3);
    active.Fill(0, 0, 249, 3, {60, 120, 220});
    out.Write("sundw_active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, "sundw_drag", blue, [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; },
                      true);
    PaintButtonFamily(out, "sundw_lock", blue,
                      [](int x, int y) { return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) || (y == 4 && x > 7 && x < 12); },
                      true);
    PaintButtonFamily(out, "sundw_close", {170, 70, 70}, [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    PaintButtonFamily(out, "sundw_minusscharf", blue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; }, false);
    PaintButtonFamily(out, "sundw_plusscharf", blue,
                      [](int x, int y) { return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15); }, false);

    // The slider knob: its hot spot puts it on the track when the drag group
    // stands at 0 (the middle of the range -69..69).
    const char* knob[] = {"sundw_slider", "sundw_slider_clk", "sundw_slider_foc"};
    for (int state = 0; state < 3; ++state) {
        Canvas slider = Tile(12, {60, 60, 60}, state, [](int, int) { return false; });
        out.Write(knob[state], slider, -118, -17);
    }
    // The caret, placed by its edit field at the insertion point: from 3
    // pixels below the baseline up.
    Canvas cursor(1, 14);
    cursor.Fill(0, 0, 1, 14, {0, 0, 0});
    out.Write("sundw_scharf_cursor", cursor, 0, 3);
    // The edit mark: a line under the number's box.
    Canvas editmark(44, 2);
    editmark.Fill(0, 0, 44, 2, {60, 120, 220});
    out.Write("sundw_scharf_editmark", editmark, -94, -35);
}

}  // namespace pagepictures
