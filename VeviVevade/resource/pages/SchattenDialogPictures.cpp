// The pictures of the shadow page, family "schatten_".
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>

#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

namespace {

constexpr int kSchattenWidth = 220;
constexpr int kSchattenHeight = 380;

// The slider rows' bases (track at base + 21, number at base + 38).
constexpr int kLightBase = 217;
constexpr int kDensityBase = 97;
constexpr int kBlurBase = 44;

// The number boxes of size and distance (page coordinates).
struct Box {
    int x, y, width, height;
};
constexpr Box kSizeBox{21, 16, 34, 18};
constexpr Box kDistanceBox{98, 16, 34, 18};

// The dial of the light direction: sixteen lamps on a ring around a small
// picture whose shadow falls away from the lit lamp.  `degrees` is the lit
// lamp's angle counterclockwise from the right.
Canvas Dial(double degrees) {
    constexpr int kSize = 60;
    constexpr double kCentre = (kSize - 1) / 2.0;
    Canvas dial(kSize, kSize);
    const auto within = [](double dx, double dy, double radius) { return dx * dx + dy * dy <= radius * radius; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - kCentre;
            const double dy = y - kCentre;
            if (within(dx, dy, 29.5)) dial.Set(x, y, {90, 90, 90});
            if (within(dx, dy, 28.5)) dial.Set(x, y, {236, 236, 232});
        }
    // The picture and its shadow, cast away from the light.
    const double radians = degrees * std::numbers::pi / 180.0;
    const int shadowX = static_cast<int>(std::lround(-4.0 * std::cos(radians)));
    const int shadowY = static_cast<int>(std::lround(4.0 * std::sin(radians)));  // canvas rows grow downwards
    dial.Fill(23 + shadowX, 23 + shadowY, 14, 14, {150, 150, 150});
    dial.Fill(23, 23, 14, 14, {110, 130, 170});
    for (int lamp = 0; lamp < 16; ++lamp) {
        const double at = lamp * 22.5 * std::numbers::pi / 180.0;
        const double lampX = kCentre + 23.0 * std::cos(at);
        const double lampY = kCentre - 23.0 * std::sin(at);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (within(x - lampX, y - lampY, 2.0)) dial.Set(x, y, {150, 150, 150});
    }
    const double litX = kCentre + 23.0 * std::cos(radians);
    const double litY = kCentre - 23.0 * std::sin(radians);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (within(x - litX, y - litY, 4.5)) dial.Set(x, y, {60, 50, 20});
            if (within(x - litX, y - litY, 3.5)) dial.Set(x, y, {250, 200, 40});
        }
    return dial;
}

// An arrow on a tile of the size, pointing left or right: a head of five
// columns from the tip and a shaft of two rows through the middle.
std::function<bool(int, int)> ShadowArrow(int size, bool left) {
    return [size, left](int x, int y) {
        const int from = left ? x : size - 1 - x;  // columns from the tile's edge on the tip's side
        const int head = from - size / 5;          // columns from the tip
        const int twice = std::abs(2 * y - (size - 1));
        const bool inHead = head >= 0 && head <= 4 && twice <= 2 * head + 1;
        const bool inShaft = head > 4 && from <= size - 1 - size / 5 && twice <= 1;
        return inHead || inShaft;
    };
}

// A small step button (16 x 16) with an arrow to the left or the right.
void PaintStepButton(Output& out, const std::string& name, bool left) {
    const char* suffixes[] = {"", "_clk", "_foc"};
    for (int state = 0; state < 3; ++state) out.Write(name + suffixes[state], Tile(16, kBlue, state, ShadowArrow(16, left)));
}

void PaintNumberBox(Output& out, Canvas& dialog, const Box& box, const std::string& editmark) {
    FillPage(dialog, box.x, box.y, box.width, box.height, kLightField);
    Canvas mark(box.width, 2);
    mark.Fill(0, 0, box.width, 2, {60, 120, 220});
    out.Write(editmark, mark, -box.x, -(box.y - 2));
}

// The picker button: a frame around the swatch (36 x 21); the swatch
// itself lies on it.
void PaintColorButton(Output& out) {
    const char* suffixes[] = {"", "_clk", "_foc"};
    const Rgb frames[] = {{40, 40, 40}, {20, 20, 20}, {255, 240, 150}};
    const Rgb rims[] = {{150, 160, 176}, {100, 110, 126}, {150, 160, 176}};
    for (int state = 0; state < 3; ++state) {
        Canvas button(36, 21);
        button.Fill(0, 0, 36, 21, frames[state]);
        button.Fill(1, 1, 34, 19, rims[state]);
        button.Fill(3, 3, 30, 15, {40, 40, 40});
        out.Write(std::string("schatten_color") + suffixes[state], button);
    }
}

}  // namespace

