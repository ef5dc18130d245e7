// The pictures of the duotone page, family "duocolor_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace pagepictures {

namespace {

// Rows of the 231 x 217 page, counted from the top (the page script places
// objects from the lower left corner, y up: row = 216 - y).
constexpr int kDuoColorWidth = 231;
constexpr int kDuoColorHeight = 217;

}  // namespace

void PaintDuoColorPictures(Output& out) {
    // The page: a band with the apply, lock and close buttons, a light field
    // behind the header, a row for each colour (a frame around its swatch
    // beside its picker button), a box behind the intensity's number and the
    // slider's track near the bottom.
    Canvas dialog(kDuoColorWidth, kDuoColorHeight);
    dialog.Fill(0, 0, kDuoColorWidth, kDuoColorHeight, {40, 40, 40});
    dialog.Fill(1, 1, kDuoColorWidth - 2, kDuoColorHeight - 2, {214, 214, 210});
    dialog.Fill(1, 1, kDuoColorWidth - 2, 37, {190, 196, 204});
    dialog.Fill(48, 38, 153, 24, {236, 236, 232});     // behind the header (y 155..178)
    dialog.Fill(13, 85, 74, 17, {40, 40, 40});         // frame of the dark swatch (y 116..130)
    dialog.Fill(13, 127, 74, 17, {40, 40, 40});        // frame of the bright swatch (y 74..88)
    dialog.Fill(94, 161, 40, 19, {246, 246, 242});     // box behind the number (y 37..55)
    dialog.Fill(46, 194, 139, 3, {90, 90, 90});        // track (y 20..22)
    out.Write("duocolor_dialog", dialog);
    // The focus frame around the whole page.
    Canvas active(kDuoColorWidth, kDuoColorHeight);
    for (int x = 0; x < kDuoColorWidth; ++x)
        for (int y = 0; y < kDuoColorHeight; ++y)
            if (x < 2 || y < 2 || x >= kDuoColorWidth - 2 || y >= kDuoColorHeight - 2) active.Set(x, y, {60, 120, 220});
    out.Write("duocolor_active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, "duocolor_drag", blue,
                      [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; }, true);
    PaintButtonFamily(out, "duocolor_lock", blue,
                      [](int x, int y) {
                          return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) ||
                                 (y == 4 && x > 7 && x < 12);
                      },
                      true);
    PaintButtonFamily(out, "duocolor_close", {170, 70, 70},
                      [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    PaintButtonFamily(out, "duocolor_intensityminus", blue,
                      [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; }, false);
    PaintButtonFamily(out, "duocolor_intensityplus", blue,
                      [](int x, int y) {
                          return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15);
                      },
                      false);
    // The picker buttons: a filled disc for the dark colour, a ring for the
    // bright one.
    PaintButtonFamily(out, "duocolor_dark", blue,
                      [](int x, int y) { return (x - 9) * (x - 9) + (y - 9) * (y - 9) <= 20; }, false);
    PaintButtonFamily(out, "duocolor_light", blue,
                      [](int x, int y) {
                          const int d = (x - 9) * (x - 9) + (y - 9) * (y - 9);
                          return d <= 20 && d >= 10;
                      },
                      false);

    // The slider knob: its hot spot puts it on the track when the drag group
    // stands at 0 (the middle of the range -69..69).
    const char* knob[] = {"duocolor_intensityslider", "duocolor_intensityslider_clk", "duocolor_intensityslider_foc"};
    for (int state = 0; state < 3; ++state)
        out.Write(knob[state], Tile(12, {60, 60, 60}, state, [](int, int) { return false; }), -109, -15);
    // The caret, from 3 pixels below the baseline up.
    Canvas cursor(1, 12);
    cursor.Fill(0, 0, 1, 12, {0, 0, 0});
    out.Write("duocolor_intensity_cursor", cursor, 0, 3);
    // The edit mark: a line under the number's box.
    Canvas editmark(40, 2);
    editmark.Fill(0, 0, 40, 2, {60, 120, 220});
    out.Write("duocolor_intensity_editmark", editmark, -94, -35);

    // The swatches' sources: one colour each, which the swatch filters shift
    // to the page's colours.
    for (const char* name : {"duocolor_farbfeld1", "duocolor_farbfeld2"}) {
        Canvas swatch(72, 15);
        swatch.Fill(0, 0, 72, 15, {0, 36, 255});
        out.Write(name, swatch);
    }
}

}  // namespace pagepictures
