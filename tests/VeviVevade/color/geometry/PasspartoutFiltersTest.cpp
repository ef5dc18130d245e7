// The mat filters: passe-partout, frosted glass and background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/MaskFilters.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using tonetest::Accept;
using tonetest::Text;

// A filter linked to a picture of w x h with the text accepted.
template <class Filter>
struct PasspartoutLine {
    // The order of the members matters: source is built on in, so in has to come first and be
    // destroyed after it. The filter comes last because it gets linked to source.
    RowPicture in;
    BandSourcePicture source{in};
    filtertest::FilterPtr<Filter> filter = filtertest::MakeFilter<Filter>();

    // The scale is set before the link, so the first acceptance already works with it; a text is
    // accepted afterwards, on the linked filter. A null text leaves the filter with the parameters
    // it was made with.
    PasspartoutLine(int w, int h, const char* text, double scale = 1.0) : in(w, h) {
        filter->SetScaleFactor(scale);
        filtertest::LinkAndAccept(*filter, source);
        if (text != nullptr) Accept(*filter, text);
    }
    // The link is cut while the source still exists, since the members are destroyed after this
    // body has run.
    ~PasspartoutLine() { filter->SetSource(nullptr); }
    int Width() const { return filter->OutputGeometry().width; }
    int Height() const { return filter->OutputGeometry().height; }
};

// ---- Passe-partout ----

TEST(PasspartoutFilter, DefaultsSetThePictureInAOnePixelDarkBlueMat) {
    PasspartoutLine<CPasspartoutFilter> line(100, 80, nullptr);
    line.in.Fill(10, 20, 30);
    ASSERT_EQ(line.Width(), 102);
    ASSERT_EQ(line.Height(), 82);
    EXPECT_EQ(line.filter->PictureOffsetX(), 1);
    EXPECT_EQ(line.filter->PictureOffsetY(), 1);
    EXPECT_EQ(line.filter->Accepted().radius, 5);
    RowPicture out(102, 82);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    // Colours are stored blue, green, red, so this is the default Blue=105 without green or red.
    const unsigned char mat[3] = {105, 0, 0};
    EXPECT_TRUE(std::equal(mat, mat + 3, out.Pixel(50, 0)));
    // A mask counts absence: 0 is an opaque pixel and 255 an absent one. The mat is opaque here
    // because the default transparency is 0.
    EXPECT_EQ(out.Mask(50, 0), 0);
    EXPECT_TRUE(std::equal(mat, mat + 3, out.Pixel(0, 40)));
    const unsigned char picture[3] = {10, 20, 30};
    // The two probes are the picture's first and last pixels: with an offset of 1, picture pixel
    // (99, 79) lands at (100, 80).
    EXPECT_TRUE(std::equal(picture, picture + 3, out.Pixel(1, 1)));
    EXPECT_TRUE(std::equal(picture, picture + 3, out.Pixel(100, 80)));
    EXPECT_EQ(out.Mask(0, 0), 255) << "rounded corner";
    EXPECT_EQ(out.Mask(101, 81), 255);
}

TEST(PasspartoutFilter, TotalSizesCentreThePicture) {
    struct Case {
        // A total is a least size: 100 x 80 grows to 150 x 150 with (150 - 100) / 2 = 25 columns
        // and (150 - 80) / 2 = 35 rows before the picture. A side already longer than 150 keeps
        // its length and gets offset 0, as 200 does.
        int w, h, outW, outH, x, y;
    } cases[] = {{100, 80, 150, 150, 25, 35}, {200, 80, 200, 150, 0, 35}, {160, 160, 160, 160, 0, 0}};
    for (const Case& c : cases) {
        // BordersizeOn=0 makes the totals decide the size; the default border of 1 then has no
        // effect, or the first case would not come out at exactly 150.
        PasspartoutLine<CPasspartoutFilter> line(c.w, c.h, "BordersizeOn=0, TotalHori=150, TotalVerti=150");
        EXPECT_EQ(line.Width(), c.outW) << c.w;
        EXPECT_EQ(line.Height(), c.outH) << c.w;
        EXPECT_EQ(line.filter->PictureOffsetX(), c.x) << c.w;
        EXPECT_EQ(line.filter->PictureOffsetY(), c.y) << c.w;
    }
}

