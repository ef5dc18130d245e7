#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/geometry/NeighbourhoodFilters.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using namespace tonetest;
using filtertest::MakeFilter;

// One member of the family, made fresh, with its key and the weights of its
// kernel at strength f (percent / 100): centre, side, diagonal (-1, -1),
// diagonal (+1, +1), the other two diagonals.
struct Member {
    const char* name;
    std::function<filtertest::FilterPtr<CVeviVevade>()> make;
    const char* key;
    const char* progId;
    int type;
    std::function<void(double f, double w[3][3])> weights;  // w[row + 1][column + 1]
};

template <class Filter>
std::function<filtertest::FilterPtr<CVeviVevade>()> HeldFilterMaker() {
    return [] {
        auto made = MakeFilter<Filter>();
        return filtertest::FilterPtr<CVeviVevade>(made.release());
    };
}

const Member kMembers[] = {
    {"sharpen", HeldFilterMaker<CSharpenFilter>(), "Sharpness", "QVFilter.Sharpen.1", 22,
     [](double f, double w[3][3]) {
         for (int i = 0; i < 3; ++i)
             for (int j = 0; j < 3; ++j) w[i][j] = (i == 1) != (j == 1) ? -f : 0;
         w[1][1] = 1 + 4 * f;
     }},
    {"blur", HeldFilterMaker<CBlurFilter>(), "Blurness", "QVFilter.Blur.1", 23,
     [](double f, double w[3][3]) {
         for (int i = 0; i < 3; ++i)
             for (int j = 0; j < 3; ++j) w[i][j] = 4 * f / 37;
         w[1][1] = 1 - f + 5 * f / 37;
     }},
    {"emboss", HeldFilterMaker<CEmbossFilter>(), "EmbossStrength", "QVFilter.Emboss.1", 41,
     [](double f, double w[3][3]) {
         for (int i = 0; i < 3; ++i)
             for (int j = 0; j < 3; ++j) w[i][j] = 0;
         w[1][1] = 1 - f;
         w[0][0] = 2 * f;
         w[2][2] = -2 * f;
     }},
    {"find edges", HeldFilterMaker<CFindEdgesFilter>(), "EdgeEnhance", "QVFilter.FindEdges.1", 40,
     [](double f, double w[3][3]) {
         for (int i = 0; i < 3; ++i)
             for (int j = 0; j < 3; ++j) w[i][j] = f;
         w[1][1] = 1 - 9 * f;
     }},
};

std::string KeyText(const Member& m, int strength) { return std::string(m.key) + "=" + std::to_string(strength); }

// The whole picture pulled through a member at a strength.
void PullThrough(const Member& m, int strength, RowPicture& in, RowPicture& out) {
    BandSourcePicture source(in);
    auto filter = m.make();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, KeyText(m, strength).c_str());
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    filter->SetSource(nullptr);
}

// The result from the weights: neighbours outside the picture or absent
// (mask 255) give their weight to the pixel; each channel clamped to 0..255
// and truncated.
void NeighbourhoodReference(const Member& m, int strength, RowPicture& in, RowPicture& expected) {
    double w[3][3];
    m.weights(strength / 100.0, w);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            double local[3][3];
            double moved = 0;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    const int ny = y + i - 1, nx = x + j - 1;
                    const bool missing =
                        ny < 0 || ny >= in.height || nx < 0 || nx >= in.width || in.Mask(nx, ny) == 255;
                    local[i][j] = missing ? 0 : w[i][j];
                    if (missing) moved += w[i][j];
                }
            }
            local[1][1] += moved;
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        if (local[i][j] != 0) sum += local[i][j] * in.Pixel(x + j - 1, y + i - 1)[c];
                sum += 1e-7;  // sums that are whole in exact arithmetic
                expected.Pixel(x, y)[c] = static_cast<unsigned char>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
            }
            expected.Mask(x, y) = in.Mask(x, y);
        }
    }
}

TEST(NeighbourhoodFilters, SinglePixelsAndUniformAreas) {
    struct Case {
        int member, strength;
        int background, dot;                 // grey levels of the 7 x 7 picture and its centre pixel
        int centre, side, diagonal, corner;  // expected at the centre, (3, 4), (4, 4) and (0, 0)
    } cases[] = {
        {0, 100, 0, 100, 255, 0, 0, 0},         // sharpen: 500 clamped, side neighbours negative
        {0, 100, 77, 77, 77, 77, 77, 77},       // sharpen keeps a uniform area, border included
        {1, 100, 0, 255, 34, 27, 27, 0},        // blur: 255 x 5 / 37 and 255 x 4 / 37
        {2, 100, 200, 200, 0, 0, 0, 0},         // emboss: uniform areas black
        {2, 50, 200, 200, 100, 100, 100, 100},  // emboss at 50 halves them
        {3, 100, 90, 90, 0, 0, 0, 0},           // find edges: uniform areas 0, border pixels too
        {1, 0, 12, 240, 240, 12, 12, 12},       // strength 0: the identity
    };
    for (const Case& c : cases) {
        const Member& m = kMembers[c.member];
        RowPicture in(7, 7, static_cast<unsigned char>(c.background)), out(7, 7, 1, 1);
        std::fill(in.Pixel(3, 3), in.Pixel(3, 3) + 3, static_cast<unsigned char>(c.dot));
        PullThrough(m, c.strength, in, out);
        const std::string label = std::string(m.name) + " " + std::to_string(c.strength);
        EXPECT_EQ(out.Pixel(3, 3)[1], c.centre) << label;
        EXPECT_EQ(out.Pixel(3, 4)[1], c.side) << label;
        EXPECT_EQ(out.Pixel(4, 4)[1], c.diagonal) << label;
        EXPECT_EQ(out.Pixel(0, 0)[1], c.corner) << label;
        EXPECT_EQ(out.Mask(0, 0), 0) << label;
    }
}

