/*
 * Checks the colour filters by pulling pictures through them and comparing the bytes with slower
 * reference code or with worked values. A source picture is linked to a filter, a parameter text
 * is set and accepted, and the rows are then pulled through Blit. Two parameter sets matter
 * throughout: SetParameters changes the current one, Accept makes it the accepted one, and the
 * tests pin which of the two each reader uses. Two tables of cases drive the broad tests: one
 * pairs filters with reference maps, the other covers text, stopping and failure. Pixels are
 * stored blue, green, red, while Rgb values run red, green, blue, so helpers and references swap
 * the order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VeviVevade/color/tone/BlackWhitenessFilter.h"
#include "VeviVevade/color/tone/ColorAdoptionFilter.h"
#include "VeviVevade/color/tone/ColorBalanceFilter.h"
#include "VeviVevade/color/tone/HsbFilter.h"
#include "VeviVevade/color/tone/InvertFilter.h"
#include "VeviVevade/color/tone/SepiaFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ColourReference.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using namespace tonetest;
using filtertest::FilterPtr;
using filtertest::MakeFilter;
using filtertest::Maker;

std::vector<Rgb> Greys(std::initializer_list<int> levels) {
    std::vector<Rgb> out;
    for (int v : levels) out.push_back({v, v, v});
    return out;
}

// Sends one colour through TransformColor instead of a picture. The first three members are filled
// from blue back to red to match the stored order. Alpha 9 is a marker that must come back
// unchanged, so every call also checks that a filter leaves alpha alone.
Rgb Transform(CVeviVevade& filter, Rgb colour) {
    ColorRGBA c{static_cast<unsigned char>(colour[2]), static_cast<unsigned char>(colour[1]),
                static_cast<unsigned char>(colour[0]), 9};
    EXPECT_EQ(filter.TransformColor(c), S_OK);
    EXPECT_EQ(c.alpha, 9);
    return {c.red, c.green, c.blue};
}

// ---- The filters against their references over random pictures ----

struct ColourFilterCase {
    const char* name;
    // Makes a new filter at each call, so the runs with different thread counts share no tables or
    // accepted parameters.
    std::function<CVeviVevade*()> make;
    const char* text;
    // The expected picture from the source (pixels changed in place; the
    // mask is not changed by any filter here).
    std::function<void(RowPicture&)> expect;
};

// Steps through the bytes three at a time without regard to rows, which works because the pixel
// vector has no padding between rows. The map gets a pointer to the blue byte, followed by green
// and red.
void EachPixel(RowPicture& picture, const std::function<void(unsigned char*)>& map) {
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) map(&picture.pixels[i]);
}

// The colour balance from its definition: tables per column, one pass per
// active column over the whole picture.
void GammaReference(RowPicture& picture, const int grid[5][7]) {
    // Turns a setting into an exponent: 0 gives 1 (no change), 100 gives 1 - 100/167 = 0.40
    // (brighter) and -33 gives 2 (darker).
    auto p = [](int s) { return s < 0 ? 1 - s / 33.0 : 1 - s / 167.0; };
    const double m = 128.0 / 255.0;
    for (int c = 0; c < 7; ++c) {
        bool active = false;
        for (int r = 0; r < 5; ++r) active = active || grid[r][c] != 0;
        if (!active) continue;
        double e[3] = {p(grid[1][c]), p(grid[2][c]), p(grid[3][c])};
        // Finds where middle grey 128 lands on the three channel curves, each cut to a whole
        // number as the filter's bytes require.
        const double mid = static_cast<int>(255 * std::pow(m, e[0])) + static_cast<int>(255 * std::pow(m, e[1])) +
                           static_cast<int>(255 * std::pow(m, e[2]));
        // Scales all three exponents so that tinting middle grey keeps its mean brightness. With
        // red at 33 the curves give 146, 128 and 128, a sum of 402, and the factor is about 1.071.
        // The exponents become about 0.86, 1.07 and 1.07, and grey 128 turns into 141, 121, 121,
        // whose sum of 383 is close to the original 384.
        const double k = std::log(m) / std::log(mid / 765) * p(grid[4][c]);
        int table[3][256];
        for (int ch = 0; ch < 3; ++ch) {
            for (int i = 0; i < 256; ++i) {
                if (c == 0) {
                    // In column 0 the first row is a limit, not a hue shift. A positive value
                    // protects the dark tones: 20 gives 20 * 128 / 45 = 56, so levels below 56
                    // stay. A negative one protects the light tones: -20 gives an upper end of
                    // 199. The curve is stretched over the span between, so it meets the untouched
                    // levels without a jump.
                    const int lo = grid[0][0] < 0 ? 0 : grid[0][0] * 128 / 45;
                    const int hi = grid[0][0] < 0 ? grid[0][0] * 128 / 45 + 255 : 255;
                    const double span = hi - lo;
                    table[ch][i] =
                        i < lo || i >= hi ? i : static_cast<int>(std::pow((i - lo) / span, e[ch] * k) * span + lo);
                } else {
                    // A colour column stores the curve's difference from the input, not the
                    // result, so that it can be scaled by the pixel's weight and added. The cast
                    // drops the fraction towards zero for negative differences too.
                    table[ch][i] = static_cast<int>(255 * std::pow(i / 255.0, e[ch] * k) - i);
                }
            }
        }
        // Column 1 is centred at 0 degrees and each further column 60 degrees on. Column 1 with
        // shift -10 gives -10, which becomes 350. One added turn is enough for the grid used here.
        double centreDegrees = grid[0][c] + (c - 1) * 60.0;
        if (centreDegrees < 0) centreDegrees += 360;
        // Hues are whole numbers at 255 units a degree: 60 degrees are 15300, half a turn 45900
        // and a full turn 91800.
        const int centre = static_cast<int>(centreDegrees * 255);
        EachPixel(picture, [&](unsigned char* px) {
            int b = px[0], g = px[1], r = px[2];
            if (c == 0) {
                px[0] = static_cast<unsigned char>(table[2][b]), px[1] = static_cast<unsigned char>(table[1][g]),
                px[2] = static_cast<unsigned char>(table[0][r]);
                return;
            }
            const int max = std::max({r, g, b}), min = std::min({r, g, b});
            // Black would divide by zero in the saturation and a grey in the hue, so both leave
            // before either is worked out.
            if (max == 0 || max == min) return;
            const int sat = (max - min) * 255 / max, d = max - min;
            int hue = r == max   ? (g - b) * 15300 / d
                      : g == max ? (b - r) * 15300 / d + 30600
                                 : (r - g) * 15300 / d + 61200;
            if (hue < 0) hue += 91800;
            // The distance is taken the short way round. A hue of 5 degrees and a centre of 350
            // differ by 345, which becomes 15. Without this step, reds on the far side of zero
            // would miss their own range.
            int dist = std::abs(hue - centre);
            if (dist > 45900) dist = 91800 - dist;
            // Anything 30 degrees or more from the centre is left alone. This also bounds the
            // table index below: the largest distance left is 7649, and 7649 / 32 = 239.
            if (dist >= 7650) return;
            // Both weights reach 255, so the product is at most 65025 and the shift by 16 applies
            // slightly less than the full difference. The shift rounds negative products down, not
            // towards zero: a difference of -1 with any weight above zero still takes 1 off. A
            // division in its place would change bytes.
            const int w = CGammaFilter::SaturationWeights()[sat] * CGammaFilter::HueWeights()[dist / 32];
            px[0] = static_cast<unsigned char>(b + ((table[2][b] * w) >> 16));
            px[1] = static_cast<unsigned char>(g + ((table[1][g] * w) >> 16));
            px[2] = static_cast<unsigned char>(r + ((table[0][r] * w) >> 16));
        });
    }
}

TEST(ColourFilters, FastPathsAndBandsGiveTheReferenceBytes) {
    const int duo1[3] = {200, 50, 10}, duo2[3] = {240, 230, 120};
    const int hsb[7][3] = {{30, 20, 0}, {90, -40, 10}, {0, 0, 0}, {-60, 50, -20}, {0, 0, 0}, {10, 100, 0}, {0, 0, 30}};
    const int tuning[6] = {-100, 40, 0, 80, -30, 20};
    // Must say the same as the gamma text below. In a key such as S34 the first digit is the row
    // counted from 1 and the second the column counted from 0, so S34=-80 is grid[2][4].
    int grid[5][7] = {};
    grid[0][0] = 20, grid[1][0] = 30, grid[4][0] = -20;                     // column 0 above a limit
    grid[1][1] = 60, grid[4][1] = 40, grid[0][1] = -10;                     // red range centred at 350
    grid[2][4] = -80, grid[3][4] = 50;                                      // cyan
    grid[0][6] = 25, grid[1][6] = 100, grid[2][6] = -100, grid[3][6] = 30;  // magenta shifted
    // Each text and the numbers in its reference call state the same setting twice and must be
    // changed together. Sepia is the exception in form: its reference takes the share of the
    // original that is kept, so Sepia=070 becomes 255 * 30 / 100 = 76.
    const ColourFilterCase references[] = {
        {"duo", Maker<CDuoColorFilter>(),
         "Intensity=070, ColorRed=200, ColorGreen=050, ColorBlue=010, Red2=240, Green2=230, Blue2=120",
         [&](RowPicture& p) { EachPixel(p, [&](unsigned char* px) { colourref::Duo(px, duo1, duo2, 70); }); }},
        {"hsb", Maker<CHSBFilter>(),
         "Hue=030, Sat=020, Bright=000,HueR=090, SatR=-40, BrightR=010,HueY=000, SatY=000, BrightY=000,HueG=-60, "
         "SatG=050, BrightG=-20,HueC=000, SatC=000, BrightC=000,HueB=010, SatB=100, BrightB=000,HueM=000, SatM=000, "
         "BrightM=030",
         [&](RowPicture& p) { EachPixel(p, [&](unsigned char* px) { colourref::Hsb(px, hsb); }); }},
        {"tuning", Maker<CColorTuningFilter>(), "SatR=-100,SatY=040,SatG=000,SatC=080,SatB=-30,SatM=020",
         [&](RowPicture& p) { EachPixel(p, [&](unsigned char* px) { colourref::Tuning(px, tuning); }); }},
        {"gamma", Maker<CGammaFilter>(),
         "S10=020,S20=030,S50=-20,S11=-10,S21=060,S51=040,S34=-80,S44=050,S16=025,S26=100,S36=-100,S46=030",
         [&](RowPicture& p) { GammaReference(p, grid); }},
        {"rgb", Maker<CRGBColorFilter>(), "Red=-50, Green=020, Blue=100",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::RgbColor(px, -50, 20, 100); }); }},
        {"exposure", Maker<CExposureFilter>(), "Red=040, Green=-60, Blue=-30",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::Exposure(px, 40, -60, -30); }); }},
        {"exposure m0", Maker<CExposureFilter>(), "Red=-70, Green=001, Blue=090",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::Exposure(px, -70, 1, 90); }); }},
        {"exposure2", Maker<CExposure2Filter>(), "Red=100, Green=-60, Blue=030",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::Exposure2(px, 100, -60, 30); }); }},
        {"blackwhite", Maker<CBlackWhitenessFilter>(), "BlackWhiteNess=065",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::BlackWhite(px, 65); }); }},
        {"invert", Maker<CInvertFilter>(), "Inversity=080",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::Invert(px, 80); }); }},
        {"sepia", Maker<CSepiaFilter>(), "Sepia=070",
         [](RowPicture& p) { EachPixel(p, [](unsigned char* px) { colourref::Sepia(px, 76); }); }},
    };
    RowPicture in(97, 61);
    in.Randomize(21, true);
    // A few greys and pure colours among the random pixels.
    for (int x = 0; x < 97; x += 7)
        in.Pixel(x, 3)[0] = in.Pixel(x, 3)[1] = in.Pixel(x, 3)[2] = static_cast<unsigned char>(x * 2);
    // Blue and green 0 with red 255 is pure red: full saturation exactly on hue 0, where the range
    // weights wrap round the circle.
    for (int x = 0; x < 90; x += 9) in.Pixel(x, 5)[0] = 0, in.Pixel(x, 5)[1] = 0, in.Pixel(x, 5)[2] = 255;
    for (const ColourFilterCase& reference : references) {
        RowPicture expected(97, 61);
        expected.pixels = in.pixels;
        reference.expect(expected);
        // The same expected bytes must come out with one thread and with four, so a result that
        // depends on how the rows are split into bands fails here.
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            BandSourcePicture source(in);
            FilterPtr<CVeviVevade> filter(reference.make());
            static_cast<IAnimFilter*>(filter.get())->AddRef();
            filtertest::LinkAndAccept(*filter, source);
            Accept(*filter, reference.text);
            RowPicture out(97, 61);
            ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK) << reference.name;
            EXPECT_EQ(out.pixels, expected.pixels) << reference.name << ", threads " << threads;
            EXPECT_EQ(out.mask, in.mask) << reference.name;
            // Guards against an empty pass: a setting that changes nothing would otherwise agree
            // with a reference that changes nothing.
            EXPECT_NE(out.pixels, in.pixels) << reference.name;
            // A rectangle inside larger rows: only it changes.
            RowPicture part(97, 61, 3, 7);
            // Asks for 30 by 25 pixels at (20, 10), which covers x 20 to 49 and y 10 to 34. The
            // values must equal those of the full pull at the same places, so a pixel's result may
            // not depend on the rectangle it was asked for in.
            ASSERT_EQ(filter->Blit(20, 10, 20, 10, 30, 25, part.Rows(), part.MaskRows()), S_OK);
            for (int y = 0; y < 61; ++y) {
                for (int x = 0; x < 50; ++x) {
                    const bool inside = x >= 20 && y >= 10 && y < 35;
                    const unsigned char* got = part.Pixel(x, y);
                    const unsigned char* want = inside ? expected.Pixel(x, y) : nullptr;
                    for (int c = 0; c < 3 && inside; ++c)
                        ASSERT_EQ(got[c], want[c]) << reference.name << " " << x << "," << y;
                }
            }
            filter->SetSource(nullptr);
        }
        // The thread count is set for all filters, not for one object, so it is put back before
        // the next case and the tests that follow.
        filter_testing::SetRowBandThreads(0);
    }
}

// ---- Adoption and duotone ----

// The adoption from its definition over a whole picture.
void AdoptReference(RowPicture& picture, const int target[3], int intensity) {
    const colourref::Hsl t = colourref::ToHsl(target[0], target[1], target[2]);
    double mean = 0, maximum = 0, minimum = 1;
    long weight = 0;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const unsigned char* p = &picture.pixels[3 * i];
        const double L = colourref::ToHsl(p[2], p[1], p[0]).l;
        // The mask weighs the mean in reverse: 0 counts fully and 255 not at all. The maximum and
        // minimum below ignore the weight, so pixels that are masked out still limit the range.
        const int w = 255 - picture.mask[i];
        mean += w * L, weight += w;
        maximum = std::max(maximum, L), minimum = std::min(minimum, L);
    }
    if (weight != 0) mean /= weight;
    // Begins with a plain shift of the mean onto the target's lightness. If that pushes an end of
    // the range out of 0..1, the gain is lowered so that this end lands on the limit while the
    // mean still meets the target. The divisors cannot be zero: the first branch is entered only
    // if maximum - mean exceeds 1 - t.l, the second only if mean - minimum exceeds t.l.
    double offset = t.l - mean, gain = 1;
    if (maximum + offset > 1) {
        gain = (1 - t.l) / (maximum - mean), offset = 1 - gain * maximum;
    } else if (minimum + offset < 0) {
        gain = t.l / (mean - minimum), offset = -gain * minimum;
    }
    const double k = intensity / 100.0;
    EachPixel(picture, [&](unsigned char* p) {
        const double L = std::clamp(colourref::ToHsl(p[2], p[1], p[0]).l * gain + offset, 0.0, 1.0);
        unsigned char rgb[3];
        // The argument order is hue, lightness, saturation. The result goes to a separate buffer
        // because the blend below still needs the old bytes of the pixel.
        colourref::FromHsl(t.h, L, t.s, rgb[0], rgb[1], rgb[2]);
        for (int c = 0; c < 3; ++c) {
            if (intensity != 100) rgb[c] = colourref::Limit(std::trunc(rgb[c] * k + p[2 - c] * (1 - k)));
        }
        p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
    });
}

TEST(AdoptColorFilter, MeasuresTheWholePictureOnceAndServesTiles) {
    RowPicture in(53, 37);
    in.Randomize(4, true);
    BandSourcePicture source(in);
    auto filter = MakeFilter<CAdoptColorFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "Intensity=060, ColorRed=030, ColorGreen=140, ColorBlue=200");
    RowPicture expected(53, 37);
    expected.pixels = in.pixels;
    expected.mask = in.mask;
    const int target[3] = {30, 140, 200};
    AdoptReference(expected, target, 60);

    // Tiles pulled one by one give the whole picture's result; the source is
    // pulled once.
    RowPicture out(53, 37);
    // Counted after linking, so only pulls made by the tiles are measured. The loops ask for 16
    // tiles, those at the right and bottom edges cut to 5 columns and 7 rows, and the count may
    // rise by one in total.
    const int calls = source.blitCalls;
    for (int y = 0; y < 37; y += 10)
        for (int x = 0; x < 53; x += 16)
            ASSERT_EQ(filter->Blit(x, y, x, y, std::min(16, 53 - x), std::min(10, 37 - y), out.Rows(), out.MaskRows()),
                      S_OK);
    EXPECT_EQ(source.blitCalls, calls + 1);
    EXPECT_EQ(out.pixels, expected.pixels);
    EXPECT_EQ(out.mask, in.mask);
    EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged());

    // A pull reaching past the picture is clipped to it.
    RowPicture wide(60, 40, 5, 5);
    // The first pair of numbers is the place in the rows, the second the place in the picture.
    // Starting at (40, 30), only 13 columns and 7 rows of the 53 by 37 picture are left. Column 12
    // is therefore the last one written, and column 13 and mask row 7 keep their fill of 5.
    ASSERT_EQ(filter->Blit(0, 0, 40, 30, 20, 10, wide.Rows(), wide.MaskRows()), S_OK);
    EXPECT_EQ(wide.Pixel(12, 6)[0], expected.Pixel(52, 36)[0]);
    EXPECT_EQ(wide.Pixel(13, 6)[0], 5);
    EXPECT_EQ(wide.Mask(0, 7), 5);

    // A new parameter measures again.
    Accept(*filter, "Intensity=000");
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(source.blitCalls, calls + 2);
    EXPECT_EQ(out.pixels, in.pixels);  // intensity 0: a copy of picture and mask
    EXPECT_EQ(out.mask, in.mask);
}

TEST(AdoptColorFilter, LightnessMapping) {
    // One grey level, mask below 255: a pure shift onto the target.
    EXPECT_EQ(
        Apply<CAdoptColorFilter>("Intensity=100, ColorRed=200, ColorGreen=050, ColorBlue=010", Greys({90, 90}), 200),
        (std::vector<Rgb>{{200, 49, 9}, {200, 49, 9}}));

    // Greys 25, 230, 127, 128: mean lightness 0.5.
    auto filter = MakeFilter<CAdoptColorFilter>();
    RowPicture in(4, 1);
    // The sum is 510, so the mean is 127.5 of 255, exactly half, while the ends lie at about 0.10
    // and 0.90. This leaves room to overrun either limit with a moderate target.
    const int levels[4] = {25, 230, 127, 128};
    for (int x = 0; x < 4; ++x)
        in.Pixel(x, 0)[0] = in.Pixel(x, 0)[1] = in.Pixel(x, 0)[2] = static_cast<unsigned char>(levels[x]);
    BandSourcePicture source(in);
    filtertest::LinkAndAccept(*filter, source);
    RowPicture out(4, 1);
    // Onto lightness 0.8: the brightest (0.9) would pass 1, so the range is
    // compressed onto white.
    Accept(*filter, "Intensity=100, ColorRed=204, ColorGreen=204, ColorBlue=204");
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    // In numbers: the shift would be 0.3 and take 0.902 to 1.202, so the gain becomes 0.2 / 0.402,
    // about 0.498. The next check shows that the brightest level then lands exactly on 1.
    EXPECT_NEAR(filter->Gain(), (1 - 204 / 255.0) / (230 / 255.0 - 0.5), 1e-12);
    EXPECT_NEAR(filter->Gain() * 230 / 255.0 + filter->Offset(), 1.0, 1e-12);
    EXPECT_EQ(out.Pixel(1, 0)[2], 255);
    // Onto lightness 0.2: the darkest would go below 0, so the range is
    // stretched onto black.
    Accept(*filter, "ColorRed=051, ColorGreen=051, ColorBlue=051");
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_NEAR(filter->Gain(), 51 / 255.0 / (0.5 - 25 / 255.0), 1e-12);
    EXPECT_NEAR(filter->Gain() * 25 / 255.0 + filter->Offset(), 0.0, 1e-12);
    EXPECT_EQ(out.Pixel(0, 0)[2], 0);

    // Absent pixels (mask 255) count for the range, not for the mean: with
    // 25 and 230 absent and 25 made black, the mean is that of 127 and 128
    // and a target of 128 is a plain shift, though black is in the range.
    in.Mask(0, 0) = 255, in.Mask(1, 0) = 255;
    in.Pixel(0, 0)[0] = in.Pixel(0, 0)[1] = in.Pixel(0, 0)[2] = 0;
    Accept(*filter, "ColorRed=128, ColorGreen=128, ColorBlue=128");
    // The shift is half a level, from 127.5 to 128. Black stays above 0 and the masked 230 below
    // 1, so no gain is needed. Had the masked pixels counted in the mean, the shift would be
    // different.
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(filter->Gain(), 1.0);  // mean of 127 and 128 onto 128: a shift
    EXPECT_EQ(out.Pixel(3, 0)[0], 128);
    // The source is declared after the filter and so is destroyed first; unlinking here keeps the
    // filter from outliving a source it is still linked to.
    filter->SetSource(nullptr);
}

TEST(AdoptColorFilter, TransformColorBlendsWithTheCurrentSet) {
    auto filter = MakeFilter<CAdoptColorFilter>();
    ASSERT_EQ(filter->SetParameters("Intensity=050, ColorRed=255, ColorGreen=000, ColorBlue=000", 1), S_OK);
    // A single colour has no picture to measure, so it is blended straight with the target: (255 +
    // 100) / 2 = 177.5, cut to 177, and (0 + 100) / 2 = 50. The lightness mapping plays no part.
    EXPECT_EQ(Transform(*filter, {100, 100, 100}), (Rgb{177, 50, 50}));  // before any acceptance
}

TEST(AdoptColorFilter, StopFailureAndNoSize) {
    RowPicture in(9, 7);
    in.Randomize(3, true);
    BandSourcePicture source(in);
    auto filter = MakeFilter<CAdoptColorFilter>();
    RowPicture out(9, 7, 11, 11);
    // No size announced: the rows stay.
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(out.pixels, std::vector<unsigned char>(out.pixels.size(), 11));

    filtertest::LinkAndAccept(*filter, source);
    // A failed or stopped measurement must not count as done. The input flag has to stay set, or
    // the next pull would serve tiles from a measurement that never finished.
    source.blitResult = E_FAIL;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->InputChanged());
    source.blitResult = S_OK;
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->InputChanged());
    filter->StopBlit(false);
    const int calls = source.blitCalls;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(source.blitCalls, calls + 1);  // measured again after the stop
    EXPECT_FALSE(filter->InputChanged() || filter->OutputChanged());
    filter->SetSource(nullptr);
}

TEST(DuoColorFilter, TonesFromTheFirstToTheSecondColour) {
    const char* text = "Intensity=100, ColorRed=200, ColorGreen=050, ColorBlue=010, Red2=010, Green2=050, Blue2=200";
    // Lightness picks the place between the two colours: black takes the first, white the second.
    // The 49 and 9 in place of 50 and 10 come from cutting the fraction after the conversion back
    // from HSL, and they are part of the expected bytes.
    EXPECT_EQ(Apply<CDuoColorFilter>(text, {{0, 0, 0}, {255, 255, 255}}),
              (std::vector<Rgb>{{200, 49, 9}, {9, 49, 200}}));
    const std::vector<Rgb> colours = {{200, 100, 50}, {0, 0, 0}, {13, 250, 128}};
    EXPECT_EQ(Apply<CDuoColorFilter>("Intensity=000", colours), colours);
    // Black to white: every pixel grey at its own lightness (or one below).
    const auto grey = Apply<CDuoColorFilter>("Intensity=100", {{200, 100, 50}, {90, 90, 90}, {255, 0, 0}});
    EXPECT_EQ(grey, (std::vector<Rgb>{{124, 124, 124}, {89, 89, 89}, {127, 127, 127}}));

    auto filter = MakeFilter<CDuoColorFilter>();
    Accept(*filter, text);
    EXPECT_EQ(Transform(*filter, {0, 0, 0}), (Rgb{200, 49, 9}));
    filter->SetParameters("Intensity=000", 1);
    EXPECT_EQ(Transform(*filter, {0, 0, 0}), (Rgb{200, 49, 9}));  // the accepted set maps colours
}

// ---- Hue, saturation, brightness; colour tuning ----

TEST(HsbFilter, RangeWeights) {
    // Range r is centred at 60 * r degrees. The weight is 100 up to 15 degrees from the centre and
    // falls evenly to 0 at 45. Hue 16 is 16 degrees from red, 100 * 29 / 30 = 96, and 44 degrees
    // from yellow, 100 * 1 / 30 = 3. Both are cut to whole numbers, so neighbouring weights need
    // not add up to 100.
    struct Case {
        int range, hue, weight;
    } cases[] = {{0, 16, 96},   {1, 16, 3},    {0, 30, 50},  {1, 30, 50}, {0, 0, 100},
                 {0, 350, 100}, {0, 345, 100}, {0, 330, 50}, {0, 315, 0}, {0, 45, 0},
                 {0, 120, 0},   {5, 300, 100}, {4, 200, 16}, {2, 164, 3}, {3, 180, 100}};
    for (const Case& c : cases) EXPECT_EQ(HueRangeWeight(c.range, c.hue), c.weight) << c.range << " " << c.hue;
    for (int range = 0; range < 6; ++range)
        for (int h = 0; h < 360; ++h) ASSERT_EQ(HueRangeWeight(range, h), colourref::RangeWeight(range, h)) << h;
}

TEST(HsbFilter, Values) {
    const auto zero = "Hue=000, Sat=000, Bright=000";
    EXPECT_EQ(Apply<CHSBFilter>(zero, {{200, 100, 50}, {255, 0, 0}, {77, 77, 77}, {0, 0, 0}, {255, 255, 255}}),
              (std::vector<Rgb>{{200, 99, 49}, {255, 0, 0}, {77, 77, 77}, {0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(Apply<CHSBFilter>("Hue=120", {{255, 0, 0}}), (std::vector<Rgb>{{0, 255, 0}}));
    EXPECT_EQ(Apply<CHSBFilter>("Sat=-100", {{200, 100, 50}, {255, 0, 0}}),
              (std::vector<Rgb>{{125, 125, 125}, {127, 127, 127}}));
    EXPECT_EQ(Apply<CHSBFilter>("Bright=100", {{200, 100, 50}, {77, 77, 77}, {0, 0, 0}}),
              (std::vector<Rgb>{{255, 255, 255}, {255, 255, 255}, {255, 255, 255}}));

    auto filter = MakeFilter<CHSBFilter>();
    Accept(*filter, "Hue=180, HueR=090");
    // Global and range shifts add up: 180 + 90 = 270 at red, kept as the same turn the other way,
    // -90. At 60 degrees the red range has no weight, and 180 stays positive.
    EXPECT_EQ(filter->Table()[0].hueShift, -90);
    EXPECT_EQ(filter->Table()[60].hueShift, 180);
    Accept(*filter, "Hue=000, HueR=000, HueY=060");
    EXPECT_EQ(filter->Table()[60].hueShift, 60);
    EXPECT_EQ(filter->Table()[30].hueShift, 30);
    EXPECT_EQ(filter->Table()[120].hueShift, 0);
    EXPECT_EQ(Transform(*filter, {255, 255, 0}), (Rgb{0, 255, 0}));  // yellow (60) to green (120)

    // The global keys are found only before the range keys that begin alike.
    auto scanned = MakeFilter<CHSBFilter>();
    ASSERT_EQ(scanned->SetParameters("HueR=10, Hue=20", 1), S_OK);
    EXPECT_EQ(Text(*scanned, false).substr(0, 48), "Hue=000, Sat=000, Bright=000,HueR=010, SatR=000,");
}

TEST(ColorTuningFilter, Values) {
    EXPECT_EQ(Apply<CColorTuningFilter>("SatR=000", {{200, 100, 50}, {77, 77, 77}}),
              (std::vector<Rgb>{{200, 99, 49}, {77, 77, 77}}));
    auto filter = MakeFilter<CColorTuningFilter>();
    Accept(*filter, "SatR=-100");
    // The table holds a saturation factor for each degree. -100 gives 0 at the centre of red, half
    // the range weight at 30 degrees gives 0.5, and 1 at yellow means no change.
    EXPECT_EQ(filter->Table()[0], 0);
    EXPECT_EQ(filter->Table()[30], 0.5);
    EXPECT_EQ(filter->Table()[60], 1);
    EXPECT_EQ(Transform(*filter, {255, 0, 0}), (Rgb{127, 127, 127}));
    EXPECT_EQ(Transform(*filter, {255, 255, 0}), (Rgb{255, 255, 0}));
}

// ---- Colour balance, RGB colour, exposure ----

TEST(GammaFilter, SharedWeightTables) {
    // The gamma reference uses these same two tables, so it cannot notice an error in them; the
    // fixed values here do. The index is the hue distance divided by 32, so 120 is about 15
    // degrees and 239 just under 30, where the weight has reached 0.
    const int hueAt[][2] = {{0, 255}, {120, 246}, {180, 193}, {220, 86}, {238, 5}, {239, 0}};
    for (const auto& c : hueAt) EXPECT_EQ(CGammaFilter::HueWeights()[c[0]], c[1]) << c[0];
    const int satAt[][2] = {{0, 0},    {14, 0},    {20, 5},    {30, 22},  {60, 131},
                            {80, 172}, {128, 224}, {200, 253}, {255, 255}};
    for (const auto& c : satAt) EXPECT_EQ(CGammaFilter::SaturationWeights()[c[0]], c[1]) << c[0];
}

TEST(GammaFilter, Curves) {
    // Grid 0: no tables, nothing changes.
    auto filter = MakeFilter<CGammaFilter>();
    Accept(*filter, "S10=000");
    for (int c = 0; c < 7; ++c) EXPECT_EQ(filter->ColumnTable(c, 0), nullptr);
    const std::vector<Rgb> colours = {{200, 100, 50}, {255, 0, 0}, {128, 128, 128}};
    EXPECT_EQ(Apply<CGammaFilter>("S20=000", colours), colours);

    EXPECT_EQ(Apply<CGammaFilter>("S50=100", Greys({64, 128, 192, 255, 0})), Greys({146, 193, 227, 255, 0}));
    EXPECT_EQ(Apply<CGammaFilter>("S20=033", Greys({128})), (std::vector<Rgb>{{141, 121, 121}}));
    EXPECT_EQ(Apply<CGammaFilter>("Red=033", Greys({128})), (std::vector<Rgb>{{141, 121, 121}}));
    EXPECT_EQ(Apply<CGammaFilter>("Red=033, S20=000", Greys({128})), Greys({128}));  // S20 wins over Red
    EXPECT_EQ(Apply<CGammaFilter>("S50=-33", Greys({128})), Greys({64}));
    // The limit 45 gives a lower end of 45 * 128 / 45 = 128, so levels up to 128 stay. Level 129
    // is 1/127 of the way up the remaining span, and the exponent 0.40 lifts it by 18 to 146.
    EXPECT_EQ(Apply<CGammaFilter>("S10=045, S50=100", Greys({0, 100, 128, 129})), Greys({0, 100, 128, 146}));

    // A colour column leaves greys, black and far hues alone; a saturated
    // pixel at the centre gets 65025 / 65536 of the curve's difference.
    Accept(*filter, "S20=000, S51=100");
    // Kept for two purposes: its entries predict the pixel values below, and its address later
    // shows whether the table was rebuilt.
    const int32_t* diff = filter->ColumnTable(1, 0);
    ASSERT_NE(diff, nullptr);
    const auto red = Apply<CGammaFilter>("S51=100", {{128, 0, 0}, {90, 90, 90}, {0, 0, 0}, {0, 128, 0}});
    EXPECT_EQ(red[0][0], 128 + ((diff[128] * 65025) >> 16));
    EXPECT_EQ((std::vector<Rgb>(red.begin() + 1, red.end())), (std::vector<Rgb>{{90, 90, 90}, {0, 0, 0}, {0, 128, 0}}));
    // S11 = -10 moves the red centre to 350: red then lies 10 degrees off.
    const auto shifted = Apply<CGammaFilter>("S11=-10, S51=100", {{128, 0, 0}});
    EXPECT_LT(shifted[0][0], red[0][0]);
    EXPECT_GT(shifted[0][0], 128);

    // Only columns whose curves changed are rebuilt; inactive ones are freed.
    Accept(*filter, "S51=100, S11=020");
    // The shift moves only the centre and is not part of the curve, so the table must stay at the
    // same address.
    EXPECT_EQ(filter->ColumnTable(1, 0), diff);
    Accept(*filter, "S51=000, S11=000");
    EXPECT_EQ(filter->ColumnTable(1, 0), nullptr);
}

TEST(RgbAndExposureFilters, Values) {
    EXPECT_EQ(Apply<CRGBColorFilter>("Red=100", {{0, 10, 20}, {200, 100, 50}}),
              (std::vector<Rgb>{{255, 10, 20}, {255, 100, 50}}));
    // A setting is a percentage of 255, cut to a whole number and added: -50 gives -127, so 200
    // becomes 73, and -100 takes blue below 0, where it is held.
    EXPECT_EQ(Apply<CRGBColorFilter>("Blue=-100, Red=-50", {{200, 100, 50}}), (std::vector<Rgb>{{73, 100, 0}}));
    auto rgb = MakeFilter<CRGBColorFilter>();
    rgb->SetParameters("Green=050", 1);
    EXPECT_EQ(Transform(*rgb, {1, 2, 3}), (Rgb{1, 129, 3}));  // the current set, before acceptance

    const std::vector<Rgb> colours = {{200, 100, 50}, {255, 0, 0}, {1, 254, 128}};
    EXPECT_EQ(Apply<CExposureFilter>("Red=000, Green=000, Blue=000", colours), colours);
    EXPECT_EQ(Apply<CExposure2Filter>("Red=000, Green=000, Blue=000", colours), colours);
    // Greys must pass unchanged even with strong and unequal settings, which sets this filter
    // apart from the plain RGB shift.
    EXPECT_EQ(Apply<CExposure2Filter>("Red=100, Green=-100, Blue=077", Greys({0, 90, 255})), Greys({0, 90, 255}));
    EXPECT_EQ(Apply<CExposure2Filter>("Red=100", {{247, 15, 15}}), (std::vector<Rgb>{{255, 15, 15}}));
    // Exposure and RGB colour leave colours to TransformColor as their kind says.
    auto exposure = MakeFilter<CExposureFilter>();
    Accept(*exposure, "Red=050");
    EXPECT_EQ(Transform(*exposure, {1, 2, 3}), (Rgb{1, 2, 3}));
}

TEST(ExposureFilters, InfoObjectsReportThemselvesInactive) {
    auto exposure = MakeFilter<CExposure2Filter>();
    IAnimFilterParameter* info = nullptr;
    ASSERT_EQ(exposure->CreateInfoObject(IID_IAnimFilterParameter, reinterpret_cast<void**>(&info)), S_OK);
    char text[32] = {};
    info->GetNamedValue("IsActive", text, sizeof text);
    EXPECT_STREQ(text, "0");
    info->GetParameters(text, sizeof text);
    EXPECT_STREQ(text, "icons_filter1");
    info->Release();
    auto sepia = MakeFilter<CSepiaFilter>();
    ASSERT_EQ(sepia->CreateInfoObject(IID_IAnimFilterParameter, reinterpret_cast<void**>(&info)), S_OK);
    info->GetNamedValue("IsActive", text, sizeof text);
    EXPECT_STREQ(text, "1");
    info->Release();
}

// ---- One-value filters ----

TEST(OneValueFilters, Values) {
    // The pure colours show each channel's share of the grey. They add up to 56 + 180 + 18 = 254,
    // yet white must give 255, so the fraction may be cut only after the three shares are summed.
    EXPECT_EQ(
        Apply<CBlackWhitenessFilter>("BlackWhiteNess=100", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}),
        Greys({56, 180, 18, 255}));
    const std::vector<Rgb> colours = {{200, 100, 50}, {0, 128, 255}};
    EXPECT_EQ(Apply<CBlackWhitenessFilter>("BlackWhiteNess=000", colours), colours);
    // Beyond 100 the results stay within 0..255: white stays white.
    EXPECT_EQ(Apply<CBlackWhitenessFilter>("BlackWhiteNess=150", {{255, 255, 255}, {255, 0, 0}}),
              (std::vector<Rgb>{{255, 255, 255}, {0, 84, 84}}));

    EXPECT_EQ(Apply<CInvertFilter>("Inversity=100", {{255, 128, 0}}), (std::vector<Rgb>{{0, 127, 255}}));
    EXPECT_EQ(Apply<CInvertFilter>("Inversity=050", colours), Greys({127, 127}));
    EXPECT_EQ(Apply<CInvertFilter>("Inversity=000", colours), colours);
    // Beyond 100 the change is extrapolated and then held to 0..255: 100 moves twice the way to
    // 155 and reaches 210, while 255 and 0 overshoot to the opposite ends.
    EXPECT_EQ(Apply<CInvertFilter>("Inversity=200", {{255, 0, 100}}), (std::vector<Rgb>{{0, 255, 210}}));

    // Full sepia shifts a grey by +49, -13 and -55 for red, green and blue: 128 becomes 177, 115,
    // 73. White's red and black's green and blue are held at the limits.
    EXPECT_EQ(Apply<CSepiaFilter>("Sepia=100", {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}),
              (std::vector<Rgb>{{255, 242, 200}, {49, 0, 0}, {177, 115, 73}}));
    EXPECT_EQ(Apply<CSepiaFilter>("Sepia=000", colours), colours);

    auto invert = MakeFilter<CInvertFilter>();
    Accept(*invert, "Inversity=100");
    invert->SetParameters("Inversity=000", 1);
    EXPECT_EQ(Transform(*invert, {255, 128, 0}), (Rgb{0, 127, 255}));  // the accepted value
}

TEST(OneValueFilters, SepiaReader) {
    auto sepia = MakeFilter<CSepiaFilter>();
    struct Case {
        const char* text;
        // The share of the original colour kept, out of 255: 255 * (100 - value) / 100, cut to a
        // whole number. 7 gives 237 and 100 gives 0.
        int keep;
        const char* written;
    } cases[] = {
        {"Sepia=050", 127, "Sepia=050"},  {"Sepia=100", 0, "Sepia=100"},
        {"x, Sepia=7", 237, "Sepia=007"}, {"Sepia=300", 142, "Sepia=044"},      // its low 8 bits: 44
        {"Sepia=050", 127, "Sepia=050"},  {"Brightness=10", 255, "Sepia=000"},  // no "Sepia=": no sepia
        {"Sepia:080", 255, "Sepia=000"},                                        // the reader wants "Sepia="
    };
    for (const Case& c : cases) {
        // All rows use one filter, so their order matters. The second "Sepia=050" stands before
        // the text without the key, which shows that a missing key resets the value to no sepia
        // instead of leaving the last one.
        ASSERT_EQ(sepia->SetParameters(c.text, 1), S_OK) << c.text;
        EXPECT_EQ(sepia->CurrentValue(), c.keep) << c.text;
        EXPECT_EQ(Text(*sepia, false), c.written) << c.text;
    }
    // The percentage is stored only as the kept share, so writing it has to undo the cut fraction.
    // Every value from 0 to 100 must come back as it was given.
    for (int v = 0; v <= 100; ++v) {
        const std::string text = "Sepia=" + std::to_string(v);
        sepia->SetParameters(text.c_str(), 1);
        char expected[16];
        std::snprintf(expected, sizeof expected, "Sepia=%.3d", v);
        ASSERT_EQ(Text(*sepia, false), expected);
    }
}

// ---- What all of them share ----

struct Shared {
    const char* name;
    std::function<CVeviVevade*()> make;
    // The largest buffer size that is still refused: at this size the text comes back empty, one
    // byte more and it is written in full.
    int minimum;
    const char* text;     // a text that changes the current set
    const char* written;  // the current set written after it
};

// The written text also pins the defaults and how each member is stored. The colour members hold
// one byte, so 300 becomes 300 - 256 = 44 and -2 becomes 254, while the signed settings keep -100.
const Shared kShared[] = {
    {"AdoptColor", Maker<CAdoptColorFilter>(), 200, "ColorGreen=300",
     "Intensity=100, ColorRed=000, ColorGreen=044, ColorBlue=000"},
    {"DuoColor", Maker<CDuoColorFilter>(), 200, "Blue2=-2",
     "Intensity=100, ColorRed=000, ColorGreen=000, ColorBlue=000, Red2=255, Green2=255, Blue2=254"},
    {"HSB", Maker<CHSBFilter>(), 245, "BrightM=-100",
     "Hue=000, Sat=000, Bright=000,HueR=000, SatR=000, BrightR=000,HueY=000, SatY=000, BrightY=000,HueG=000, "
     "SatG=000, BrightG=000,HueC=000, SatC=000, BrightC=000,HueB=000, SatB=000, BrightB=000,HueM=000, SatM=000, "
     "BrightM=-100"},
    {"ColorTuning", Maker<CColorTuningFilter>(), 100, "SatB=-100",
     "SatR=000,SatY=000,SatG=000,SatC=000,SatB=-100,SatM=000"},
    {"Gamma", Maker<CGammaFilter>(), 500, "S56=-100",
     "S10=000,S20=000,S30=000,S40=000,S50=000,S11=000,S21=000,S31=000,S41=000,S51=000,S12=000,S22=000,S32=000,"
     "S42=000,S52=000,S13=000,S23=000,S33=000,S43=000,S53=000,S14=000,S24=000,S34=000,S44=000,S54=000,S15=000,"
     "S25=000,S35=000,S45=000,S55=000,S16=000,S26=000,S36=000,S46=000,S56=-100"},
    {"RGBColor", Maker<CRGBColorFilter>(), 30, "Blue=-100", "Red=000, Green=000, Blue=-100"},
    {"Exposure", Maker<CExposureFilter>(), 30, "Blue=-100", "Red=000, Green=000, Blue=-100"},
    {"Exposure2", Maker<CExposure2Filter>(), 30, "Blue=-100", "Red=000, Green=000, Blue=-100"},
    {"BlackWhiteness", Maker<CBlackWhitenessFilter>(), 30, "BlackWhiteNess=-100", "BlackWhiteNess=-100"},
    {"Invert", Maker<CInvertFilter>(), 30, "Inversity=-100", "Inversity=-100"},
    {"Sepia", Maker<CSepiaFilter>(), 30, "Sepia=100", "Sepia=100"},
};

TEST(ColourFilters, ParameterTextAndChangeTest) {
    for (const Shared& s : kShared) {
        FilterPtr<CVeviVevade> filter(s.make());
        static_cast<IAnimFilter*>(filter.get())->AddRef();
        char name[64] = {};
        filter->GetName(name, sizeof name);
        EXPECT_EQ(std::string(name), std::string("QVFilter.") + s.name + ".1");
        EXPECT_TRUE(filter->IsParamChanged()) << s.name;  // a fresh filter
        Accept(*filter, "");
        EXPECT_FALSE(filter->IsParamChanged()) << s.name;
        ASSERT_EQ(filter->SetParameters(s.text, 0), S_OK) << s.name;
        EXPECT_TRUE(filter->IsParamChanged()) << s.name;
        EXPECT_EQ(Text(*filter, false), s.written) << s.name;
        // The text has changed the current set only; the one asked for with true must still differ
        // from it until the next acceptance.
        EXPECT_NE(Text(*filter, true), s.written) << s.name;
        EXPECT_EQ(Text(*filter, false, s.minimum), "") << s.name;
        EXPECT_EQ(Text(*filter, false, s.minimum + 1), s.written) << s.name;
        EXPECT_EQ(Text(*filter, true, s.minimum), "") << s.name;
        // A number beyond 32 bits reads as none: the scanners leave the
        // member, the sepia reader (0 without a number) gives 0.
        const std::string key = std::string(s.text).substr(0, std::string(s.text).find('=') + 1);
        EXPECT_EQ(filter->SetParameters((key + "99999999999").c_str(), 0), S_OK) << s.name;
        EXPECT_EQ(Text(*filter, false), std::string(s.name) == "Sepia" ? "Sepia=000" : s.written) << s.name;
        EXPECT_EQ(filter->SetParameters(nullptr, 0), E_POINTER) << s.name;
    }
}

TEST(ColourFilters, StopAndSourceFailure) {
    RowPicture in(8, 6);
    in.Randomize(5, true);
    for (const Shared& s : kShared) {
        if (std::string(s.name) == "AdoptColor") continue;  // its own test
        BandSourcePicture source(in);
        FilterPtr<CVeviVevade> filter(s.make());
        static_cast<IAnimFilter*>(filter.get())->AddRef();
        filtertest::LinkAndAccept(*filter, source);
        Accept(*filter, s.text);
        RowPicture out(8, 6);

        // The source fails: S_FALSE, the flags kept, nothing mapped.
        source.blitResult = E_FAIL;
        // The pixel check below relies on the source having filled the rows before it reports
        // failure: they hold the source's bytes, which shows that the filter did not go on to map
        // them. The flag stays set so that the next pull does the work again.
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << s.name;
        EXPECT_TRUE(filter->OutputChanged()) << s.name;
        EXPECT_EQ(out.pixels, in.pixels) << s.name;
        source.blitResult = S_OK;

        // Stopped before the first row: S_FALSE, nothing mapped.
        filter->StopBlit(true);
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << s.name;
        EXPECT_EQ(out.pixels, in.pixels) << s.name;
        EXPECT_TRUE(filter->OutputChanged()) << s.name;
        filter->StopBlit(false);

        EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK) << s.name;
        EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged()) << s.name;
        EXPECT_EQ(out.mask, in.mask) << s.name;
        // Pixels only and mask only.
        RowPicture pixels(8, 6);
        // Either set of rows may be left out. Pixels pulled without a mask must equal those of the
        // full pull.
        EXPECT_EQ(filter->Blit(0, 0, 0, 0, 8, 6, pixels.Rows(), nullptr), S_OK) << s.name;
        EXPECT_EQ(pixels.pixels, out.pixels) << s.name;
        EXPECT_EQ(filter->Blit(0, 0, 0, 0, 8, 6, nullptr, pixels.MaskRows()), S_OK) << s.name;
        filter->SetSource(nullptr);
    }
}

}  // namespace