TEST(PasspartoutFilter, LengthsAreScaledAndLimitedWhenAccepted) {
    struct Case {
        // At scale 1 the limits show: 2000 becomes 1000 and -80 becomes -50. At other scales the
        // accepted value is in pixels: 10 at scale 2 is 20.
        const char* text;
        double scale;
        int acceptedHori;
        const char* writtenHori;  // in the current text
        const char* acceptedText;  // in the accepted text, in page units
    } cases[] = {
        {"Borderhori=2000", 1.0, 1000, "Borderhori=2000", "Borderhori=1000"},
        {"Borderhori=-80", 1.0, -50, "Borderhori=-080", "Borderhori=-050"},
        {"Borderhori=10", 2.0, 20, "Borderhori=010", "Borderhori=010"},
        {"Borderhori=-3", 2.5, -8, "Borderhori=-003", "Borderhori=-003"},  // -7.5 rounds away from zero
    };
    for (const Case& c : cases) {
        PasspartoutLine<CPasspartoutFilter> line(40, 30, c.text, c.scale);
        EXPECT_EQ(line.filter->Accepted().borderHori, c.acceptedHori) << c.text;
        // The current text may still hold 2000 while 1000 is accepted. That difference must not
        // count as a pending change, or the filter would never settle.
        EXPECT_FALSE(line.filter->IsParamChanged()) << c.text << ": a limited value is accepted once";
        EXPECT_NE(Text(*line.filter, false).find(c.writtenHori), std::string::npos) << c.text;
        // The accepted text goes back from pixels to page units: 20 / 2 gives 10, and -8 / 2.5 =
        // -3.2 is written as -3, so the rounding to pixels does not drift into the text.
        EXPECT_NE(Text(*line.filter, true).find(c.acceptedText), std::string::npos) << Text(*line.filter, true);
    }
}

TEST(PasspartoutFilter, WritesItsText) {
    auto filter = filtertest::MakeFilter<CPasspartoutFilter>();
    EXPECT_EQ(Text(*filter, false),
              "BordersizeOn=1, Borderhori=001, Borderverti=001, TotalHori=0150, TotalVerti=0150, Radius=005, "
              "Blue=105 , Green=000, Red=000, Poscorhori=000, Poscorverti=000, Transparency=000");
    // The text above is well under 220 characters long, so this is not a matter of its length: the
    // filter asks for a fixed least buffer and writes nothing into a smaller one.
    EXPECT_EQ(Text(*filter, false, 220), "");
    ASSERT_EQ(filter->SetParameters("Red=300, Radius=7", 1), S_OK);
    // A colour is kept as one byte, so 300 wraps round to 300 - 256 = 44 and is not limited to
    // 255.
    EXPECT_EQ(filter->Current().red, 44);
    EXPECT_EQ(filter->Current().radius, 7);
    EXPECT_EQ(filter->Current().borderHori, 1) << "keys missing from the text keep their values";
}

