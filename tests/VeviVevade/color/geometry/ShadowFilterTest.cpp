// The shadow filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VeviVevade/color/geometry/ShadowFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using tonetest::Accept;
using tonetest::Text;

// Checks the shadow filter: how its text becomes accepted values, margins and blur passes, and
// whether its pixels match a slow, plain calculation. ShadowLine links a picture to a filter and
// accepts a text, after which tests read the derived values or pull the output. The reference
// works on Planes with integer cells: it places the picture, applies light, growth, blur and
// density to masks, then merges the layers. It takes accepted parameters and margins from the
// filter, so those are checked against fixed numbers elsewhere. Masks are 0 for opaque and 255 for
// transparent, and rows count upwards from the bottom.
struct ShadowLine {
    RowPicture in;
    // Built from the picture above, so the picture has to be declared first.
    BandSourcePicture source{in};
    filtertest::FilterPtr<CShadowFilter> filter = filtertest::MakeFilter<CShadowFilter>();

    // A seed of 0 leaves the picture as constructed, without random content. The filter is linked
    // and accepted with its defaults first; a text, if given, goes through a second acceptance.
    ShadowLine(int w, int h, const char* text, unsigned seed = 0) : in(w, h) {
        if (seed != 0) in.Randomize(seed, true);
        filtertest::LinkAndAccept(*filter, source);
        if (text != nullptr) Accept(*filter, text);
    }
    // Cuts the link while source and picture still exist.
    ~ShadowLine() { filter->SetSource(nullptr); }
};

// By default density and light strength are 0. The default blur of 20 and distance of 3 must then
// add no margin, and the bytes come through as they are.
TEST(ShadowFilter, DefaultsPassThePictureUnchanged) {
    ShadowLine line(31, 17, nullptr, 3);
    EXPECT_EQ(line.filter->OutputGeometry().width, 31);
    EXPECT_EQ(line.filter->OutputGeometry().height, 17);
    RowPicture out(31, 17);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    EXPECT_EQ(out.pixels, line.in.pixels);
    EXPECT_EQ(out.mask, line.in.mask);
}

// A blur of 20 makes 20 / 5 = 4 passes, each reaching one pixel further. With a shift of 10 to the
// right, the right margin is 10 + 4 = 14, while on the left 4 - 10 is below zero and the margin is
// 0. The same holds for bottom and top.
TEST(ShadowFilter, MarginsMakeRoomForTheShadow) {
    ShadowLine line(100, 80, "ShadowDensity=100, ShadowDistance=10, ShadowBlur=20, Size=0, LightIntensity=0, "
                             "LightDirection=1350");
    line.in.Fill(10, 20, 30);
    const CShadowFilter::Derived& d = line.filter->Values();
    EXPECT_EQ(d.blurPasses, 4);
    EXPECT_EQ(d.blurRest, 0);
    EXPECT_EQ(d.dx, 10);
    EXPECT_EQ(d.dy, -10);
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.right, 14);
    EXPECT_EQ(d.bottom, 14);
    EXPECT_EQ(d.top, 0);
    const FilterGeometry& o = line.filter->OutputGeometry();
    EXPECT_EQ(o.width, 114);
    EXPECT_EQ(o.height, 94);
    // The picture moves up by the bottom margin, and its hotspot with it.
    EXPECT_EQ(o.hotspotY, 14);
    RowPicture out(114, 94);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    // The picture at (0, 14), the black shadow below and right of it from
    // (10, 4), blurred by four pixels.
    EXPECT_EQ(out.Pixel(0, 14)[2], 30);
    EXPECT_EQ(out.Mask(0, 14), 0);
    // Row 8 lies four rows inside the shadow, which starts at row 4, so four passes do not yet
    // bring in anything transparent.
    EXPECT_EQ(out.Mask(60, 8), 0) << "inside the shadow";
    EXPECT_EQ(out.Pixel(60, 8)[2], 0);
    // Column 5 is five columns away from the shadow's edge at 10, one more than the blur reaches.
    EXPECT_EQ(out.Mask(5, 5), 255) << "beyond the blur";
    // Column 10 is the edge itself, where the blur must give a value in between.
    EXPECT_GT(out.Mask(10, 8), 0);
    EXPECT_LT(out.Mask(10, 8), 255);
}

