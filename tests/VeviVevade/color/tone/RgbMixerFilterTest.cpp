/*
 * Checks CRgbMixerFilter, which builds each output colour as a weighted sum of red, green and
 * blue, optionally through a key value K computed first. A Mix holds one complete setting; its
 * Text feeds the filter, while RgbMixerReference turns the same Mix into a per-pixel model, so
 * both work from one source. Further tests pin hand-computed pixels, the parameter text, and the
 * difference between the current set and the set accepted by the change test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "VeviVevade/color/tone/RgbMixerFilter.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using namespace tonetest;

// A complete setting; m[row][column], rows K, R, G, B, columns red, green,
// blue, constant.
struct Mix {
    int onK = 0, onR = 1, onG = 1, onB = 1, bypass = 0;
    // Indexed by row like m: for row K the flag adds the luminance weights, for the other rows it
    // shifts the weights towards a sum of 100.
    int rgb[4] = {1, 0, 0, 0};
    // Chooses how a row uses its constant: 0 adds it as a percentage of 255, 1 turns it into a
    // gamma exponent.
    int con[4] = {0, 0, 0, 0};
    int m[4][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}};

    std::string Text() const {
        char text[600];
        std::snprintf(text, sizeof text,
                      "BOnK=%d, BOnR=%d, BOnG=%d, BOnB=%d, BBypass=%d,BRgb0=%d, BRgb1=%d, BRgb2=%d, BRgb3=%d,BCon0=%d, "
                      "BCon1=%d, BCon2=%d, BCon3=%d,kR=%.3d, kG=%.3d, kB=%.3d, kC=%.3d,rR=%.3d, rG=%.3d, rB=%.3d, "
                      "rC=%.3d,gR=%.3d, gG=%.3d, gB=%.3d, gC=%.3d,bR=%.3d, bG=%.3d, bB=%.3d, bC=%.3d",
                      onK, onR, onG, onB, bypass, rgb[0], rgb[1], rgb[2], rgb[3], con[0], con[1], con[2], con[3],
                      m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2],
                      m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
        return text;
    }
};

// The mixer as described, pixel by pixel.
std::function<void(unsigned char*)> RgbMixerReference(const Mix& mix) {
    return [mix](unsigned char* p) {
        if (mix.bypass) return;
        auto out = [&](int row, int in0, int in1, int in2) {
            long long w[3] = {mix.m[row][0], mix.m[row][1], mix.m[row][2]};
            // Added on top of the row's own weights, so the default K row of zeros gives plain
            // luminance.
            if (row == 0 && mix.rgb[0]) w[0] += 30, w[1] += 59, w[2] += 11;
            if (row > 0 && mix.rgb[row]) {
                // Integer division leaves a remainder, so the sum need not reach 100 exactly: 150,
                // 0, 0 gives e = 16 and weights 134, -16, -16.
                const long long e = (w[0] + w[1] + w[2] - 100) / 3;
                for (long long& v : w) v -= e;
            }
            const int in[3] = {in0, in1, in2};
            long long s = 0;
            // Each product is cut to a whole number before the sum. For (200, 100, 50) with 30,
            // 59, 11 that is 60 + 59 + 5 = 124. Negative products are cut towards zero, so -1600
            // counts as -15.
            for (int c = 0; c < 3; ++c) s += static_cast<long long>((in[c] * double(w[c]) + 0.5) / 100);
            const int C = mix.m[row][3];
            // A constant of 0 takes the offset branch instead, where it adds nothing.
            if (mix.con[row] && C != 0) {
                const double gamma = C < 0 ? 1 - C / 50.0 : 1 - C / 400.0;
                return int(255 * std::pow(std::clamp<long long>(s, 0, 255) / 255.0, gamma));
            }
            return int(std::clamp<long long>(s + C * 255 / 100, 0, 255));
        };
        const int B = p[0], G = p[1], R = p[2];
        int r = R, g = G, b = B;
        if (mix.onK) {
            const int K = out(0, R, G, B);
            // K replaces only the row's own colour, red here, green and blue in the next two; the
            // other two inputs stay the original ones. A row that is off outputs K itself.
            r = mix.onR ? out(1, K, G, B) : K;
            g = mix.onG ? out(2, R, K, B) : K;
            b = mix.onB ? out(3, R, G, K) : K;
        } else {
            // Without K, a row that is off leaves its colour as it was.
            if (mix.onR) r = out(1, R, G, B);
            if (mix.onG) g = out(2, R, G, B);
            if (mix.onB) b = out(3, R, G, B);
        }
        p[0] = static_cast<unsigned char>(b), p[1] = static_cast<unsigned char>(g),
        p[2] = static_cast<unsigned char>(r);
    };
}

TEST(RgbMixerFilter, MatchesTheReference) {
    Mix identity;
    Mix bypass;
    bypass.bypass = 1;
    // Weights that would change the picture, so an unchanged result can only come from the bypass.
    bypass.m[1][0] = -150, bypass.m[2][3] = 200;
    Mix mono;
    mono.onK = 1;
    Mix weighted;
    weighted.m[1][0] = 150, weighted.m[1][1] = -30, weighted.m[1][3] = 40;
    weighted.m[2][0] = 20, weighted.m[2][1] = 70, weighted.m[2][2] = 33, weighted.m[2][3] = -25;
    weighted.m[3][2] = 200, weighted.m[3][1] = -200, weighted.rgb[2] = 1, weighted.rgb[3] = 1;
    Mix gamma = weighted;
    gamma.con[1] = gamma.con[2] = 1, gamma.m[1][3] = 100, gamma.m[2][3] = -100;
    // Setting rgb[0] to 0 drops the luminance weights, leaving K as 40, 40, 20 with an exponent of
    // 1 - 60 / 400 = 0.85.
    Mix toning = gamma;
    toning.onK = 1, toning.rgb[0] = 0, toning.con[0] = 1, toning.m[0][0] = 40, toning.m[0][1] = 40;
    toning.m[0][2] = 20, toning.m[0][3] = 60, toning.onG = 0;
    Mix partial = weighted;
    partial.onR = 0, partial.onB = 0;
    for (const Mix& mix : {identity, bypass, mono, weighted, gamma, toning, partial}) {
        const std::string text = mix.Text();
        ExpectReference<CRgbMixerFilter>(text.c_str(), RgbMixerReference(mix));
    }
    ExpectReference<CRgbMixerFilter>("", [](unsigned char*) {});  // the defaults
    ExpectReference<CRgbMixerFilter>(bypass.Text().c_str(), [](unsigned char*) {});
}

TEST(RgbMixerFilter, Values) {
    Mix mono;
    mono.onK = 1;
    EXPECT_EQ(Apply<CRgbMixerFilter>(mono.Text().c_str(), {{200, 100, 50}}), (std::vector<Rgb>{{124, 124, 124}}));

    Mix offset;
    offset.m[1][3] = 50;
    // 50 percent of 255 is cut to 127: 100 becomes 227, and 200 is held at 255.
    EXPECT_EQ(Apply<CRgbMixerFilter>(offset.Text().c_str(), {{100, 1, 2}, {200, 1, 2}}),
              (std::vector<Rgb>{{227, 1, 2}, {255, 1, 2}}));

    Mix shifted;
    shifted.rgb[1] = 1, shifted.m[1][0] = 150;
    // The shifted weights 134, -16, -16 give 134 - 15 - 15 = 104.
    EXPECT_EQ(Apply<CRgbMixerFilter>(shifted.Text().c_str(), {{100, 100, 100}}), (std::vector<Rgb>{{104, 100, 100}}));

    // Without row R the key goes to red; rows G and B take K for their own input.
    Mix key = mono;
    key.onR = 0;
    key.m[2][0] = 100, key.m[2][1] = 0;   // green := red
    key.m[3][1] = 100, key.m[3][2] = 50;  // blue := green + K / 2
    // K is 124. Green takes the original red, 200, not the K that red outputs; blue is 100 + 62 =
    // 162.
    EXPECT_EQ(Apply<CRgbMixerFilter>(key.Text().c_str(), {{200, 100, 50}}), (std::vector<Rgb>{{124, 200, 162}}));

    // A gamma constant: 100 gives 0.75, -100 gives 3 (truncated, no rounding).
    Mix gamma;
    gamma.con[1] = gamma.con[2] = 1, gamma.m[1][3] = 100, gamma.m[2][3] = -100;
    EXPECT_EQ(Apply<CRgbMixerFilter>(gamma.Text().c_str(), {{64, 128, 9}}),
              (std::vector<Rgb>{{int(255 * std::pow(64 / 255.0, 0.75)), int(255 * std::pow(128 / 255.0, 3.0)), 9}}));
}

TEST(RgbMixerFilter, ParameterTextAndFailures) {
    auto filter = filtertest::MakeFilter<CRgbMixerFilter>();
    EXPECT_TRUE(filter->IsParamChanged());
    const std::string defaults = Mix{}.Text();
    EXPECT_EQ(Text(*filter, false), defaults);
    EXPECT_EQ(Text(*filter, true),
              "BOnK=1, BOnR=0, BOnG=0, BOnB=0, BBypass=1,BRgb0=0, BRgb1=1, BRgb2=1, BRgb3=1,BCon0=1, BCon1=1, "
              "BCon2=1, BCon3=1,kR=-001, kG=-001, kB=-001, kC=-001,rR=-001, rG=-001, rB=-001, rC=-001,gR=-001, "
              "gG=-001, gB=-001, gC=-001,bR=-001, bG=-001, bB=-001, bC=-001");
    // The buffer has to be larger than 500 however short the text is.
    EXPECT_EQ(Text(*filter, false, 500), "");
    EXPECT_EQ(Text(*filter, false, 501), defaults);
    Mix other;
    other.onK = 1, other.con[3] = 1, other.m[3][3] = -200, other.m[0][1] = 17;
    Accept(*filter, other.Text().c_str());
    EXPECT_FALSE(filter->IsParamChanged());
    EXPECT_EQ(Text(*filter, true), other.Text());
    // One above the largest 32-bit int: the call succeeds and rG keeps its value.
    EXPECT_EQ(filter->SetParameters("rG=2147483648", 1), S_OK);
    EXPECT_EQ(Text(*filter, false), other.Text());

    ExpectFailureAndStop<CRgbMixerFilter>(Mix{}.Text().c_str());

    // The On flags come from the accepted set: a row switched on after the
    // change test waits for the next one.
    RowPicture in(2, 1), out(2, 1);
    in.Fill(50, 100, 200);
    BandSourcePicture source(in);
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    Accept(*filter, Mix{}.Text().c_str());
    ASSERT_EQ(filter->SetParameters("BOnK=1", 1), S_OK);
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    // With K in force this pixel would be 124 in all three colours; the unchanged colour shows
    // that the pull still used the accepted set.
    EXPECT_EQ((Rgb{out.Pixel(1, 0)[2], out.Pixel(1, 0)[1], out.Pixel(1, 0)[0]}), (Rgb{200, 100, 50}));
    filter->SetSource(nullptr);
}

}  // namespace
