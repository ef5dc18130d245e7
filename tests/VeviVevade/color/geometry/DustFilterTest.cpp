#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VeviVevade/color/geometry/DustFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using namespace tonetest;
using filtertest::MakeFilter;

int Brightness(RowPicture& p, int x, int y) { return p.Pixel(x, y)[0] + p.Pixel(x, y)[1] + p.Pixel(x, y)[2]; }

// The dust rule pixel by pixel: a pixel of the inner area whose 11 x 11
// window (clipped to the picture) holds at most n pixels with brightness in
// (b - t, b + t) becomes the truncated mean of its 3 x 3 neighbourhood.
void DustReference(RowPicture& in, int n, int t, RowPicture& expected) {
    expected.pixels = in.pixels;
    expected.mask = in.mask;
    for (int j = 1; j < in.height - 1; ++j) {
        for (int k = 1; k < in.width - 1; ++k) {
            const int b = Brightness(in, k, j);
            int count = 0;
            for (int y = std::max(0, j - 5); y <= std::min(in.height - 1, j + 5); ++y)
                for (int x = std::max(0, k - 5); x <= std::min(in.width - 1, k + 5); ++x)
                    if (b - t < Brightness(in, x, y) && Brightness(in, x, y) < b + t) ++count;
            if (count > n) continue;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = j - 1; y <= j + 1; ++y)
                    for (int x = k - 1; x <= k + 1; ++x) sum += in.Pixel(x, y)[c];
                expected.Pixel(k, j)[c] = static_cast<unsigned char>(sum / 9);
            }
        }
    }
}

HRESULT Dust(const std::string& text, RowPicture& in, RowPicture& out) {
    BandSourcePicture source(in);
    auto filter = MakeFilter<CStaubFilter>();
    filtertest::LinkAndAccept(*filter, source);
    if (!text.empty()) Accept(*filter, text.c_str());
    const HRESULT hr = filtertest::PullAll(*filter, out);
    filter->SetSource(nullptr);
    return hr;
}

void SetGrey(RowPicture& p, int x, int y, int level) {
    std::fill(p.Pixel(x, y), p.Pixel(x, y) + 3, static_cast<unsigned char>(level));
}

TEST(DustFilter, SpecksWithTheDefaults) {
    // A uniform picture stays.
    RowPicture uniform(20, 15, 123), out(20, 15);
    ASSERT_EQ(Dust("", uniform, out), S_OK);
    EXPECT_EQ(out.pixels, uniform.pixels);

    // A white pixel on black: trunc(255 / 9) = 28; the black around it stays.
    RowPicture dot(20, 15, 0);
    SetGrey(dot, 9, 7, 255);
    ASSERT_EQ(Dust("", dot, out), S_OK);
    EXPECT_EQ(out.Pixel(9, 7)[0], 28);
    EXPECT_EQ(out.Pixel(9, 7)[2], 28);
    EXPECT_EQ(out.Pixel(10, 7)[1], 0);

    // A 2 x 2 speck: each of the four has 4 similar pixels; each becomes the
    // mean of its 3 x 3 neighbourhood (4 x 200 / 9 = 88).
    RowPicture speck(20, 15, 10);
    for (int y : {7, 8})
        for (int x : {9, 10}) SetGrey(speck, x, y, 200);
    ASSERT_EQ(Dust("", speck, out), S_OK);
    for (int y : {7, 8})
        for (int x : {9, 10}) EXPECT_EQ(out.Pixel(x, y)[1], (4 * 200 + 5 * 10) / 9) << x << "," << y;
    EXPECT_EQ(out.Pixel(11, 7)[1], 10);
}

TEST(DustFilter, LimitsAndSmallPictures) {
    RowPicture noise(24, 18);
    noise.Randomize(9, true);
    struct Case {
        const char* text;
        int width, height;
        bool unchanged;
    } cases[] = {
        {"MaxRgnSize=-1, GrayTolerance=045", 24, 18, true},  // nothing is a speck
        {"MaxRgnSize=-1, GrayTolerance=000", 24, 18, true},
        {"MaxRgnSize=000, GrayTolerance=000", 24, 18, false},  // a box blur of the inner area
        {"MaxRgnSize=200, GrayTolerance=99999", 24, 18, false},
        {"", 2, 18, true},  // no inner pixel
        {"", 24, 1, true},
        {"MaxRgnSize=000, GrayTolerance=000", 1, 1, true},
    };
    for (const Case& c : cases) {
        RowPicture in(c.width, c.height), out(c.width, c.height), expected(c.width, c.height);
        in.Randomize(9, true);
        ASSERT_EQ(Dust(c.text, in, out), S_OK) << c.text;
        if (c.unchanged) {
            EXPECT_EQ(out.pixels, in.pixels) << c.text << " " << c.width << "x" << c.height;
        } else {
            int n = 5, t = 45;
            std::sscanf(c.text, "MaxRgnSize=%d, GrayTolerance=%d", &n, &t);
            DustReference(in, n, t, expected);
            EXPECT_EQ(out.pixels, expected.pixels) << c.text;
            // Every inner pixel replaced: the first inner pixel is the mean.
            int sum = 0;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) sum += in.Pixel(x, y)[0];
            EXPECT_EQ(out.Pixel(1, 1)[0], sum / 9) << c.text;
        }
        EXPECT_EQ(out.mask, in.mask) << c.text;
    }
}

