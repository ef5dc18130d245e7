// The pictures of the two scaling pages, families "scale100_" (percent)
// and "scale_" (absolute): one layout, the absolute page 30 pixels taller
// for its enlarge toggle.
#include <cstdlib>
#include <string>

#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace pagepictures {

namespace {

void PaintScalingFamily(Output& out, const std::string& prefix, bool absolute) {
    constexpr int width = 220;
    const int height = absolute ? 164 : 134;
    const int raise = absolute ? 30 : 0;  // how far the fields stand higher
    // Page coordinates grow upwards; the canvas's rows go down.
    const auto row = [height](int y) { return height - 1 - y; };

    // The page: the band with the apply, lock and close buttons and the
    // header, a light field behind each number, a line under the toggles.
    Canvas dialog(width, height);
    dialog.Fill(0, 0, width, height, {40, 40, 40});
    dialog.Fill(1, 1, width - 2, height - 2, {214, 214, 210});
    dialog.Fill(1, 1, width - 2, 28, {190, 196, 204});
    dialog.Fill(36, row(61 + raise), 38, 17, {246, 246, 242});
    dialog.Fill(135, row(61 + raise), 38, 17, {246, 246, 242});
    dialog.Fill(10, row(38 + raise), 200, 1, {150, 150, 150});
    out.Write(prefix + "dialog", dialog);

    Canvas active(width, height);
    for (int x = 0; x < width; ++x)
        for (int t = 0; t < 2; ++t) {
            active.Set(x, t, {60, 120, 220});
            active.Set(x, height - 1 - t, {60, 120, 220});
        }
    for (int y = 0; y < height; ++y)
        for (int t = 0; t < 2; ++t) {
            active.Set(t, y, {60, 120, 220});
            active.Set(width - 1 - t, y, {60, 120, 220});
        }
    out.Write(prefix + "active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, prefix + "drag", blue, [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; },
                      true);
    PaintButtonFamily(out, prefix + "lock", blue,
                      [](int x, int y) { return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) || (y == 4 && x > 7 && x < 12); },
                      true);
    PaintButtonFamily(out, prefix + "close", {170, 70, 70}, [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    const auto left = [](int x, int y) { return x >= 6 && x <= 13 && std::abs(y - 10) <= (x - 6) / 2; };
    const auto right = [](int x, int y) { return x >= 6 && x <= 13 && std::abs(y - 10) <= (13 - x) / 2; };
    PaintButtonFamily(out, prefix + "horileft", blue, left, false);
    PaintButtonFamily(out, prefix + "horiright", blue, right, false);
    PaintButtonFamily(out, prefix + "vertileft", blue, left, false);
    PaintButtonFamily(out, prefix + "vertiright", blue, right, false);
    // The toggles: a chain link for the proportions, a growing square for
    // enlarging; pressed while on.
    PaintButtonFamily(out, prefix + "proport", blue,
                      [](int x, int y) {
                          const bool first = (x == 4 || x == 10) && y >= 7 && y <= 13;
                          const bool second = (x == 9 || x == 15) && y >= 7 && y <= 13;
                          const bool bars = (y == 7 || y == 13) && ((x >= 4 && x <= 10) || (x >= 9 && x <= 15));
                          return first || second || bars;
                      },
                      true);
    if (absolute)
        PaintButtonFamily(out, prefix + "enlarge", blue,
                          [](int x, int y) {
                              const bool small = (x == 4 || x == 9) && y >= 11 && y <= 16;
                              const bool smallBars = (y == 11 || y == 16) && x >= 4 && x <= 9;
                              const bool big = (x == 15 || y == 4) && x >= 7 && x <= 15 && y >= 4 && y <= 12;
                              return small || smallBars || big;
                          },
                          true);

    // The carets (placed by their fields at the insertion point) and the
    // edit marks under the two number fields.
    Canvas cursor(1, 12);
    cursor.Fill(0, 0, 1, 12, {0, 0, 0});
    out.Write(prefix + "hori_cursor", cursor, 0, 3);
    out.Write(prefix + "verti_cursor", cursor, 0, 3);
    Canvas editmark(38, 2);
    editmark.Fill(0, 0, 38, 2, {60, 120, 220});
    out.Write(prefix + "hori_editmark", editmark, -36, -(42 + raise));
    out.Write(prefix + "verti_editmark", editmark, -135, -(42 + raise));
}

}  // namespace

void PaintScale100DialogPictures(Output& out) { PaintScalingFamily(out, "scale100_", false); }

void PaintScaleDialogPictures(Output& out) { PaintScalingFamily(out, "scale_", true); }

}  // namespace pagepictures