// Directions count in tenths of a degree. The steps are -2, 0 or 2 on each axis, and the shift is
// step times half the distance: a distance of 6 with step 2 gives 6.
TEST(ShadowFilter, DirectionStepsPointAwayFromTheLight) {
    struct Case {
        int direction, sx, sy;
    } cases[] = {{0, -2, 0}, {900, 0, -2}, {1350, 2, -2}, {1800, 2, 0}, {2700, 0, 2}, {3150, -2, 2}, {450, -2, -2}};
    for (const Case& c : cases) {
        const std::string text = "ShadowDensity=50, ShadowDistance=6, LightDirection=" + std::to_string(c.direction);
        ShadowLine line(20, 20, text.c_str());
        EXPECT_EQ(line.filter->Values().stepX, c.sx) << c.direction;
        EXPECT_EQ(line.filter->Values().stepY, c.sy) << c.direction;
        EXPECT_EQ(line.filter->Values().dx, c.sx * 3) << c.direction;
    }
}

TEST(ShadowFilter, ReadsItsKeysAndTheOldSwitches) {
    auto filter = filtertest::MakeFilter<CShadowFilter>();
    EXPECT_EQ(Text(*filter, false),
              "LightDirection=1350, InnerOn=0, LightIntensity=000, ShadowDensity=000, ShadowBlur=020, Size=000, "
              "ShadowDistance=003, ShadowRed=000, ShadowGreen=000, ShadowBlue=000");
    // The text above has 163 characters, yet a limit of 200 already gives an empty result; the
    // room asked for is more than the text's own length.
    EXPECT_EQ(Text(*filter, false, 200), "");
    // The old switches are not symmetrical. ShadowOn=1 replaces the density of 40 by 100, while
    // LightOn=1 leaves the strength of 30 alone; a 0 clears the value in both cases.
    struct Case {
        const char* text;
        int density, intensity;
    } cases[] = {
        {"ShadowOn=1", 100, 30},       {"ShadowOn=0", 0, 30},
        {"LightOn=0", 40, 0},          {"LightOn=1", 40, 30},
        {"ShadowDensity=70", 70, 30},  {"LightIntensity=80, ShadowOn=0", 0, 80},
    };
    for (const Case& c : cases) {
        // Puts both values back before each case, since the cases share one filter.
        ASSERT_EQ(filter->SetParameters("ShadowDensity=40, LightIntensity=30", 1), S_OK);
        ASSERT_EQ(filter->SetParameters(c.text, 1), S_OK);
        EXPECT_EQ(filter->Current().density, c.density) << c.text;
        EXPECT_EQ(filter->Current().intensity, c.intensity) << c.text;
        // The first "On=" in the text must be the one inside InnerOn, five characters after its
        // start.
        EXPECT_EQ(Text(*filter, false).find("On="), Text(*filter, false).find("InnerOn=") + 5) << "never written";
    }
}

