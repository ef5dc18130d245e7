// The pictures of the two frame pages, families "passpt_" (the scalable
// backdrop) and "smoked_" (the frosted glass): one layout of arrowed number
// fields, a swatch with its picker button and a slider row; the backdrop
// adds the two size-mode buttons above its fields.
#include <cstdlib>
#include <string>
#include <vector>

#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

namespace {

constexpr int kBackdropFrameWidth = 220;
constexpr int kSliderBase = 69;  // the slider row: track at 90, number at 107
const Rgb kBox{246, 246, 242};

// One number field: its name stem (pictures "<stem>_cursor" and
// "<stem>_editmark"), the position of its text and its width.
struct NumberField {
    const char* stem;
    int x, y, width;
};

// One arrow button: its plain picture and the stem of its "_clk" and
// "_foc" pictures (the frosted glass names two of them shorter).
struct FrameArrow {
    const char* picture;
    const char* pressedStem;
    int symbol;  // 0 left, 1 right, 2 minus, 3 plus
};

struct FrameFamily {
    std::string prefix;
    int height;   // of the background
    int buttonY;  // the apply, lock and close buttons
    int headerY;
    int swatchX, swatchY;
    std::vector<NumberField> fields;
    std::vector<FrameArrow> arrows;
    bool modeButtons;  // the backdrop's "bordersize" and "objectsize"
};

bool ArrowSymbol(int kind, int x, int y) {
    switch (kind) {
        case 0: return x >= 6 && x <= 13 && std::abs(y - 10) <= (x - 6) / 2;
        case 1: return x >= 6 && x <= 13 && std::abs(y - 10) <= (13 - x) / 2;
        case 2: return y >= 9 && y <= 10 && x > 4 && x < 15;
        default: return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15);
    }
}

void PaintFrameFamily(Output& out, const FrameFamily& family) {
    const std::string& p = family.prefix;
    Canvas dialog = PageBackground(kBackdropFrameWidth, family.height, family.buttonY - 3, family.headerY);
    // A light box behind every number, a line under each edited one.
    for (const NumberField& field : family.fields) {
        FillPage(dialog, field.x - 3, field.y - 2, field.width + 6, 17, kBox);
        if (std::string(field.stem) == "slider") continue;  // written with its row
        Canvas editmark(field.width + 6, 2);
        editmark.Fill(0, 0, field.width + 6, 2, {60, 120, 220});
        out.Write(p + field.stem + "_editmark", editmark, -(field.x - 3), -(field.y - 4));
    }
    for (const NumberField& field : family.fields) PaintCaret(out, p + field.stem + "_cursor");
    // The slider's track, a frame around the swatch, and thin lines between
    // the groups of fields.
    FillPage(dialog, kBackdropFrameWidth / 2 - 69, kSliderBase + 21, 139, 3, {90, 90, 90});
    FillPage(dialog, family.swatchX - 1, family.swatchY - 1, 58, 17, {40, 40, 40});
    for (int y : {kSliderBase + 58, kSliderBase + 10})
        FillPage(dialog, 10, y, kBackdropFrameWidth - 20, 1, {160, 160, 160});
    out.Write(p + "dialog", dialog);

    PaintPageButtons(out, p, kBackdropFrameWidth);
    const StepButtonsAt steps{12, 188, kSliderBase + 13};
    PaintSliderRow(out, {p + "slider", p + "minus", p + "plus", p + "slider_editmark"}, {60, 60, 60},
                   kBackdropFrameWidth / 2, kSliderBase + 17, 96, kSliderBase + 34, &steps);

    for (const FrameArrow& arrow : family.arrows) {
        const auto symbol = [kind = arrow.symbol](int x, int y) { return ArrowSymbol(kind, x, y); };
        out.Write(p + arrow.picture, Tile(20, kBlue, 0, symbol));
        out.Write(p + arrow.pressedStem + "_clk", Tile(20, kBlue, 1, symbol));
        out.Write(p + arrow.pressedStem + "_foc", Tile(20, kBlue, 2, symbol));
    }
    // The picker button: a small palette of three dots.
    PaintButtonFamily(
        out, p + "passpcolor", kBlue,
        [](int x, int y) {
            const auto dot = [&](int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5; };
            return dot(6, 7) || dot(13, 7) || dot(10, 13);
        },
        false);
    if (family.modeButtons) {
        // Border widths: a frame; total dimensions: a filled square.
        PaintButtonFamily(
            out, p + "bordersize", kBlue,
            [](int x, int y) {
                const bool inside = x >= 4 && x <= 15 && y >= 4 && y <= 15;
                return inside && (x <= 6 || x >= 13 || y <= 6 || y >= 13);
            },
            true);
        PaintButtonFamily(
            out, p + "objectsize", kBlue, [](int x, int y) { return x >= 5 && x <= 14 && y >= 5 && y <= 14; }, true);
    }
    // The swatch's source: one colour, which the swatch filter shifts to the
    // page's colour; its hot spot places it on the page.
    Canvas swatch(56, 15);
    swatch.Fill(0, 0, 56, 15, {0, 36, 255});
    out.Write(p + "passpfarbfeld", swatch, -family.swatchX, -family.swatchY);
}

}  // namespace

void PaintPasspartoutDialogPictures(Output& out) {
    PaintFrameFamily(out, {"passpt_",
                           314,
                           288,
                           295,
                           126,
                           148,
                           {{"borderhori", 39, 197, 30},
                            {"borderverti", 132, 197, 32},
                            {"radius", 39, 149, 35},
                            {"slider", 99, 107, 28},
                            {"poscorhori", 39, 22, 35},
                            {"poscorverti", 132, 22, 35}},
                           {{"borderhorileft", "borderhorileft", 0},
                            {"borderhoriright", "borderhoriright", 1},
                            {"bordervertileft", "bordervertileft", 0},
                            {"bordervertiright", "bordervertiright", 1},
                            {"radius_minus", "radius_minus", 2},
                            {"radius_plus", "radius_plus", 3},
                            {"poscorhorileft", "poscorhorileft", 0},
                            {"poscorhoriright", "poscorhoriright", 1},
                            {"poscorvertileft", "poscorvertileft", 0},
                            {"poscorvertiright", "poscorvertiright", 1}},
                           true});
}

void PaintSmokedGlassDialogPictures(Output& out) {
    PaintFrameFamily(out, {"smoked_",
                           254,
                           231,
                           238,
                           126,
                           146,
                           {{"borderhori", 39, 194, 34},
                            {"borderverti", 136, 194, 34},
                            {"blur", 39, 147, 34},
                            {"slider", 99, 107, 28},
                            {"poscorhori", 39, 21, 34},
                            {"poscorverti", 134, 21, 34}},
                           {{"borderhorileft", "borderhorileft", 0},
                            {"borderhoriright", "borderhoriright", 1},
                            {"bordervertileft", "bordervertileft", 0},
                            {"bordervertiright", "bordervertir", 1},
                            {"blur_minus", "blur_minus", 2},
                            {"blur_plus", "blur_plus", 3},
                            {"poscorhorileft", "poscorhorileft", 0},
                            {"poscorhoriright", "poscorhoriright", 1},
                            {"poscorvertileft", "poscorvertileft", 0},
                            {"poscorvertiright", "poscorvertir", 1}},
                           false});
}

}  // namespace pagepictures