// The mat and the blend under the picture, from their descriptions, for a
// positive border, no corners and no position correction, on a w x h
// picture (from 1500 x 1420 on, the output is written with streaming
// stores) whose source may draw on several threads (`shares`) or draw
// nothing at all (its pixels then count as cleared: black and absent).
void ExpectMat(int border, int transparency, int threads, int w = 37, int h = 29, bool shares = false,
               bool drawsNothing = false) {
    // The thread count belongs to no filter object, so it holds for whatever runs next; the end of
    // this function sets it back to 0.
    filter_testing::SetRowBandThreads(threads);
    const std::string text = "Borderhori=" + std::to_string(border) + ", Borderverti=" + std::to_string(border) +
                             ", Radius=0, Red=200, Green=60, Blue=15, Transparency=" + std::to_string(transparency);
    PasspartoutLine<CPasspartoutFilter> line(w, h, text.c_str());
    // The true also gives the picture random masks; without partly absent pixels the blend would
    // hardly be exercised.
    line.in.Randomize(4, true);
    line.source.shares = shares;
    line.source.drawNothing = drawsNothing;
    RowPicture cleared(drawsNothing ? w : 1, drawsNothing ? h : 1, 0, 255);
    RowPicture& in = drawsNothing ? cleared : line.in;
    const int W = line.Width(), H = line.Height();
    ASSERT_EQ(W, w + 2 * border);
    RowPicture whole(W, H), part(W, H);
    ASSERT_EQ(filtertest::PullAll(*line.filter, whole), S_OK);
    // A second pull of a part is a copy out of the same result.
    ASSERT_EQ(line.filter->Blit(1, 2, 3, 4, W - 5, H - 6, part.Rows(), part.MaskRows()), S_OK);
    // Integer division cuts the fraction off, and the filter must do the same: 35 percent gives
    // 8925 / 100 = 89.
    const int alpha = transparency * 255 / 100;
    const int frame[3] = {15, 60, 200};
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            unsigned char bgr[3];
            int m;
            // The four sides of the mat. Its pixels hold the plain frame colour, and the
            // transparency shows in the mask alone.
            if (x < border || y < border || x >= W - border || y >= H - border) {
                for (int k = 0; k < 3; ++k) bgr[k] = static_cast<unsigned char>(frame[k]);
                m = alpha & 255;
            } else {
                const unsigned char* p = in.Pixel(x - border, y - border);
                const int d = in.Mask(x - border, y - border);
                std::copy(p, p + 3, bgr);
                m = d;
                // Opaque pixels hide the mat completely and a fully transparent mat has nothing to
                // add, so both keep the picture's pixel and mask as they are.
                if (alpha < 255 && d != 0) {
                    // With alpha 89 and mask 128, e is 11392 / 255 = 44. A colour of 100 over a
                    // frame of 200 then gives (100 * 127 + 130 * 128) / 211 = 139, where 130 is
                    // 200 * 166 / 255 cut to an integer. The order of the divisions is part of the
                    // expected result. As alpha is below 255 here, e stays below 255 and the
                    // divisor cannot be 0.
                    const int e = alpha * d / 255;
                    for (int k = 0; k < 3; ++k)
                        bgr[k] = static_cast<unsigned char>((p[k] * (255 - d) + frame[k] * (255 - alpha) / 255 * d) /
                                                            (255 - e));
                    m = e;
                }
            }
            ASSERT_TRUE(std::equal(bgr, bgr + 3, whole.Pixel(x, y))) << text << " at " << x << "," << y;
            ASSERT_EQ(whole.Mask(x, y), m) << text << " at " << x << "," << y;
            // The partial pull took output position (3, 4) to (1, 2), so both coordinates shift by
            // 2. Its size of W - 5 by H - 6 ends before column W - 2 and row H - 2.
            if (x >= 3 && y >= 4 && x < W - 2 && y < H - 2) {
                ASSERT_TRUE(std::equal(bgr, bgr + 3, part.Pixel(x - 2, y - 2))) << x << "," << y;
                ASSERT_EQ(part.Mask(x - 2, y - 2), m);
            }
        }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(PasspartoutFilter, MatchesTheMatAndBlendOnRandomPictures) {
    // One thread and four must give identical bytes; the three calls cover an opaque mat (alpha
    // 0), a partly transparent one (89) and a fully transparent one (255).
    for (int threads : {1, 4}) {
        ExpectMat(3, 0, threads);
        ExpectMat(2, 35, threads);
        ExpectMat(4, 100, threads);  // a transparent mat and no blend
    }
}

// A large output (streamed into the block and the caller's rows), pulled
// on one thread and by bands from a source that draws on several.
TEST(PasspartoutFilter, MatchesTheMatAndBlendOnALargePicture) {
    // With the border the output is 1504 x 1424. The true lets the source draw on several threads
    // as well.
    for (int threads : {1, 4}) ExpectMat(2, 35, threads, 1500, 1420, true);
}

// Fed by another filter, the picture is pulled whole into the work block
// (that filter may compute from the rectangle it is asked for), not a few
// rows at a time: the output is the one straight from the picture.
TEST(PasspartoutFilter, BehindAnotherFilterTheOutputIsTheSame) {
    const char* text = "Borderhori=3, Borderverti=2, Radius=4, Transparency=30";
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        PasspartoutLine<CPasspartoutFilter> direct(40, 60, text);
        direct.in.Randomize(11, true);
        RowPicture in(40, 60);
        // Same size and same seed as the direct line's picture, so a difference in the outputs can
        // come from the extra filter in front alone.
        in.Randomize(11, true);
        BandSourcePicture source{in};
        auto zero = filtertest::MakeFilter<CZeroFilter>();
        zero->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
        auto chained = filtertest::MakeFilter<CPasspartoutFilter>();
        chained->SetSource(static_cast<IAnimFilterDestCallsThis*>(zero.get()));
        Accept(*chained, text);
        // The sizes are compared first because both pulls below go into pictures of the direct
        // line's size.
        ASSERT_EQ(chained->OutputGeometry().width, direct.Width());
        ASSERT_EQ(chained->OutputGeometry().height, direct.Height());
        RowPicture want(direct.Width(), direct.Height()), got(direct.Width(), direct.Height());
        ASSERT_EQ(filtertest::PullAll(*direct.filter, want), S_OK);
        ASSERT_EQ(filtertest::PullAll(*chained, got), S_OK);
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                ASSERT_TRUE(std::equal(want.Pixel(x, y), want.Pixel(x, y) + 3, got.Pixel(x, y))) << x << "," << y;
                ASSERT_EQ(want.Mask(x, y), got.Mask(x, y)) << x << "," << y;
            }
        // Both links are cut, starting at the output end, while source and in are still there.
        chained->SetSource(nullptr);
        zero->SetSource(nullptr);
    }
    filter_testing::SetRowBandThreads(0);
}