TEST(DustFilter, MatchesTheRuleOnRandomPicturesAndMasks) {
    // Smooth ramps with specks and noise, so that both outcomes occur in the
    // lanes and at the edges.
    RowPicture in(83, 47);
    in.Randomize(17, true);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            unsigned char* p = in.Pixel(x, y);
            if ((x * 7 + y * 13) % 11 != 0) {
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>((x * 3 + y * 2 + c * 40 + p[c] % 24) & 255);
            }
        }
    const char* texts[] = {"", "MaxRgnSize=015, GrayTolerance=090", "MaxRgnSize=002, GrayTolerance=015",
                           "MaxRgnSize=060, GrayTolerance=030"};
    for (const char* text : texts) {
        int n = 5, t = 45;
        std::sscanf(text, "MaxRgnSize=%d, GrayTolerance=%d", &n, &t);
        RowPicture expected(83, 47);
        DustReference(in, n, t, expected);
        ASSERT_NE(expected.pixels, in.pixels) << text;
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            RowPicture out(83, 47);
            ASSERT_EQ(Dust(text, in, out), S_OK);
            ASSERT_EQ(out.pixels, expected.pixels) << text << " threads " << threads;
            ASSERT_EQ(out.mask, in.mask);
        }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(DustFilter, ComputesEachRectangleOnceAndAnotherAnew) {
    RowPicture in(40, 30, 0);
    SetGrey(in, 10, 10, 255);  // a speck in the first rectangle only
    BandSourcePicture source(in);
    auto filter = MakeFilter<CStaubFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "MaxRgnSize=005, GrayTolerance=045");
    RowPicture out(25, 25);
    const int pulls = source.blitCalls;

    // The rectangle from (5, 5) lands at (2, 3) of the rows.
    ASSERT_EQ(filter->Blit(2, 3, 5, 5, 20, 20, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(out.Pixel(7, 8)[0], 28);
    EXPECT_EQ(source.blitCalls, pulls + 1);
    ASSERT_EQ(filter->Blit(2, 3, 5, 5, 20, 20, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(source.blitCalls, pulls + 1);  // reused

    // Another rectangle of the same size is computed from its own pixels.
    ASSERT_EQ(filter->Blit(0, 0, 15, 5, 20, 20, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(source.blitCalls, pulls + 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(out.Pixel(x, y)[0], 0) << x << "," << y;

    // A change of the parameters computes again.
    Accept(*filter, "MaxRgnSize=-01");
    ASSERT_EQ(filter->Blit(2, 3, 5, 5, 20, 20, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(source.blitCalls, pulls + 3);
    EXPECT_EQ(out.Pixel(7, 8)[0], 255);
    filter->SetSource(nullptr);
}

TEST(DustFilter, ParametersStopAndFailure) {
    auto filter = MakeFilter<CStaubFilter>();
    EXPECT_TRUE(filter->IsParamChanged());  // accepted -1, -1
    EXPECT_EQ(Text(*filter, false, 50), "");
    EXPECT_EQ(Text(*filter, false, 51), "MaxRgnSize=005, GrayTolerance=045");
    // A missing key keeps its value; values are not clamped.
    ASSERT_EQ(filter->SetParameters("GrayTolerance=300", 1), S_OK);
    EXPECT_EQ(Text(*filter, false), "MaxRgnSize=005, GrayTolerance=300");
    Accept(*filter, "MaxRgnSize=-7");
    EXPECT_EQ(Text(*filter, true), "MaxRgnSize=-007, GrayTolerance=300");
    EXPECT_FALSE(filter->IsParamChanged());
    int type = 0;
    filter->GetType(&type);
    EXPECT_EQ(type, 21);

    ExpectFailureAndStop<CStaubFilter>("MaxRgnSize=005, GrayTolerance=045");

    // Without a source the result is the cleared block.
    RowPicture cleared(6, 5, 99, 3);
    EXPECT_EQ(filtertest::PullAll(*filter, cleared), S_OK);
    EXPECT_EQ(cleared.pixels, std::vector<unsigned char>(90, 0));
    EXPECT_EQ(cleared.mask, std::vector<unsigned char>(30, 255));

    // A stop during the copy-out leaves the output marked changed: the next
    // pull computes again.
    RowPicture in(12, 9), out(12, 9);
    in.Randomize(2, false);
    BandSourcePicture source(in);
    auto stopped = MakeFilter<CStaubFilter>();
    filtertest::LinkAndAccept(*stopped, source);
    ASSERT_EQ(filtertest::PullAll(*stopped, out), S_OK);
    const int pulls = source.blitCalls;
    stopped->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*stopped, out), S_FALSE);
    EXPECT_TRUE(stopped->OutputChanged());
    stopped->StopBlit(false);
    EXPECT_EQ(filtertest::PullAll(*stopped, out), S_OK);
    EXPECT_EQ(source.blitCalls, pulls + 1);
    stopped->SetSource(nullptr);
}

}  // namespace