// Scaled lengths are cut to whole numbers: at 1.5 a blur of 7 becomes 10, a size of 3 becomes 4
// and a distance of 5 becomes 7. Blur and size end at 255; the distance has a lower limit of 0,
// but 400 passes unchanged.
TEST(ShadowFilter, LengthsAreScaledAndLimitedOnce) {
    struct Case {
        const char* text;
        double scale;
        int blur, size, distance;
    } cases[] = {
        {"ShadowDensity=100, Size=300, ShadowDistance=-4, ShadowBlur=7", 1.0, 7, 255, 0},
        {"ShadowDensity=100, Size=3, ShadowDistance=5, ShadowBlur=7", 1.5, 10, 4, 7},
        {"ShadowDensity=0, Size=-2, ShadowDistance=400", 1.0, 20, 0, 400},
    };
    for (const Case& c : cases) {
        RowPicture in(10, 10);
        BandSourcePicture source(in);
        auto filter = filtertest::MakeFilter<CShadowFilter>();
        // The factor has to be set before the text is accepted, because acceptance is what applies
        // it to the lengths.
        filter->SetScaleFactor(c.scale);
        filtertest::LinkAndAccept(*filter, source);
        Accept(*filter, c.text);
        EXPECT_EQ(filter->Accepted().blur, c.blur) << c.text;
        EXPECT_EQ(filter->Accepted().size, c.size) << c.text;
        EXPECT_EQ(filter->Accepted().distance, c.distance) << c.text;
        // The accepted values may differ from the text, as 255 does from 300. This must not read
        // as a new change, or the limiting would start over.
        EXPECT_FALSE(filter->IsParamChanged()) << c.text;
        filter->SetSource(nullptr);
    }
    // The blur splits into whole passes of five and a rest: 7 is one pass and 2, while 4 is no
    // full pass and 4.
    ShadowLine seven(10, 10, "ShadowBlur=7");
    EXPECT_EQ(seven.filter->Values().blurPasses, 1);
    EXPECT_EQ(seven.filter->Values().blurRest, 2);
    ShadowLine four(10, 10, "ShadowBlur=4");
    EXPECT_EQ(four.filter->Values().blurPasses, 0);
    EXPECT_EQ(four.filter->Values().blurRest, 4);
}

// Values no page gives: the blur is limited like the size, the light's
// strength to -255 .. 255 and the density to 0 .. 100, once; the current set
// keeps what the text said, and the picture is computed in bounded work
// (without the limits a strength of 2e9 ran 2e9 blur passes, and the
// lowest int and a density of 100000 overflowed).
TEST(ShadowFilter, StrengthsNoPageGivesAreLimitedOnce) {
    struct Case {
        const char* text;
        int intensity, density, blur;
    } cases[] = {
        {"LightIntensity=2000000000", 255, 0, 20},
        {"LightIntensity=-2147483648", -255, 0, 20},
        {"LightIntensity=-40", -40, 0, 20},
        {"ShadowDensity=100000, ShadowBlur=0", 0, 100, 0},
        {"ShadowDensity=-5", 0, 0, 20},
        {"ShadowDensity=100, ShadowBlur=2000000000", 0, 100, 255},
        {"ShadowDensity=100, ShadowBlur=-7, LightIntensity=255", 255, 100, 0},
    };
    for (const Case& c : cases) {
        ShadowLine line(9, 7, c.text, 5);
        EXPECT_EQ(line.filter->Accepted().intensity, c.intensity) << c.text;
        EXPECT_EQ(line.filter->Accepted().density, c.density) << c.text;
        EXPECT_EQ(line.filter->Accepted().blur, c.blur) << c.text;
        EXPECT_FALSE(line.filter->IsParamChanged()) << c.text;
        const FilterGeometry& o = line.filter->OutputGeometry();
        // Stops the test before it allocates a picture for margins that got out of hand. The
        // limited blur of 255 makes 51 passes.
        ASSERT_LE(o.width, 200) << c.text;
        RowPicture out(o.width, o.height);
        EXPECT_EQ(filtertest::PullAll(*line.filter, out), S_OK) << c.text;
    }
    ShadowLine strong(9, 7, "LightIntensity=2000000000");
    EXPECT_EQ(strong.filter->Current().intensity, 2000000000);
}

// ---- The plain reference of the whole calculation ----

struct Plane {
    int w, h;
    // Plain ints, so that sums and differences do not wrap at 255 between the steps.
    std::vector<int> pixels, mask;  // pixels 3 per pixel
    // Starts black and fully transparent; whatever Place does not cover stays that way.
    Plane(int width, int height) : w(width), h(height), pixels(3 * width * height, 0), mask(width * height, 255) {}
    int& M(int x, int y) { return mask[y * w + x]; }
    int* P(int x, int y) { return &pixels[3 * (y * w + x)]; }
    void Place(RowPicture& in, int x0, int y0) {
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                for (int k = 0; k < 3; ++k) P(x0 + x, y0 + y)[k] = in.Pixel(x, y)[k];
                M(x0 + x, y0 + y) = in.Mask(x, y);
            }
    }
};