TEST(NeighbourhoodFilters, MatchTheirWeightsOnRandomPicturesAndMasks) {
    for (const Member& m : kMembers) {
        for (int strength : {0, 37, 100, 255}) {
            RowPicture in(53, 41);
            in.Randomize(static_cast<unsigned>(strength + 11), true);
            RowPicture expected(53, 41);
            NeighbourhoodReference(m, strength, in, expected);
            for (int threads : {1, 4}) {
                filter_testing::SetRowBandThreads(threads);
                RowPicture out(53, 41);
                PullThrough(m, strength, in, out);
                ASSERT_EQ(out.pixels, expected.pixels) << m.name << " " << strength << " threads " << threads;
                ASSERT_EQ(out.mask, expected.mask) << m.name;
            }
        }
    }
    filter_testing::SetRowBandThreads(0);

    // A rectangle pulled to an offset is the same part of the whole result.
    const Member& m = kMembers[0];
    RowPicture in(30, 20);
    in.Randomize(4, true);
    RowPicture expected(30, 20), out(14, 12);
    NeighbourhoodReference(m, 80, in, expected);
    BandSourcePicture source(in);
    auto filter = m.make();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, KeyText(m, 80).c_str());
    ASSERT_EQ(filter->Blit(2, 1, 9, 6, 12, 11, out.Rows(), out.MaskRows()), S_OK);
    filter->SetSource(nullptr);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE(std::equal(out.Pixel(2 + x, 1 + y), out.Pixel(2 + x, 1 + y) + 3, expected.Pixel(9 + x, 6 + y)))
                << x << "," << y;
}

TEST(NeighbourhoodFilters, ParameterTexts) {
    for (const Member& m : kMembers) {
        auto filter = m.make();
        int type = 0;
        filter->GetType(&type);
        EXPECT_EQ(type, m.type) << m.name;
        EXPECT_STREQ(filter->Name(), m.progId);
        // A new filter reports a change first (accepted 255, current 0).
        EXPECT_TRUE(filter->IsParamChanged()) << m.name;
        EXPECT_EQ(Text(*filter, true), KeyText(m, 255) + (m.type == 22 ? ",ExtraParam=|SHARP|" : "")) << m.name;

        // The low byte of the number, no clamping; a missing key means 0.
        struct Case {
            std::string text;
            int stored;
        } cases[] = {
            {KeyText(m, 300), 44},
            {"x=1, " + KeyText(m, 7) + ", y=2", 7},
            {KeyText(m, -1), 255},
            {"Other=50", 0},
            {std::string(m.key) + "=abc", 0},
            {std::string(m.key) + " 50", 0},  // the key must stand right before "="
        };
        for (const Case& c : cases) {
            ASSERT_EQ(filter->SetParameters(KeyText(m, 9).c_str(), 1), S_OK);
            ASSERT_EQ(filter->SetParameters(c.text.c_str(), 1), S_OK);
            char expected[64];
            std::snprintf(expected, sizeof expected, "%s=%.3d%s", m.key, c.stored,
                          m.type == 22 ? ",ExtraParam=|SHARP|" : "");
            EXPECT_EQ(Text(*filter, false), expected) << c.text;
        }
        // The text is written into buffers longer than 30 only, and only
        // whole: the sharpen text (32 characters) needs 33.
        const int fits = m.type == 22 ? 33 : 31;
        EXPECT_EQ(Text(*filter, false, 30), "");
        EXPECT_EQ(Text(*filter, false, fits - 1), "") << m.name;
        EXPECT_EQ(Text(*filter, false, fits), Text(*filter, false)) << m.name;
        EXPECT_EQ(filter->SetParameters(nullptr, 1), E_POINTER);
        // A number beyond 32 bits reads as none: 0, as a missing number does.
        ASSERT_EQ(filter->SetParameters(KeyText(m, 0).c_str(), 1), S_OK);
        const std::string zero = Text(*filter, false);
        ASSERT_EQ(filter->SetParameters(KeyText(m, 7).c_str(), 1), S_OK);
        EXPECT_EQ(filter->SetParameters((KeyText(m, 1) + "0000000000").c_str(), 1), S_OK);
        EXPECT_EQ(Text(*filter, false), zero) << m.name;
    }
}

TEST(NeighbourhoodFilters, StopAndSourceFailureKeepTheFlags) {
    ExpectFailureAndStop<CSharpenFilter>("Sharpness=100");
    ExpectFailureAndStop<CFindEdgesFilter>("EdgeEnhance=050");
}

}  // namespace
