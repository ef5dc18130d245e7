#pragma once
// What the tests of the tone and colour filters share: setting and accepting
// texts, pulling single colours through a filter, and comparing a
// filter with a per-pixel reference over random pictures, masks, pulled
// rectangles and thread counts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace tonetest {

using filtertest::Accept;
using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using filtertest::Text;
using Rgb = std::array<int, 3>;  // red, green, blue

// The filter's result for single colours: a row of them (mask level
// `maskLevel`) pulled through the filter from a fake source.
template <class Filter>
std::vector<Rgb> Apply(const char* text, const std::vector<Rgb>& colours, unsigned char maskLevel = 0) {
    const int n = static_cast<int>(colours.size());
    RowPicture in(n, 1, 0, maskLevel), out(n, 1);
    for (int x = 0; x < n; ++x) {
        unsigned char* p = in.Pixel(x, 0);
        p[0] = static_cast<unsigned char>(colours[x][2]);
        p[1] = static_cast<unsigned char>(colours[x][1]);
        p[2] = static_cast<unsigned char>(colours[x][0]);
    }
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<Filter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, text);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    filter->SetSource(nullptr);
    std::vector<Rgb> result;
    for (int x = 0; x < n; ++x) result.push_back({out.Pixel(x, 0)[2], out.Pixel(x, 0)[1], out.Pixel(x, 0)[0]});
    return result;
}

// Grey levels 0..255 through the filter: the filter's table as a curve.
template <class Filter>
std::vector<int> GreyCurve(const char* text, int channel = 0) {
    std::vector<Rgb> greys;
    for (int i = 0; i < 256; ++i) greys.push_back({i, i, i});
    std::vector<int> curve;
    for (const Rgb& c : Apply<Filter>(text, greys)) curve.push_back(c[channel]);
    return curve;
}

// The filter (fresh from `make`, text accepted) against `reference` (which
// turns one pixel, blue green red, into the expected bytes) on a random
// picture with a random mask: the whole picture and an inner rectangle
// pulled to an offset, with one thread and with four.  Masks pass unchanged.
// `prepare` may change the random picture first.
template <class Filter>
void ExpectReference(const char* text, const std::function<void(unsigned char* bgr)>& reference, unsigned seed = 3,
                     const std::function<void(RowPicture&)>& prepare = {}) {
    RowPicture in(97, 61);
    in.Randomize(seed, true);
    if (prepare) prepare(in);
    struct Pull {
        int destX, destY, srcX, srcY, width, height;
    } pulls[] = {{0, 0, 0, 0, 97, 61}, {3, 2, 5, 4, 40, 30}};
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        for (const Pull& pull : pulls) {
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
                    unsigned char expected[3];
                    std::copy(in.Pixel(pull.srcX + x, pull.srcY + y), in.Pixel(pull.srcX + x, pull.srcY + y) + 3,
                              expected);
                    reference(expected);
                    const unsigned char* got = out.Pixel(pull.destX + x, pull.destY + y);
                    ASSERT_TRUE(std::equal(expected, expected + 3, got))
                        << text << " threads " << threads << " pixel " << x << "," << y << ": expected "
                        << int(expected[2]) << "," << int(expected[1]) << "," << int(expected[0]) << " got "
                        << int(got[2]) << "," << int(got[1]) << "," << int(got[0]);
                    ASSERT_EQ(out.Mask(pull.destX + x, pull.destY + y), in.Mask(pull.srcX + x, pull.srcY + y));
                }
            }
        }
    }
    filter_testing::SetRowBandThreads(0);
}

// A filter's pull with a source that fails and with a stop: S_FALSE, the
// change flags kept (failure) or the output flag set (stop).
template <class Filter>
void ExpectFailureAndStop(const char* text) {
    RowPicture in(8, 6);
    in.Randomize(5, true);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<Filter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, text);
    RowPicture out(8, 6);
    source.blitResult = E_FAIL;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << text;
    EXPECT_TRUE(filter->OutputChanged() || filter->InputChanged()) << text;
    source.blitResult = S_OK;
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << text;
    EXPECT_TRUE(filter->OutputChanged()) << text;
    filter->StopBlit(false);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK) << text;
    EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged()) << text;
    filter->SetSource(nullptr);
}

}  // namespace tonetest