// One pass over rows y0..y1-1, columns x0..x1-1 from the values before it.
template <class F>
void Pass(Plane& p, int x0, int x1, int y0, int y1, F f) {
    // The copy keeps a pass from reading cells it has just written. The reads are not checked
    // against the borders, so a range has to leave out the outermost cells when f looks at
    // neighbours.
    const std::vector<int> before = p.mask;
    auto at = [&](int x, int y) { return before[y * p.w + x]; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p.M(x, y) = f(at, x, y);
}

// Takes the lowest, most opaque mask value around a cell, once for each of k rounds. The area
// starts k cells inside the border and widens by one each round: for k = 2 it leaves out two
// cells, then one.
void Grow(Plane& p, int k) {
    for (int j = 0; j < k; ++j)
        Pass(p, k - j, p.w - k + j, k - j, p.h - k + j, [](auto at, int x, int y) {
            return std::min({at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1), at(x - 1, y + 1), at(x, y + 1),
                             at(x + 1, y + 1), at(x, y), at(x + 1, y)});
        });
}

// Leaves the centre out because the callers give it a weight of its own.
int Sum8(auto at, int x, int y) {
    int s = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) s += at(x + dx, y + dy);
    return s;
}

// A full pass weighs each neighbour 4 and the centre 5, together 37, and 7085 / 2^18 is just above
// 1/37. A uniform 255 therefore stays 255: 37 * 255 * 7085 >> 18.
void BlurShadow(Plane& p, int blur) {
    const int passes = blur / 5, rest = blur % 5;
    for (int j = 0; j < passes; ++j)
        Pass(p, passes - j, p.w - passes + j, passes - j, p.h - passes + j, [](auto at, int x, int y) {
            return ((4 * (Sum8(at, x, y) + at(x, y)) + at(x, y)) * 7085) >> 18;
        });
    // Neighbour and centre weights by rest. Each used row adds up to 185, such as 8 * 8 + 121,
    // which matches 1417 / 2^18; a larger rest moves weight from the centre to the neighbours.
    const int weights[5][2] = {{0, 0}, {4, 153}, {8, 121}, {12, 89}, {16, 57}};
    if (rest > 0)
        Pass(p, 1, p.w - 1, 1, p.h - 1, [&](auto at, int x, int y) {
            return ((weights[rest][0] * Sum8(at, x, y) + weights[rest][1] * at(x, y)) * 1417) >> 18;
        });
}

// Scales the opacity by density and f, both in percent. Density 70 with f = 100 gives 70 * 255 *
// 100 / 10000 = 178, so an opaque 0 becomes 77 and a transparent 255 stays. The divisions cut off,
// so their order is part of the result.
void Density(Plane& p, int density, int f) {
    for (int& m : p.mask) m = 255 - ((density * 255 * f / 10000) * (255 - m) / 255);
}

// Colours transparent cells too; the mask alone decides where the shadow shows.
void FillShadow(Plane& p, const unsigned char bgr[3]) {
    for (int i = 0; i < p.w * p.h; ++i)
        for (int k = 0; k < 3; ++k) p.pixels[3 * i + k] = bgr[k];
}

// src over dest, row by row through the framework's compositing.
void Merge(Plane& dest, Plane& src, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y) {
        std::vector<unsigned char> dp(3 * w), dm(w), sp(3 * w), sm(w);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) dp[3 * x + k] = dest.P(x0 + x, y)[k], sp[3 * x + k] = src.P(x0 + x, y)[k];
            dm[x] = dest.M(x0 + x, y), sm[x] = src.M(x0 + x, y);
        }
        // The compositing takes byte rows, so the ints are packed before it and unpacked after it.
        // The result lands in the dest rows.
        CVeviVevade::MergeMaskedRows(dp.data(), dm.data(), sp.data(), sm.data(), w);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) dest.P(x0 + x, y)[k] = dp[3 * x + k];
            dest.M(x0 + x, y) = dm[x];
        }
    }
}

