// The pictures of the rotation page, family "dreh_".
#include <cmath>
#include <numbers>
#include <string>

#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace pagepictures {

namespace {

// The dial in page coordinates (y up) and the handle's circle.
constexpr int kCentreX = 60;
constexpr int kCentreY = 59;
constexpr int kRadius = 32;

// The eight click areas cover the ring between these radii; each picture
// is square around the dial's centre.
constexpr int kAreaInner = 12;
constexpr int kAreaOuter = 44;
constexpr int kAreaSize = 2 * kAreaOuter + 1;

// The angle of a point seen from the dial's centre as the dial counts it,
// in degrees 0..360 (x right, y down): 0 below the centre, growing
// counter-clockwise as the rotate filter turns a picture, 90 right, 180
// above, 270 left.
double DialAngle(double dx, double dyDown) {
    double angle = std::atan2(dx, dyDown) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    return angle;
}

// The angle of a point around a button's symbol, clockwise from the top, in
// degrees 0..360 (x right, y down): the arcs of the turn arrows.
double ClockAngle(double dx, double dyDown) {
    double angle = std::atan2(dx, -dyDown) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    return angle;
}

}  // namespace

void PaintDrehDialogPictures(Output& out) {
    // The page, top row first: the band with the apply, lock and close
    // buttons and the header, the dial on the left with its ring and ticks,
    // the angle field with its arrows on the right, and the fixed turns and
    // the mirror toggle below it.
    constexpr int width = 220;
    constexpr int height = 137;
    Canvas dialog(width, height);
    dialog.Fill(0, 0, width, height, {40, 40, 40});
    dialog.Fill(1, 1, width - 2, height - 2, {214, 214, 210});
    dialog.Fill(1, 1, width - 2, 28, {190, 196, 204});
    const int rowOfCentre = height - 1 - kCentreY;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 110; ++x) {
            const double dx = x - kCentreX;
            const double dy = y - rowOfCentre;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance <= 41.5 && distance >= 38.5) dialog.Set(x, y, {90, 90, 90});
            else if (distance < 38.5) dialog.Set(x, y, {236, 236, 232});
            // A tick at every multiple of 45 degrees just inside the ring.
            const double angle = DialAngle(dx, dy);
            const double off = std::fmod(angle + 2.0, 45.0);
            if (distance >= 34.5 && distance < 38.5 && off < 4.0) dialog.Set(x, y, {90, 90, 90});
        }
    }
    // The angle field's box (the text stands at (130, 74), y up).
    dialog.Fill(127, height - 1 - 87, 49, 17, {246, 246, 242});
    out.Write("dreh_dialog", dialog);

    // The focus frame: the page's outline.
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
    out.Write("dreh_active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, "dreh_drag", blue, [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; },
                      true);
    PaintButtonFamily(out, "dreh_lock", blue,
                      [](int x, int y) { return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) || (y == 4 && x > 7 && x < 12); },
                      true);
    PaintButtonFamily(out, "dreh_close", {170, 70, 70}, [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    // The arrows: triangles pointing left and right.
    PaintButtonFamily(out, "dreh_winkel_minus", blue, [](int x, int y) { return x >= 6 && x <= 13 && std::abs(y - 10) <= (x - 6) / 2 + 0; }, false);
    PaintButtonFamily(out, "dreh_winkel_plus", blue, [](int x, int y) { return x >= 6 && x <= 13 && std::abs(y - 10) <= (13 - x) / 2; }, false);
    // The fixed turns: a quarter arc with its arrow head, anticlockwise for
    // +45 ("guz", the way the angle grows), clockwise for +315, a half arc
    // for 180.
    const auto arc = [](int x, int y, double from, double to) {
        const double dx = x - 9.5;
        const double dy = y - 10.5;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < 4.5 || distance > 6.5) return false;
        const double angle = ClockAngle(dx, dy);
        return angle >= from && angle <= to;
    };
    PaintButtonFamily(out, "dreh__45gradguz", {90, 140, 90},
                      [arc](int x, int y) { return arc(x, y, 315, 360) || arc(x, y, 0, 60) || (x >= 3 && x <= 6 && y >= 4 && y <= 7 && 6 - x >= y - 4); },
                      false);
    PaintButtonFamily(out, "dreh__45grad", {90, 140, 90},
                      [arc](int x, int y) { return arc(x, y, 300, 360) || arc(x, y, 0, 45) || (x >= 13 && x <= 16 && y >= 4 && y <= 7 && x - 13 >= y - 4); },
                      false);
    PaintButtonFamily(out, "dreh__180grad", {90, 140, 90},
                      [arc](int x, int y) { return arc(x, y, 0, 180) || (x >= 7 && x <= 11 && y >= 15 && y <= 17); }, false);
    // The mirror: two triangles facing each other across a line.
    PaintButtonFamily(out, "dreh_mirror", blue,
                      [](int x, int y) {
                          if (x == 10 || x == 9) return y >= 4 && y <= 16;
                          if (x >= 3 && x <= 7) return std::abs(y - 10) <= (x - 3);
                          if (x >= 12 && x <= 16) return std::abs(y - 10) <= (16 - x);
                          return false;
                      },
                      true);

    // The turn handle: a round knob whose hot spot rests it on the bottom of
    // the dial's circle (angle 0) when the button stands at (0, 0).
    const char* handle[] = {"dreh_turn", "dreh_turn_clk", "dreh_turn_foc"};
    for (int state = 0; state < 3; ++state) {
        Canvas knob(14, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const double dx = x - 6.5;
                const double dy = y - 6.5;
                const double distance = std::sqrt(dx * dx + dy * dy);
                if (distance > 7.0) continue;
                Rgb colour = state == 1 ? Rgb{150, 60, 40} : Rgb{210, 90, 50};
                if (distance > 5.6) colour = state == 2 ? Rgb{255, 240, 150} : Rgb{40, 40, 40};
                knob.Set(x, y, colour);
            }
        out.Write(handle[state], knob, -(kCentreX - 7), -(kCentreY - kRadius - 7));
    }

    // The click areas: 45-degree sectors of the ring around each multiple
    // of 45 (the 315 area's picture is named "dreh__305_msk").
    const int areas[] = {0, 45, 90, 135, 180, 225, 270, 315};
    for (int area : areas) {
        Canvas sector(kAreaSize, kAreaSize);
        for (int y = 0; y < kAreaSize; ++y)
            for (int x = 0; x < kAreaSize; ++x) {
                const double dx = x - kAreaOuter;
                const double dy = y - kAreaOuter;
                const double distance = std::sqrt(dx * dx + dy * dy);
                if (distance < kAreaInner || distance > kAreaOuter) continue;
                double off = DialAngle(dx, dy) - area;
                if (off > 180) off -= 360;
                if (off < -180) off += 360;
                if (off >= -22.5 && off < 22.5) sector.Set(x, y, {200, 200, 200});
            }
        const std::string name = "dreh__" + std::to_string(area == 315 ? 305 : area) + "_msk";
        out.Write(name, sector, -(kCentreX - kAreaOuter), -(kCentreY - kAreaOuter));
    }

    // The thumbnail the preview turns: 46 x 55 pixels of which the top 29
    // rows are a little landscape (sky, sun at the upper left, a hill, a red
    // house) and the rest is absent.  The page's preview filter turns it
    // about the point 13 rows above its middle (CenterY=13: row 40 from the
    // bottom), the middle of the landscape, and its hot spot is that point,
    // where the preview object stands (the dial's centre): the turned
    // landscape stays on the dial's centre, and its corners, 27 pixels from
    // it, stay inside the dial's circle of radius 32 at every angle.
    constexpr int thumbWidth = 46;
    constexpr int thumbHeight = 55;
    constexpr int landscapeRows = 29;
    constexpr int turnRowFromBottom = thumbHeight / 2 + 13;
    Canvas thumb(thumbWidth, thumbHeight);
    for (int y = 0; y < landscapeRows; ++y)
        for (int x = 0; x < thumbWidth; ++x) {
            Rgb colour{120 + 2 * y, 170 + y, 235};
            const double hill = 19 + 3 * std::cos((x - 30) / 9.0);
            if (y > hill) colour = {70, 150 - 2 * (y - 19), 60};
            if ((x - 9) * (x - 9) + (y - 7) * (y - 7) <= 16) colour = {250, 210, 60};
            if (x >= 26 && x <= 35 && y >= 16 && y <= 23) colour = {190, 50, 40};
            if (y >= 11 && y < 16 && std::abs(2 * x - 61) <= 2 * (y - 11) + 1) colour = {120, 40, 30};
            thumb.Set(x, y, colour);
        }
    out.Write("dreh_thumb", thumb, thumbWidth / 2, turnRowFromBottom);

    // The caret, placed by its edit field at the insertion point: from 3
    // pixels below the baseline up.
    Canvas cursor(1, 12);
    cursor.Fill(0, 0, 1, 12, {0, 0, 0});
    out.Write("dreh_winkel_cursor", cursor, 0, 3);
    // The edit mark: a line under the field's box.
    Canvas editmark(49, 2);
    editmark.Fill(0, 0, 49, 2, {60, 120, 220});
    out.Write("dreh_winkel_editmark", editmark, -127, -68);
}

}  // namespace pagepictures
