/*
 * Checks CTonwertFilter, which sets black point, white point and midtone, against an independent
 * model and against fixed values. LevelsReference counts one luminance and three colour
 * histograms, takes the levels from them or from the manual settings, and returns a per-pixel
 * function that looks up the finished tables. Further tests pin single curve values, the automatic
 * clipping, the second pull, failures, and the parameter text in its current and accepted forms.
 * The model's statistics cover the whole picture, so it has to be built from the same pixels the
 * filter gets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VeviVevade/color/tone/LevelsFilter.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using namespace tonetest;

constexpr const char* kManual = "AutoContrast=0, AutoContrastRGB=0, AutoTone=0, Hi=000, Med=000, Lo=000";

// One parameter set. The cases fill it by position, so the field order matters: flags, then hi,
// med, lo, then the three additions in the same order.
struct Settings {
    bool autoContrast, autoContrastRgb, autoTone;
    int hi, med, lo, addhi, addmed, addlo;
    std::string Text() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "AutoContrast=%d, AutoContrastRGB=%d, AutoTone=%d, Hi=%d, Med=%d, Lo=%d, Addhi=%d, Addmed=%d, "
                      "Addlo=%d",
                      autoContrast, autoContrastRgb, autoTone, hi, med, lo, addhi, addmed, addlo);
        return text;
    }
};

// A plain reference of the whole-picture statistics and the tables.
int AutoMidtone(const long long hist[256], long long n, int black, int white) {
    long long s = 0;
    // Each level counts as one more than it is, and the mean takes that 1 off again. Levels up to
    // black count as 0 and levels from white on as 255.
    for (int level = 0; level < 256; ++level) s += hist[level] * (level <= black ? 1 : level < white ? level + 1 : 256);
    const float mean = float(s) / float(n) - 1;
    // The mean is measured against 100. Level 65 gives d = -35, f = 0.75 and a midtone of 50;
    // level 150 gives d = 50, f = 1.8 and -40.
    const int d = std::clamp(int(mean + 0.5f) - 100, -70, 125);
    const double f = d > 0 ? 1 + 2.0 * d / 125 : 1 - (0.5 * d / -70);
    if (f > 1) return std::max(int((1 - f) * 50), -100);
    if (f < 1) return std::min(int((1 - f) * 200), 100);
    return 0;
}

std::function<void(unsigned char*)> LevelsReference(RowPicture& in, const Settings& s) {
    long long hist[4][256] = {};
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const unsigned char* p = in.Pixel(x, y);
            // The weights add up to 256, so a grey pixel lands on its own level. Bytes are stored
            // blue, green, red.
            ++hist[0][(77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8];
            ++hist[1][p[2]], ++hist[2][p[1]], ++hist[3][p[0]];
        }
    // Half a percent of the pixels, cut to a whole number: 97 x 61 = 5917 pixels give 29, fewer
    // than 200 give 0.
    const long long pixels = static_cast<long long>(in.width) * in.height, n = pixels * 5 / 1000;
    int black[4], white[4];
    for (int c = 0; c < 4; ++c) {
        int low = 0, high = 255;
        // The index moves on after each addition, so low ends one above the level that filled the
        // quota and high one below it. With n = 0 neither loop runs and the range stays 0..255.
        for (long long sum = 0; sum < n;) sum += hist[c][low++];
        for (long long sum = 0; sum < n;) sum += hist[c][high--];
        // The limits 125 and 130 keep automatic white above black, so the scale below stays
        // finite. Manual values are not limited here: a case must keep lo below 255 - hi.
        black[c] = s.autoContrast ? std::clamp(low + s.addlo, 0, 125) : s.lo;
        white[c] = s.autoContrast ? std::clamp(high - s.addhi, 130, 255) : 255 - s.hi;
    }
    // One midtone, taken from the luminance histogram, serves all four tables even when the levels
    // are set per colour.
    const int m =
        s.autoTone ? std::clamp(AutoMidtone(hist[0], pixels, black[0], white[0]) + s.addmed, -100, 100) : s.med;
    // A midtone of 100 gives the exponent 0.5 and brightens; -100 gives 3 and darkens.
    const double gamma = m >= 0 ? 1 - m / 200.0 : 1 - m / 50.0;
    std::vector<std::vector<int>> tables(4, std::vector<int>(256));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i) {
            const float scale = 255.0f / float(white[c] - black[c]);
            // The stretch truncates while the gamma step below rounds; mixing up the two would
            // move results by one level.
            const int level = i <= black[c] ? 0 : i >= white[c] ? 255 : int(float(i - black[c]) * scale);
            tables[c][i] = std::clamp(int(255 * std::pow(level / 255.0, gamma) + 0.5), 0, 255);
        }
    const bool rgb = s.autoContrastRgb;
    // Captured by value, because the function is called after the local tables are gone.
    return [tables, rgb](unsigned char* p) {
        p[0] = static_cast<unsigned char>(tables[rgb ? 3 : 0][p[0]]);
        p[1] = static_cast<unsigned char>(tables[rgb ? 2 : 0][p[1]]);
        p[2] = static_cast<unsigned char>(tables[rgb ? 1 : 0][p[2]]);
    };
}

TEST(TonwertFilter, MatchesTheReference) {
    // A dull picture with a colour cast: blue 60..160, green 30..130, red 90..250.
    auto prepare = [](RowPicture& in) {
        for (std::size_t i = 0; i < in.pixels.size(); i += 3) {
            in.pixels[i] = static_cast<unsigned char>(60 + in.pixels[i] * 100 / 255);
            in.pixels[i + 1] = static_cast<unsigned char>(30 + in.pixels[i + 1] * 100 / 255);
            in.pixels[i + 2] = static_cast<unsigned char>(90 + in.pixels[i + 2] * 160 / 255);
        }
    };
    const Settings cases[] = {
        {false, false, false, 20, 0, 20, 0, 0, 0},  {false, false, false, 0, 60, 10, 0, 0, 0},
        {false, true, false, 30, -40, 0, 0, 0, 0},  {true, false, false, 0, 0, 0, 0, 0, 0},
        {true, true, false, 0, 0, 0, -10, 0, 20},   {true, true, true, 0, 0, 0, 0, 0, 0},
        {true, false, true, 0, 0, 0, 30, -50, -30}, {false, false, true, 0, 0, 0, 0, 80, 0},
    };
    for (const Settings& s : cases) {
        const std::string text = s.Text();
        // The statistics need a picture made with the same seed and the same prepare step that
        // ExpectReference receives.
        RowPicture in(97, 61);
        in.Randomize(11, true);
        prepare(in);
        ExpectReference<CTonwertFilter>(text.c_str(), LevelsReference(in, s), 11, prepare);
    }
}

TEST(TonwertFilter, ManualLevelsAndMidtone) {
    auto identity = GreyCurve<CTonwertFilter>(kManual);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(identity[i], i);

    const auto levels =
        GreyCurve<CTonwertFilter>("AutoContrast=0, AutoContrastRGB=0, AutoTone=0, Hi=020, Med=000, Lo=020");
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(levels[i], 0) << i;
    for (int i = 235; i < 256; ++i) EXPECT_EQ(levels[i], 255) << i;
    // Black 20 and white 235: (100 - 20) * 255 / 215 = 94.9, cut to 94.
    EXPECT_EQ(levels[100], 94);
    // Exponent 0.5 takes 64 to 127.7, rounded to 128; exponent 3 below takes 128 to 32.2, so 32.
    EXPECT_EQ(GreyCurve<CTonwertFilter>("AutoContrast=0, AutoContrastRGB=0, AutoTone=0, Hi=000, Med=100, Lo=000")[64],
              128);
    EXPECT_EQ(GreyCurve<CTonwertFilter>("AutoContrast=0, AutoContrastRGB=0, AutoTone=0, Hi=000, Med=-100, Lo=000")[128],
              32);
}

TEST(TonwertFilter, AutomaticLevels) {
    struct Case {
        int level;
        int32_t midtone;
    } cases[] = {{100, 0}, {30, 100}, {20, 100}, {65, 50}, {150, -40}, {225, -100}, {240, -100}};
    for (const Case& c : cases) {
        int32_t histogram[256] = {};
        // With all pixels on one level the mean is that level. 20 and 240 lie beyond the clamp and
        // give the same midtones as 30 and 225.
        histogram[c.level] = 1000;
        EXPECT_EQ(CTonwertFilter::ComputeAutoMidtone(histogram, 1000, 0, 255), c.midtone) << c.level;
    }

    // Fewer than 200 pixels: no clipping.  Darkest 0.5 % at 0: black point 1.
    for (int pixels : {190, 400}) {
        RowPicture in(pixels / 10, 10), out(pixels / 10, 10);
        in.Fill(128, 128, 128);
        in.Pixel(0, 0)[0] = in.Pixel(0, 0)[1] = in.Pixel(0, 0)[2] = 0;
        in.Pixel(1, 0)[0] = in.Pixel(1, 0)[1] = in.Pixel(1, 0)[2] = 0;
        BandSourcePicture source(in);
        auto filter = filtertest::MakeFilter<CTonwertFilter>();
        filtertest::LinkAndAccept(*filter, source);
        Accept(*filter, "AutoContrast=1, AutoContrastRGB=0, AutoTone=0");
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
        for (int c = 0; c < 4; ++c) {
            // For 400 pixels the quota is 2: the two black pixels fill it at level 0, and from
            // above level 128 fills it at once, leaving 127.
            EXPECT_EQ(filter->ClipLow(c), pixels < 200 ? 0 : 1) << pixels;
            EXPECT_EQ(filter->ClipHigh(c), pixels < 200 ? 255 : 127) << pixels;
        }
        EXPECT_EQ(filter->Histogram(0)[128], pixels - 2);

        // A second pull without a change answers from the copy.
        const int calls = source.blitCalls;
        ASSERT_EQ(filter->Blit(0, 0, 2, 3, 4, 5, out.Rows(), out.MaskRows()), S_OK);
        EXPECT_EQ(source.blitCalls, calls);
        filter->SetSource(nullptr);
    }
}

TEST(TonwertFilter, RefreshFailureStopAndEmptyPicture) {
    ExpectFailureAndStop<CTonwertFilter>("AutoContrast=1, AutoContrastRGB=1, AutoTone=1");

    RowPicture empty(0, 0), out(0, 0);
    BandSourcePicture source(empty);
    auto filter = filtertest::MakeFilter<CTonwertFilter>();
    filtertest::LinkAndAccept(*filter, source);
    EXPECT_EQ(filter->Blit(0, 0, 0, 0, 0, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(filter->WorkBlock2(), nullptr);
    filter->SetSource(nullptr);
}

TEST(TonwertFilter, ParameterText) {
    auto filter = filtertest::MakeFilter<CTonwertFilter>();
    EXPECT_TRUE(filter->IsParamChanged());
    const std::string text =
        "AutoContrast=1, AutoContrastRGB=0, AutoTone=0, Hi=000, Med=000, Lo=000, Addhi=000, Addmed=000, Addlo=000";
    EXPECT_EQ(Text(*filter, false), text);
    // The accepted set of a fresh filter has every flag opposite to the current one and -1 for
    // every number, so the first change test is bound to see a difference.
    EXPECT_EQ(Text(*filter, true),
              "AutoContrast=0, AutoContrastRGB=1, AutoTone=1, Hi=-001, Med=-001, Lo=-001, Addhi=-001, Addmed=-001, "
              "Addlo=-001");
    // The shortest text is 104 characters: a buffer above the minimum of 100
    // that cannot hold it gets nothing.
    EXPECT_EQ(Text(*filter, false, 100), "");
    EXPECT_EQ(Text(*filter, false, 104), "");
    EXPECT_EQ(Text(*filter, false, 105), text);

    // "AutoContrast" read before "AutoContrastRGB"; the longest text is not
    // cut to a short buffer.
    const std::string longest =
        "AutoContrast=0, AutoContrastRGB=1, AutoTone=1, Hi=100, Med=-100, Lo=100, Addhi=-100, Addmed=-100, "
        "Addlo=-100";
    Accept(*filter, longest.c_str());
    EXPECT_EQ(Text(*filter, true), longest);
    EXPECT_EQ(Text(*filter, false, static_cast<int>(longest.size())), "");
    EXPECT_EQ(Text(*filter, false, static_cast<int>(longest.size()) + 1), longest);
    // The number is 2 to the power of 32, which would wrap to 0 in 32 bits; instead Med keeps its
    // -100 and the call still succeeds.
    EXPECT_EQ(filter->SetParameters("Med=4294967296", 1), S_OK);
    EXPECT_EQ(Text(*filter, false), longest);
}

}  // namespace