// Returns the finished picture in the layer that lies lowest: the shadow for an outer one, the
// glow for an inner one with a size, otherwise the picture itself.
Plane ShadowReference(RowPicture& in, const CShadowFilter::Params& p, const CShadowFilter::Derived& d) {
    const int W = in.width + d.left + d.right, H = in.height + d.bottom + d.top;
    Plane two(W, H);
    two.Place(in, d.left, d.bottom);
    if (p.intensity != 0) {
        Plane one(W, H);
        one.Place(in, d.left, d.bottom);
        // 15 smoothing passes up to a strength of 50, one more for each step above: a strength of
        // 60 makes 25. The weights add up to 16, hence the shift by 4.
        for (int n = std::max(p.intensity - 50, 0) + 15; n > 0; --n)
            Pass(one, 1, W - 1, 1, H - 1, [](auto at, int x, int y) {
                return (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1) + 2 * at(x - 1, y) + 4 * at(x, y) +
                        2 * at(x + 1, y) + at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) >>
                       4;
            });
        const int sx = d.stepX > 0 ? 5 : d.stepX < 0 ? -5 : 0, sy = d.stepY > 0 ? 5 : d.stepY < 0 ? -5 : 0;
        const double k = p.intensity / 500.0;
        // The entries cancel out, so an even mask gives 0 and lands on the neutral 128. Just the
        // sign of the step enters, not its length.
        const int K[3][3] = {{sy + sx, sy, sy - sx}, {sx, 0, -sx}, {sx - sy, -sy, -sy - sx}};
        Pass(one, 1, W - 1, 1, H - 1, [&](auto at, int x, int y) {
            int s = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) s += static_cast<int>(k * K[i][j] * 4096) * at(x + j - 1, y + i - 1);
            return std::clamp(s / 4096 + 128, 0, 255);
        });
        for (int y = d.bottom; y < d.bottom + in.height; ++y)
            for (int x = d.left; x < d.left + in.width; ++x)
                for (int c = 0; c < 3; ++c)
                    two.P(x, y)[c] = std::clamp(two.P(x, y)[c] + (p.innerOn ? -1 : 1) * (one.M(x, y) - 128), 0, 255);
    }
    if (p.density == 0) return two;
    const unsigned char colour[3] = {p.blue, p.green, p.red};
    Plane one(W, H);
    one.Place(in, d.left + d.dx, d.bottom + d.dy);
    // An inner shadow does not use the size here but for the glow further down.
    if (!p.innerOn && p.size != 0) Grow(one, p.size);
    if (p.blur != 0) BlurShadow(one, p.blur);
    FillShadow(one, colour);
    if (p.innerOn) {
        // The blurred mask is turned over, so the shadow falls where the shifted picture does not
        // cover. Multiplying the opacities then confines it to the picture: a transparent picture
        // cell gives 255, an opaque one keeps the shadow's value.
        for (int& m : one.mask) m = 255 - m;
        for (int y = d.bottom; y < d.bottom + in.height; ++y)
            for (int x = d.left; x < d.left + in.width; ++x)
                one.M(x, y) = 255 - std::min(255, (255 - two.M(x, y)) * (255 - one.M(x, y)) / 255);
    }
    Density(one, p.density, 100);
    if (!p.innerOn) {
        // The picture goes over its shadow here; for an inner shadow below, the shadow goes over
        // the picture and within its area.
        Merge(one, two, 0, 0, W, H);
        return one;
    }
    Merge(two, one, d.left, d.bottom, in.width, in.height);
    if (p.size == 0) return two;
    Plane glow(W, H);
    // The glow sits directly under the picture, without the shadow's shift.
    glow.Place(in, d.left, d.bottom);
    Grow(glow, p.size);
    if (p.blur != 0) BlurShadow(glow, p.blur);
    FillShadow(glow, colour);
    // The glow is weaker than the shadow: density 60 gives f = 51 and an opacity of 60 * 255 * 51
    // / 10000 = 78.
    Density(glow, p.density, std::clamp(p.density * 85 / 100, 50, 100));
    Merge(glow, two, 0, 0, W, H);
    return glow;
}