// Pixels the source leaves undrawn are absent and black before the blend,
// whatever an earlier computation on the same threads left behind: the mat
// colour where it is blended under them, black with no blend.
TEST(PasspartoutFilter, PixelsTheSourceLeavesUndrawnAreCleared) {
    for (int threads : {1, 4}) {
        for (int transparency : {0, 35, 100}) {
            // The order of these two calls matters: the first leaves real pixels behind in
            // whatever memory is reused, and the second, of the same size, must show none of them.
            ExpectMat(2, transparency, threads, 300, 90, true);
            // For an absent black pixel, transparency 0 gives the frame colour with mask 0, and
            // 100 gives black with mask 255. At 35 the red 200 comes back as 130 * 255 / 166 = 199
            // with mask 89.
            ExpectMat(2, transparency, threads, 300, 90, true, true);
        }
    }
}

// The blend under a row against its formula, for every mask level and for
// transparencies inside and outside 0..100 (the quotients of the fast path
// must be the plain division's), with runs of opaque and of absent pixels
// eight and seventy long and the odd pixels around them.
TEST(PasspartoutFilter, BlendUnderARowIsTheFormula) {
    const unsigned char frame[3] = {15, 60, 200};
    for (int transparency : {-30, 0, 1, 35, 50, 99, 100, 140}) {
        // The transparencies outside the range give alphas outside a byte: -30 becomes -76 and is
        // still blended, while 140 becomes 357 and, like 100, means no blend.
        const int alpha = transparency * 255 / 100;
        const passpartout::UnderBlend blend(frame, transparency);
        for (int level = 0; level < 256; level += 3) {
            // Masks: 8 opaque, 8 absent, 70 opaque, 70 absent, every level
            // once, 3 absent.
            std::vector<unsigned char> mask(8, 0);
            mask.insert(mask.end(), 8, 255);
            mask.insert(mask.end(), 70, 0);
            mask.insert(mask.end(), 70, 255);
            for (int d = 0; d < 256; ++d) mask.push_back(static_cast<unsigned char>(d));
            mask.insert(mask.end(), 3, 255);
            // 8 + 8 + 70 + 70 + 256 + 3 = 415 pixels, so the row does not end on a multiple of
            // eight.
            const int n = static_cast<int>(mask.size());
            std::vector<unsigned char> pixels(3 * mask.size());
            // The step of 7 varies the colours along the row, and the cast wraps them at 256;
            // level shifts the whole pattern so that a mask meets many different colours.
            for (int i = 0; i < 3 * n; ++i) pixels[i] = static_cast<unsigned char>(level + 7 * i);
            std::vector<unsigned char> wantPixels = pixels, wantMask = mask;
            if (alpha < 255) {
                for (int x = 0; x < n; ++x) {
                    const int d = mask[x];
                    if (d == 0) continue;
                    const int e = alpha * d / 255;
                    for (int k = 0; k < 3; ++k)
                        wantPixels[3 * x + k] = static_cast<unsigned char>(
                            (pixels[3 * x + k] * (255 - d) + frame[k] * (255 - alpha) / 255 * d) / (255 - e));
                    // With a negative alpha e is negative too and wraps in the cast: at
                    // transparency -30 an absent pixel gets 256 - 76 = 180.
                    wantMask[x] = static_cast<unsigned char>(e);
                }
            }
            // The last two arguments are the first and the last pixel, both included. The final
            // pixel is absent, so stopping one short would leave its mask at 255 and show up
            // wherever there is a blend.
            blend.Row(pixels.data(), mask.data(), 0, n - 1);
            ASSERT_EQ(pixels, wantPixels) << "transparency " << transparency << ", level " << level;
            ASSERT_EQ(mask, wantMask) << "transparency " << transparency;
        }
    }
}

