// The pictures of the colour-adoption pages, family "adoptcolor_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace pagepictures {

namespace {

// Rows of the 228 x 137 page, counted from the top (the page script places
// objects from the lower left corner, y up: row = 136 - y).
constexpr int kAdoptColorWidth = 228;
constexpr int kAdoptColorHeight = 137;

}  // namespace

void PaintAdoptColorPictures(Output& out) {
    // The page: a band with the apply, lock and close buttons and the
    // header, the colour row (label, a frame around the swatch, the picker
    // button), the intensity row with a box behind its number, and the
    // slider's track near the bottom.
    Canvas dialog(kAdoptColorWidth, kAdoptColorHeight);
    dialog.Fill(0, 0, kAdoptColorWidth, kAdoptColorHeight, {40, 40, 40});
    dialog.Fill(1, 1, kAdoptColorWidth - 2, kAdoptColorHeight - 2, {214, 214, 210});
    dialog.Fill(1, 1, kAdoptColorWidth - 2, 38, {190, 196, 204});
    dialog.Fill(99, 47, 74, 17, {40, 40, 40});         // frame of the swatch (y 74..88)
    dialog.Fill(94, 81, 44, 19, {246, 246, 242});      // box behind the number (y 37..55)
    dialog.Fill(45, 114, 139, 3, {90, 90, 90});        // track (y 20..22)
    out.Write("adoptcolor_dialog", dialog);
    // The focus frame around the whole page.
    Canvas active(kAdoptColorWidth, kAdoptColorHeight);
    for (int x = 0; x < kAdoptColorWidth; ++x)
        for (int y = 0; y < kAdoptColorHeight; ++y)
            if (x < 2 || y < 2 || x >= kAdoptColorWidth - 2 || y >= kAdoptColorHeight - 2)
                active.Set(x, y, {60, 120, 220});
    out.Write("adoptcolor_active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, "adoptcolor_drag", blue,
                      [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; }, true);
    PaintButtonFamily(out, "adoptcolor_lock", blue,
                      [](int x, int y) {
                          return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) ||
                                 (y == 4 && x > 7 && x < 12);
                      },
                      true);
    PaintButtonFamily(out, "adoptcolor_close", {170, 70, 70},
                      [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    PaintButtonFamily(out, "adoptcolor_minus", blue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; },
                      false);
    PaintButtonFamily(out, "adoptcolor_plus", blue,
                      [](int x, int y) {
                          return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15);
                      },
                      false);
    // The picker button: a small palette of three dots.
    PaintButtonFamily(out, "adoptcolor_color", blue,
                      [](int x, int y) {
                          const auto dot = [&](int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5; };
                          return dot(6, 7) || dot(13, 7) || dot(10, 13);
                      },
                      false);

    // The slider knob: its hot spot puts it on the track when the drag group
    // stands at 0 (the middle of the range -69..69).
    const char* knob[] = {"adoptcolor_slider", "adoptcolor_slider_clk", "adoptcolor_slider_foc"};
    for (int state = 0; state < 3; ++state)
        out.Write(knob[state], Tile(12, {60, 60, 60}, state, [](int, int) { return false; }), -108, -15);
    // The caret, from 3 pixels below the baseline up.
    Canvas cursor(1, 14);
    cursor.Fill(0, 0, 1, 14, {0, 0, 0});
    out.Write("adoptcolor_intensity_cursor", cursor, 0, 3);
    // The edit mark: a line under the number's box.
    Canvas editmark(44, 2);
    editmark.Fill(0, 0, 44, 2, {60, 120, 220});
    out.Write("adoptcolor_intensity_editmark", editmark, -94, -35);

    // The swatch's source: one colour, which the swatch filter shifts to
    // the page's colour.
    Canvas swatch(72, 15);
    swatch.Fill(0, 0, 72, 15, {0, 36, 255});
    out.Write("adoptcolor_farbfeld", swatch);
}

}  // namespace pagepictures