// The texts cover an outer shadow with growth, an outer and an inner one with light, an inner one
// with a glow, and light alone.
TEST(ShadowFilter, MatchesThePlainCalculationOnRandomPictures) {
    const char* texts[] = {
        "ShadowDensity=70, ShadowDistance=6, ShadowBlur=7, Size=2, ShadowRed=200, ShadowGreen=10, ShadowBlue=60",
        "ShadowDensity=100, ShadowDistance=4, ShadowBlur=12, LightIntensity=60, LightDirection=300",
        "InnerOn=1, ShadowDensity=90, ShadowDistance=5, ShadowBlur=9, LightIntensity=20, LightDirection=2200",
        "InnerOn=1, ShadowDensity=60, ShadowDistance=3, ShadowBlur=6, Size=3, ShadowRed=255",
        "ShadowDensity=0, LightIntensity=35, LightDirection=1000",
    };
    for (const char* text : texts) {
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            ShadowLine line(43, 31, text, 21);
            const Plane expected = ShadowReference(line.in, line.filter->Accepted(), line.filter->Values());
            ASSERT_EQ(line.filter->OutputGeometry().width, expected.w) << text;
            ASSERT_EQ(line.filter->OutputGeometry().height, expected.h) << text;
            RowPicture out(expected.w, expected.h), part(expected.w, expected.h);
            ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK) << text;
            // Asks for a section as well, which must equal the same area of the whole output.
            // Source (5, 3) goes to (2, 1), so a pixel at (x, y) is found at (x - 3, y - 2).
            ASSERT_EQ(line.filter->Blit(2, 1, 5, 3, expected.w - 9, expected.h - 7, part.Rows(), part.MaskRows()), S_OK);
            for (int y = 0; y < expected.h; ++y)
                for (int x = 0; x < expected.w; ++x) {
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(out.Pixel(x, y)[k], expected.pixels[3 * (y * expected.w + x) + k])
                            << text << " threads " << threads << " at " << x << "," << y;
                    ASSERT_EQ(out.Mask(x, y), expected.mask[y * expected.w + x])
                        << text << " threads " << threads << " at " << x << "," << y;
                    if (x >= 5 && y >= 3 && x < expected.w - 4 && y < expected.h - 4) {
                        ASSERT_TRUE(std::equal(out.Pixel(x, y), out.Pixel(x, y) + 3, part.Pixel(x - 3, y - 2)));
                        ASSERT_EQ(out.Mask(x, y), part.Mask(x - 3, y - 2));
                    }
                }
        }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(ShadowFilter, InnerShadowKeepsItsMarginsTransparent) {
    ShadowLine line(40, 30, "InnerOn=1, ShadowDensity=100, ShadowDistance=6, ShadowBlur=10, Size=0");
    const CShadowFilter::Derived& d = line.filter->Values();
    // Blur 10 makes two passes, and the shift of 6 comes on top. The room is reserved although an
    // inner shadow without a size must leave it transparent.
    EXPECT_EQ(d.right, 2 + 6);
    EXPECT_EQ(d.bottom, 2 + 6);
    RowPicture out(line.filter->OutputGeometry().width, line.filter->OutputGeometry().height);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    EXPECT_EQ(out.Mask(out.width - 1, 0), 255);
    EXPECT_EQ(out.Mask(out.width - 3, out.height / 2), 255);
    ShadowLine glow(40, 30, "InnerOn=1, ShadowDensity=100, ShadowDistance=6, ShadowBlur=10, Size=5");
    // The glow is not shifted, so it needs its size of 5 plus two blur passes on the sides facing
    // away from the shadow too.
    const int m = 5 + 2;
    EXPECT_GE(glow.filter->Values().left, m);
    EXPECT_GE(glow.filter->Values().top, m);
}

TEST(ShadowFilter, FailuresAndStops) {
    tonetest::ExpectFailureAndStop<CShadowFilter>("ShadowDensity=100, ShadowBlur=10, LightIntensity=10");
    auto filter = filtertest::MakeFilter<CShadowFilter>();
    RowPicture out(4, 4);
    // Without a source the pull must answer S_FALSE instead of reporting a complete picture.
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << "no source";
}

}  // namespace