// The first pull after a change copies the asked rectangle out as the rows
// are finished (the rounded corners' rows after the rounding): the same as
// a part of the whole output, with one thread and with several.
TEST(PasspartoutFilter, AFirstPullOfAPartIsThatPartOfTheWhole) {
    // Radius 9 is larger than both borders, so the rounding reaches over the mat into picture
    // rows, which must not be copied out before they are rounded.
    const char* text = "Borderhori=5, Borderverti=4, Radius=9, Transparency=20";
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        // Two lines with equal input are needed: once a filter has been pulled whole, a part would
        // come from its finished result and not from a first pull.
        PasspartoutLine<CPasspartoutFilter> whole(70, 90, text), first(70, 90, text);
        whole.in.Randomize(6, true);
        first.in.Randomize(6, true);
        const int W = whole.Width(), H = whole.Height();
        // The 9s mark what the pull has not written; the mask check below expects them outside the
        // asked rectangle.
        RowPicture all(W, H), part(W, H, 9, 9);
        ASSERT_EQ(filtertest::PullAll(*whole.filter, all), S_OK);
        ASSERT_EQ(first.filter->Blit(2, 1, 3, 2, W - 6, H - 5, part.Rows(), part.MaskRows()), S_OK);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The part sits one column and one row nearer the origin than in the output:
                // output (3, 2) went to (2, 1).
                const bool inside = x >= 2 && y >= 1 && x < W - 4 && y < H - 4;
                ASSERT_EQ(part.Mask(x, y), inside ? all.Mask(x + 1, y + 1) : 9) << x << "," << y;
                if (inside) {
                    ASSERT_TRUE(std::equal(part.Pixel(x, y), part.Pixel(x, y) + 3, all.Pixel(x + 1, y + 1)));
                }
            }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(PasspartoutFilter, NegativeBordersTintThePicturesEdge) {
    PasspartoutLine<CPasspartoutFilter> line(30, 20,
                                             "Borderhori=-3, Borderverti=-3, Radius=0, Red=200, Green=100, Blue=0, "
                                             "Transparency=40");
    line.in.Randomize(8, true);
    // A negative border lies inside the picture, so the output does not grow.
    ASSERT_EQ(line.Width(), 30);
    ASSERT_EQ(line.Height(), 20);
    RowPicture out(30, 20);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    // The frame in blue, green, red order, as floats: this path mixes in floating point and cuts
    // the fraction at the end, unlike the integer blend of a positive border.
    const float frame[3] = {0, 100, 200};
    // Column 2 is the last one tinted on the left. Pixel (1, 1) lies in both a side and a row band
    // and must still be tinted once, not twice.
    for (auto [x, y] : {std::pair{0, 10}, {2, 10}, {29, 5}, {15, 0}, {15, 19}, {1, 1}}) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out.Pixel(x, y)[k], static_cast<int>(frame[k] * 0.6f + line.in.Pixel(x, y)[k] * 0.4f))
                << x << "," << y;
        // The mask ends at 0 whatever the picture's own mask was, and that mask has no part in the
        // mix either.
        EXPECT_EQ(out.Mask(x, y), 0) << x << "," << y;
    }
}

// The share of a pixel inside the rounded corner at (0, 0) (circle centre
// (r, r) in pixel-corner coordinates), sampled.
double SampledCoverage(int i, int j, int r) {
    int inside = 0;
    constexpr int n = 64;
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            // The 64 x 64 samples sit in the middle of their cells, so none falls on a pixel's
            // border.
            const double y = i + (a + 0.5) / n, x = j + (b + 0.5) / n;
            // Beyond the centre in either direction there is no arc and the sample counts as
            // inside. For r = 5 all of pixel (0, 0) is more than 5 from (5, 5), so its share is 0
            // and its expected mask 255.
            if (x >= r || y >= r || (x - r) * (x - r) + (y - r) * (y - r) < double(r) * r) ++inside;
        }
    }
    return double(inside) / (n * n);
}

