// The soft frame, mask inversion and transparency filters.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VeviVevade/color/geometry/MaskFilters.h"
#include "VeviVevade/color/geometry/SoftFrameFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using tonetest::Accept;
using tonetest::Text;

// The filter (text accepted) pulled over a random picture with a random
// mask, whole and as an inner rectangle at an offset, with one thread and
// with four; `expect(in, x, y, bgr, mask)` turns the input pixel at picture
// position (x, y) into the expected one.
template <class Filter>
void ExpectPixels(const char* text,
                  const std::function<void(RowPicture& in, int x, int y, unsigned char* bgr, unsigned char& m)>& expect,
                  int w = 53, int h = 41) {
    // Both pulls and both thread counts read this one picture, so they are all held to the same
    // expected pixels. A failing ASSERT leaves only this helper; the calling test goes on.
    RowPicture in(w, h);
    in.Randomize(11, true);
    // With the default 53 x 41 picture the second pull reads 41 x 32 pixels from (7, 5) and writes
    // them at (2, 3) of a 43 x 35 output. Source and destination offsets differ, so mixing them up
    // shows.
    struct Pull {
        int destX, destY, srcX, srcY, width, height;
    } pulls[] = {{0, 0, 0, 0, w, h}, {2, 3, 7, 5, w - 12, h - 9}};
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        for (const Pull& pull : pulls) {
            // A fresh source and filter for each pull, so that no result computed for another
            // rectangle or thread count can be reused.
            BandSourcePicture source(in);
            auto filter = filtertest::MakeFilter<Filter>();
            filtertest::LinkAndAccept(*filter, source);
            Accept(*filter, text);
            RowPicture out(pull.destX + pull.width, pull.destY + pull.height);
            ASSERT_EQ(filter->Blit(pull.destX, pull.destY, pull.srcX, pull.srcY, pull.width, pull.height, out.Rows(),
                                   out.MaskRows()),
                      S_OK);
            filter->SetSource(nullptr);
            for (int y = 0; y < pull.height; ++y) {
                for (int x = 0; x < pull.width; ++x) {
                    // The callback changes copies, because the input must stay intact for the
                    // later pulls. A rule that leaves the colour or the mask untouched thereby
                    // demands that the filter passes it on unchanged.
                    unsigned char bgr[3];
                    std::copy(in.Pixel(pull.srcX + x, pull.srcY + y), in.Pixel(pull.srcX + x, pull.srcY + y) + 3, bgr);
                    unsigned char m = in.Mask(pull.srcX + x, pull.srcY + y);
                    expect(in, pull.srcX + x, pull.srcY + y, bgr, m);
                    const unsigned char* got = out.Pixel(pull.destX + x, pull.destY + y);
                    ASSERT_TRUE(std::equal(bgr, bgr + 3, got)) << text << " threads " << threads << " at " << x << ","
                                                               << y;
                    ASSERT_EQ(out.Mask(pull.destX + x, pull.destY + y), m)
                        << text << " threads " << threads << " at " << x << "," << y;
                }
            }
        }
    }
    // Sets the thread count back, so that the 4 of the last round does not carry over into later
    // tests.
    filter_testing::SetRowBandThreads(0);
}

// ---- Soft frame ----

// The band rule as the filter's description gives it.
int Fade(int m, int d, int fw) {
    // Beyond the band the mask stays. This return also covers a width of 0, which would otherwise
    // be a division by zero below.
    if (d >= fw) return m;
    // Both weights are truncated to thousandths before use. With fw = 10, d = 0 and m = 0 they are
    // 100 and 900, giving 229500 / 1000 = 229. With fw = 7 they are 142 and 857, so even a mask of
    // 255 drops to 254.
    return (((d + 1) * 1000 / fw) * m + ((fw - d - 1) * 1000 / fw) * 255) / 1000;
}