void PaintSchattenDialogPictures(Output& out) {
    // The background: the button band with the header, a rule between the
    // light and the shadow settings, the sliders' tracks and number boxes,
    // and the boxes of size and distance.
    Canvas dialog = PageBackground(kSchattenWidth, kSchattenHeight, 350, 361);
    FillPage(dialog, 10, 226, kSchattenWidth - 20, 1, {150, 150, 150});
    PaintPageButtons(out, "schatten_", kSchattenWidth);

    struct Row {
        int base;
        const char* knob;
        const char* minus;
        const char* plus;
        const char* mark;  // the caret's and the edit mark's family
    };
    const Row rows[] = {{kLightBase, "staerkeslider", "minusstaerke", "plusstaerke", "strke"},
                        {kDensityBase, "densityslider", "densityminus", "densityplus", "density"},
                        {kBlurBase, "offsetslider", "minusoffset", "plusoffset", "offset"}};
    const std::string prefix = "schatten_";
    for (const Row& row : rows) {
        FillPage(dialog, kSchattenWidth / 2 - 69, row.base + 21, 139, 3, {90, 90, 90});
        FillPage(dialog, kSchattenWidth / 2 - 30, row.base + 36, 44, 18, kLightField);
        const StepButtonsAt steps{18, kSchattenWidth - 38, row.base + 13};
        PaintSliderRow(out, {prefix + row.knob, prefix + row.minus, prefix + row.plus, prefix + row.mark + "_editmark"},
                       {60, 60, 60}, kSchattenWidth / 2, row.base + 17, kSchattenWidth / 2 - 30, row.base + 34, &steps);
        PaintCaret(out, prefix + row.mark + "_cursor");
    }

    PaintNumberBox(out, dialog, kSizeBox, "schatten_size_editmark");
    PaintNumberBox(out, dialog, kDistanceBox, "schatten_dist_editmark");
    PaintCaret(out, "schatten_size_cursor");
    PaintCaret(out, "schatten_dist_cursor");
    PaintStepButton(out, "schatten_sizeleft", true);
    PaintStepButton(out, "schatten_sizeright", false);
    PaintStepButton(out, "schatten_distleft", true);
    PaintStepButton(out, "schatten_distright", false);
    out.Write("schatten_dialog", dialog);

    // The lamps: one dial per direction d (tenths of a degree, clockwise
    // from the top), named after (900 - d) modulo 3600 in whole degrees.
    for (int direction = 0; direction <= 3375; direction += 225) {
        const int turned = ((900 - direction) % 3600 + 3600) % 3600;
        out.Write("schatten_lampe_" + std::to_string(turned / 10), Dial(turned / 10.0));
    }
    // Turning the light: back steps clockwise, forward counterclockwise.
    PaintButtonFamily(out, "schatten_layoutback", kBlue, ShadowArrow(20, true), false);
    PaintButtonFamily(out, "schatten_layoutforward", kBlue, ShadowArrow(20, false), false);

    // Drop and inner shadow: a square with its shadow outside it, and a
    // square shaded inside its top left edges.  Their hot spots put them
    // beside their labels while the buttons stand at (0, 0).
    PaintButtonFamily(
        out, "schatten_dropshadow", {150, 160, 176},
        [](int x, int y) {
            return (x >= 4 && x <= 12 && y >= 4 && y <= 12) || (x >= 7 && x <= 15 && y >= 7 && y <= 15);
        },
        true, -14, -186);
    PaintButtonFamily(
        out, "schatten_innershadow", {150, 160, 176},
        [](int x, int y) {
            const bool square = x >= 4 && x <= 15 && y >= 4 && y <= 15;
            const bool shaded = x <= 6 || y <= 6;
            return square && !shaded;
        },
        true, -14, -160);

    PaintColorButton(out);
    // The swatch's source: one colour, which the swatch filter shifts to
    // the shadow colour.
    Canvas swatch(30, 15);
    swatch.Fill(0, 0, 30, 15, {0, 36, 255});
    out.Write("schatten_farbfeld", swatch);
}

}  // namespace pagepictures