TEST(PasspartoutCorners, QuarterCirclesFollowTheArc) {
    for (int r : {5, 12}) {
        RowPicture mask(40, 30);
        passpartout::RoundCorners(mask.MaskRows(), 40, 30, r);
        for (int i = 0; i < r; ++i) {
            for (int j = 0; j < r; ++j) {
                const int expected = 255 - static_cast<int>(255 * SampledCoverage(i, j, r));
                // The tolerance of 24 out of 255 leaves room for another way of computing the
                // edge, yet a shifted or wrongly sized arc would exceed it.
                EXPECT_NEAR(mask.Mask(j, i), expected, 24) << "r " << r << " at " << i << "," << j;
                // The four corners must be exact mirror images, even where the arc itself is
                // allowed to deviate.
                EXPECT_EQ(mask.Mask(j, i), mask.Mask(39 - j, 29 - i));
                EXPECT_EQ(mask.Mask(j, i), mask.Mask(39 - j, i));
                EXPECT_EQ(mask.Mask(j, i), mask.Mask(j, 29 - i));
            }
        }
        EXPECT_EQ(mask.Mask(r, r), 0);
        EXPECT_EQ(mask.Mask(20, 0), 0) << "the side between the corners stays";
    }
}

TEST(PasspartoutCorners, RadiusZeroChangesNothingAndLargeRadiiStayInside) {
    struct Case {
        // Several radii exceed half of a side, such as 20 on a height of 20, where opposite
        // corners would overlap if the radius were taken as it is.
        int w, h, r;
    } cases[] = {{40, 30, 0}, {40, 30, 100}, {60, 20, 20}, {20, 60, 20}, {41, 31, 16}, {1, 1, 5}, {2, 9, 3}};
    for (const Case& c : cases) {
        RowPicture mask(c.w, c.h);
        passpartout::RoundCorners(mask.MaskRows(), c.w, c.h, c.r);
        int cut = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                cut += mask.Mask(x, y) != 0;
                // Turning the mask by 180 degrees must not change it, which fails if the corners
                // overwrite one another unevenly.
                ASSERT_EQ(mask.Mask(x, y), mask.Mask(c.w - 1 - x, c.h - 1 - y)) << c.w << "x" << c.h << " r " << c.r;
            }
        if (c.r == 0) {
            EXPECT_EQ(cut, 0);
        } else if (c.w > 2 && c.h > 2) {
            // The 1 x 1 and 2 x 9 masks are left out here: they are too narrow for a cut corner
            // and an untouched middle to be told apart.
            EXPECT_EQ(mask.Mask(0, 0), 255) << c.w << "x" << c.h << " r " << c.r;
            EXPECT_EQ(mask.Mask(c.w / 2, c.h / 2), 0) << c.w << "x" << c.h << " r " << c.r;
        }
    }
}

TEST(PasspartoutFilter, TransformColourShowsTheFrameThroughTransparentColours) {
    struct Case {
        int transparency;
        // The numbers are blue, green, red, alpha, and alpha counts absence like a mask. For alpha
        // 128 under an opaque mat, blue is (50 * 127 + 105 * 128) / 255 = 77.
        ColorRGBA in, out;
    } cases[] = {
        {0, {50, 100, 200, 0}, {50, 100, 200, 0}},
        {0, {50, 100, 200, 255}, {105, 0, 0, 0}},
        {40, {50, 100, 200, 255}, {105, 0, 0, 102}},
        {0, {50, 100, 200, 128}, {77, 49, 99, 0}},
        {100, {50, 100, 200, 128}, {50, 100, 200, 128}},
        {50, {50, 100, 200, 128}, {68, 66, 132, 63}},
    };
    for (const Case& c : cases) {
        const std::string text = "Transparency=" + std::to_string(c.transparency);
        PasspartoutLine<CPasspartoutFilter> line(4, 4, text.c_str());
        ColorRGBA colour = c.in;
        // This does not round like the blend of whole rows: in the last case blue is 68, while
        // cutting 105 * 128 / 255 to 52 first, as the row formula does, would give 67.
        line.filter->TransformColor(colour);
        EXPECT_EQ(colour.blue, c.out.blue) << text;
        EXPECT_EQ(colour.green, c.out.green) << text;
        EXPECT_EQ(colour.red, c.out.red) << text;
        EXPECT_EQ(colour.alpha, c.out.alpha) << text;
    }
}