// Mask 0 is opaque and 255 absent. At the corner the soft variant fades twice: 0 becomes 229, then
// (100 * 229 + 900 * 255) / 1000 = 252. Without it the corner fades once, to 229. Oben=1 alone
// acts on the last rows of the buffer, so row 99 changes and row 0 does not.
TEST(SoftFrameFilter, FadesTheChosenEdgesOfAnOpaquePicture) {
    struct Case {
        const char* text;
        int x, y, mask;
    } cases[] = {
        {"FrameWidth=10, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=1", 0, 40, 229},
        {"FrameWidth=10, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=1", 9, 40, 0},
        {"FrameWidth=10, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=1", 10, 40, 0},
        {"FrameWidth=10, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=1", 99, 0, 0},
        {"FrameWidth=10, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=1", 0, 0, 252},
        {"FrameWidth=10, SoftCorner=0, Oben=1, Unten=1, Rechts=1, Links=1", 0, 0, 229},
        {"FrameWidth=10, SoftCorner=0, Oben=1, Unten=1, Rechts=1, Links=1", 99, 99, 229},
        {"FrameWidth=10, SoftCorner=1, Oben=1, Unten=0, Rechts=0, Links=0", 50, 99, 229},
        {"FrameWidth=10, SoftCorner=1, Oben=1, Unten=0, Rechts=0, Links=0", 50, 90, 0},
        {"FrameWidth=10, SoftCorner=1, Oben=1, Unten=0, Rechts=0, Links=0", 0, 0, 0},
        {"FrameWidth=000, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=1", 0, 0, 0},
    };
    RowPicture in(100, 100);
    for (const Case& c : cases) {
        BandSourcePicture source(in);
        auto filter = filtertest::MakeFilter<CSoftFrameFilter>();
        filtertest::LinkAndAccept(*filter, source);
        Accept(*filter, c.text);
        RowPicture out(100, 100);
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
        EXPECT_EQ(out.Mask(c.x, c.y), c.mask) << c.text << " at " << c.x << "," << c.y;
        filter->SetSource(nullptr);
    }
}

TEST(SoftFrameFilter, OnlyTheTopBandChangesWithOnlyTheTopEdge) {
    RowPicture in(30, 100);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<CSoftFrameFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "FrameWidth=10, SoftCorner=1, Oben=1, Unten=0, Rechts=0, Links=0");
    RowPicture out(30, 100);
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    // Row 90 is the innermost row of the band, where the mask has its full weight and stays 0. Row
    // 91 is the first to change, to 100 * 255 / 1000 = 25.
    for (int y = 0; y < 100; ++y) EXPECT_EQ(out.Mask(15, y) != 0, y >= 90 && y != 90) << y;
    filter->SetSource(nullptr);
}

TEST(SoftFrameFilter, MatchesTheBandRuleOnRandomMasksAndParts) {
    const char* texts[] = {"FrameWidth=7, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=1",
                           "FrameWidth=12, SoftCorner=0, Oben=1, Unten=0, Rechts=1, Links=1"};
    for (const char* text : texts) {
        // Only what differs between the two texts is read from them; the other three edges are on
        // in both. A new text with another width or edge needs changes here and in the rule below.
        const bool soft = std::string(text).find("SoftCorner=1") != std::string::npos;
        const bool bottom = std::string(text).find("Unten=1") != std::string::npos;
        const int fw = soft ? 7 : 12;
        ExpectPixels<CSoftFrameFilter>(text, [&](RowPicture& in, int x, int y, unsigned char*, unsigned char& m) {
            // Distances are measured in the whole picture, not in the pulled rectangle. The inner
            // part starts at row 5, so with a width of 7 its first rows still lie in the band.
            int dv = in.height - 1 - y;
            if (bottom && y < dv) dv = y;
            int dh = in.width - 1 - x;
            if (x < dh) dh = x;
            // Without soft corners one fade by the nearest edge is enough. With them the
            // horizontal fade runs first and the vertical one works on its truncated result, so
            // the order can matter to the last digit.
            if (!soft) dh = std::min(dh, dv);
            int v = Fade(m, dh, fw);
            if (soft) v = Fade(v, dv, fw);
            m = static_cast<unsigned char>(v);
        });
    }
}

TEST(SoftFrameFilter, TextAndFailures) {
    auto filter = filtertest::MakeFilter<CSoftFrameFilter>();
    EXPECT_EQ(Text(*filter, false), "FrameWidth=000, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=1");
    // The accepted values of a new filter start at a width of -1, so they differ from the current
    // ones before any text is set.
    EXPECT_EQ(Text(*filter, true), "FrameWidth=-001, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=0");
    EXPECT_EQ(Text(*filter, false, 150), "") << "written only into more than 150 characters";
    // Keys that are missing from the text keep their values; only Links changes.
    ASSERT_EQ(filter->SetParameters("Links=0", 1), S_OK);
    EXPECT_EQ(Text(*filter, false), "FrameWidth=000, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=0");
    tonetest::ExpectFailureAndStop<CSoftFrameFilter>("FrameWidth=3");
}

// ---- Mask inversion ----

TEST(InvertMaskFilter, FullInversionMakesAbsentPixelsOpaqueInTheColour) {
    RowPicture in(2, 1);
    in.Fill(10, 20, 30);
    in.Mask(0, 0) = 255;
    in.Mask(1, 0) = 0;
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<CInvertMaskFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "Blue=000 , Green=000, Red=255, Transparency=100");
    RowPicture out(2, 1);
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(out.Mask(0, 0), 0);
    EXPECT_EQ(out.Pixel(0, 0)[2], 255);
    EXPECT_EQ(out.Pixel(0, 0)[1], 0);
    EXPECT_EQ(out.Pixel(0, 0)[0], 0);
    EXPECT_EQ(out.Mask(1, 0), 255);
    filter->SetSource(nullptr);
}