TEST(PasspartoutFilter, SizeQueries) {
    PasspartoutLine<CPasspartoutFilter> line(40, 30, "Borderhori=10, Borderverti=-5");
    int w = 0, h = 0;
    // Twice the border comes off with its sign: 100 - 20 = 80 across, and 100 + 10 = 110 down.
    line.filter->GetSrcSizeForDestSize(100, 100, &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 110);
    // Here 20 - 20 would leave no width at all; the answer is held at 1.
    line.filter->GetSrcSizeForDestSize(20, 100, &w, &h);
    EXPECT_EQ(w, 1);
}

TEST(PasspartoutFilter, FailuresAndStops) { tonetest::ExpectFailureAndStop<CPasspartoutFilter>("Radius=2"); }

// ---- Frosted glass ----

TEST(RauchglasFilter, DefaultsPaneAGreyWindow) {
    PasspartoutLine<CRauchglasFilter> line(200, 100, nullptr);
    line.in.Randomize(2, false);
    RowPicture out(200, 100);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The default 75 percent of 200 x 100 is 150 x 75, starting at (200 - 150) / 2 = 25
            // and (100 - 75) / 2 = 12. The far edges, 175 and 87, belong to the window.
            const bool inside = x >= 25 && x <= 175 && y >= 12 && y <= 87;
            const unsigned char grey[3] = {180, 180, 180};
            const unsigned char* expected = inside ? grey : line.in.Pixel(x, y);
            ASSERT_TRUE(std::equal(expected, expected + 3, out.Pixel(x, y))) << x << "," << y;
        }
    }
    // The current text also carries the size of the linked picture.
    EXPECT_NE(Text(*line.filter, false).find("Transparency=000, SrcWidth=0200, SrcHeight=0100"), std::string::npos);
}

TEST(RauchglasFilter, WindowFollowsThePositionCorrection) {
    struct Case {
        // A correction of -100 or 100 moves the window by all the room on one side: 50 percent of
        // 200 starts at 50 and moves to 0 or to 100. Ends beyond the picture are held at the last
        // pixel, 199 or 99, and a size of 0 still leaves one pixel.
        int hori, verti, poscorX, poscorY;
        CRauchglasFilter::Window window;
    } cases[] = {
        {75, 75, 0, 0, {25, 175, 12, 87}},
        {50, 50, -100, -100, {0, 100, 0, 50}},
        {50, 50, 100, 100, {100, 199, 50, 99}},
        {0, 0, 0, 0, {100, 100, 50, 50}},
        {150, 150, 0, 0, {0, 199, 0, 99}},
    };
    for (const Case& c : cases) {
        PasspartoutParams p;
        p.borderHori = c.hori, p.borderVerti = c.verti, p.poscorHori = c.poscorX, p.poscorVerti = c.poscorY;
        const CRauchglasFilter::Window w = CRauchglasFilter::WindowOf(p, 200, 100);
        EXPECT_EQ(w.x0, c.window.x0) << c.hori << " " << c.poscorX;
        EXPECT_EQ(w.x1, c.window.x1) << c.hori << " " << c.poscorX;
        EXPECT_EQ(w.y0, c.window.y0) << c.verti << " " << c.poscorY;
        EXPECT_EQ(w.y1, c.window.y1) << c.verti << " " << c.poscorY;
    }
}

TEST(RauchglasFilter, TintsTheWindowByTheTransparency) {
    PasspartoutLine<CRauchglasFilter> line(60, 40, "Radius=0, Transparency=30, Red=10, Green=250, Blue=90");
    line.in.Randomize(6, true);
    RowPicture out(60, 40);
    ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
    const int a = 30 * 255 / 100;
    const int frame[3] = {90, 250, 10};
    // The window is taken from the accepted parameters, the ones the pixels are computed with.
    const CRauchglasFilter::Window w = CRauchglasFilter::WindowOf(line.filter->Accepted(), 60, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1;
            for (int k = 0; k < 3; ++k) {
                const int c = line.in.Pixel(x, y)[k];
                // The two shares are cut separately. With a = 76, frame 250 and picture 200 give
                // 44750 / 255 = 175 plus 15200 / 255 = 59, so 234; a single division at the end
                // could differ by one.
                ASSERT_EQ(out.Pixel(x, y)[k], inside ? frame[k] * (255 - a) / 255 + a * c / 255 : c) << x << "," << y;
            }
            ASSERT_EQ(out.Mask(x, y), line.in.Mask(x, y));
        }
    }
}