TEST(InvertMaskFilter, MatchesTheRuleOnRandomPictures) {
    for (const char* text : {"Blue=040 , Green=200, Red=90, Transparency=035", "Transparency=000"}) {
        // The second text names no colour. With T = 0 the weight u is 0, so the 255 entered for it
        // never reaches a result.
        const int T = std::string(text).find("035") != std::string::npos ? 35 : 0;
        const int colour[3] = {T ? 40 : 255, T ? 200 : 255, T ? 90 : 255};
        ExpectPixels<CInvertMaskFilter>(text, [&](RowPicture&, int, int, unsigned char* bgr, unsigned char& mask) {
            // t weighs the pixel's own colour and u the filter's. For T = 35 an opaque pixel (m =
            // 0) keeps its colour and gets mask 8925 / 100 = 89; an absent one takes the filter's
            // colour and gets 16575 / 100 = 165.
            const int m = mask, t = (255 - m) * (100 - T), u = m * T;
            if (t + u > 0) {
                for (int k = 0; k < 3; ++k) bgr[k] = static_cast<unsigned char>((bgr[k] * t + colour[k] * u) / (t + u));
                mask = static_cast<unsigned char>((m * (100 - T) + (255 - m) * T) / 100);
            } else {
                // Both weights are 0 only for an absent pixel at T = 0 or an opaque one at T =
                // 100. There is nothing to mix, so the colour stays and the pixel is absent.
                mask = 255;
            }
        });
    }
}

TEST(InvertMaskFilter, AFailingSourceKeepsTheFlagsAndTheColourRuleAppliesToColours) {
    RowPicture in(4, 3);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<CInvertMaskFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "Blue=000 , Green=000, Red=255, Transparency=100");
    RowPicture out(4, 3);
    source.blitResult = E_FAIL;
    // The source's error reaches the caller as S_FALSE. Both flags must stay set, or the next pull
    // would not know that it has to compute again; the successful pull then clears them.
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged());
    EXPECT_TRUE(filter->InputChanged());
    source.blitResult = S_OK;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged());
    // Alpha counts like the mask: at full inversion 255 becomes 0 and the colour turns into the
    // filter's.
    ColorRGBA colour{1, 2, 3, 255};
    filter->TransformColor(colour);
    EXPECT_EQ(colour.alpha, 0);
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(Text(*filter, false), "Blue=000 , Green=000, Red=255, Transparency=100");
    filter->SetSource(nullptr);
}

// ---- Transparency ----

TEST(TransparencyFilter, StoresTheOpacityFactorAndWritesThePercentBack) {
    // The factor is the truncated opacity: 255 * 75 / 100 = 191 for 25 %. That is 74.9 % of 255,
    // so writing the text back has to arrive at 25 again.
    struct Case {
        const char* text;
        int factor;
        const char* written;
    } cases[] = {
        {"Transparency=25", 191, "Transparency=025"},
        {"Transparency=0", 255, "Transparency=000"},
        {"Transparency=100", 0, "Transparency=100"},
        {"Brightness=20", 255, "Transparency=000"},  // a missing key means 0 %
        {"Transparency=x", 255, "Transparency=000"},
    };
    for (const Case& c : cases) {
        auto filter = filtertest::MakeFilter<CTransparencyFilter>();
        // Starts from 60 %, so that a missing or unreadable number that kept the old value would
        // show up as a factor other than 255.
        ASSERT_EQ(filter->SetParameters("Transparency=60", 1), S_OK);
        ASSERT_EQ(filter->SetParameters(c.text, 1), S_OK);
        EXPECT_EQ(filter->CurrentFactor(), c.factor) << c.text;
        EXPECT_EQ(Text(*filter, false), c.written) << c.text;
    }
}

TEST(TransparencyFilter, FadesEveryMaskByTheFactor) {
    ExpectPixels<CTransparencyFilter>("Transparency=25", [](RowPicture&, int, int, unsigned char*, unsigned char& m) {
        // The factor scales the opacity 255 - m, not the mask. An opaque pixel gets 255 - 191 =
        // 64, and an absent one stays at 255.
        m = static_cast<unsigned char>(255 - 191 * (255 - m) / 255);
    });
    RowPicture in(1, 1), out(1, 1);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<CTransparencyFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "Transparency=25");
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(out.Mask(0, 0), 64);
    ColorRGBA colour{0, 0, 0, 0};
    filter->TransformColor(colour);
    EXPECT_EQ(colour.alpha, 64);
    filter->SetSource(nullptr);
    tonetest::ExpectFailureAndStop<CTransparencyFilter>("Transparency=40");
}

}  // namespace