// A picture pulled in tiles gets the same pane as one pulled whole.
TEST(RauchglasFilter, TilesAgreeWithTheWholePicture) {
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        PasspartoutLine<CRauchglasFilter> line(70, 50, "Radius=60, Transparency=55, Poscorhori=30, Poscorverti=-40");
        line.in.Randomize(9, true);
        RowPicture whole(70, 50), tiled(70, 50);
        ASSERT_EQ(filtertest::PullAll(*line.filter, whole), S_OK);
        // The tiles are 30 x 20, and narrower or lower at the far edges, where 10 columns and 10
        // rows remain. The window and its corners must be placed by the whole picture, not by the
        // tile, for the pieces to fit.
        for (int ty = 0; ty < 50; ty += 20)
            for (int tx = 0; tx < 70; tx += 30) {
                const int tw = std::min(30, 70 - tx), th = std::min(20, 50 - ty);
                RowPicture tile(tw, th);
                ASSERT_EQ(line.filter->Blit(0, 0, tx, ty, tw, th, tile.Rows(), tile.MaskRows()), S_OK);
                for (int y = 0; y < th; ++y)
                    for (int x = 0; x < tw; ++x) {
                        std::copy(tile.Pixel(x, y), tile.Pixel(x, y) + 3, tiled.Pixel(tx + x, ty + y));
                        tiled.Mask(tx + x, ty + y) = tile.Mask(x, y);
                    }
            }
        EXPECT_EQ(whole.pixels, tiled.pixels) << threads;
        EXPECT_EQ(whole.mask, tiled.mask) << threads;
        // Guards the comparison: if no pane were drawn at all, whole and tiled would agree as
        // well.
        EXPECT_NE(whole.pixels, line.in.pixels);
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(RauchglasFilter, FailuresAndStops) { tonetest::ExpectFailureAndStop<CRauchglasFilter>("Radius=20"); }

// ---- Background ----

TEST(ImgBgFilter, LaysThePictureOnTheColour) {
    for (int transparency : {0, 30, 100}) {
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            const std::string text = "Blue=180 , Green=170, Red=160, Transparency=" + std::to_string(transparency);
            PasspartoutLine<CImgBgFilter> line(45, 33, text.c_str());
            line.in.Randomize(12, true);
            RowPicture out(45, 33);
            ASSERT_EQ(filtertest::PullAll(*line.filter, out), S_OK);
            const int alpha = transparency * 255 / 100;
            const int frame[3] = {180, 170, 160};
            for (int y = 0; y < 33; ++y) {
                for (int x = 0; x < 45; ++x) {
                    const unsigned char* p = line.in.Pixel(x, y);
                    const int d = line.in.Mask(x, y);
                    int m = d;
                    unsigned char bgr[3] = {p[0], p[1], p[2]};
                    if (alpha < 255) {
                        // Opaque pixels need no case of their own: with d = 0 the mask stays 0 and
                        // the colour is p * 255 / 255, which is p.
                        const int e = alpha * d / 255;
                        for (int k = 0; k < 3; ++k)
                            bgr[k] = static_cast<unsigned char>((p[k] * (255 - d) + frame[k] * (255 - alpha) / 255 * d) /
                                                                (255 - e));
                        m = e;
                    }
                    ASSERT_TRUE(std::equal(bgr, bgr + 3, out.Pixel(x, y))) << text << " at " << x << "," << y;
                    ASSERT_EQ(out.Mask(x, y), m) << text << " at " << x << "," << y;
                    // A check that does not lean on the formula: where the picture is absent and
                    // the background opaque, blue is the background's 180 whatever the pixel held.
                    if (transparency == 0 && d == 255) {
                        ASSERT_EQ(out.Pixel(x, y)[0], 180);
                    }
                }
            }
        }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(ImgBgFilter, TextAndFailures) {
    auto filter = filtertest::MakeFilter<CImgBgFilter>();
    // Nothing has been accepted yet, so the two texts come from separate starting values, which
    // differ in all four keys.
    EXPECT_EQ(Text(*filter, false), "Blue=180 , Green=180, Red=180, Transparency=000");
    EXPECT_EQ(Text(*filter, true), "Blue=255 , Green=255, Red=255, Transparency=255");
    tonetest::ExpectFailureAndStop<CImgBgFilter>("Transparency=20");
}

}  // namespace
