/*
 * Checks three tone filters: brightness, contrast and saturation, histogram equalisation, and a
 * curve filter working on luminance and chroma. Lookup tables are read directly after Accept,
 * single colours go through Apply, and whole pictures are pulled from a BandSourcePicture linked
 * as the source. The later tests cover what the filters share: parameter text, stopping, a failing
 * source, separate pixel and mask pulls, and equal bytes for one and four threads. Parameters live
 * in two sets, and SetParameters changes only the current one until the change test accepts it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "VeviVevade/color/tone/ToneFilters.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using namespace tonetest;
using filtertest::MakeFilter;

// Brightness is a percentage of 255 added to the level, so 20 adds 51: 203 becomes 254 and 204
// just reaches 255. Contrast spreads or squeezes levels around the middle, and even -100 leaves a
// narrow range, 121 to 133.
TEST(BrightnessContrastFilter, TableValues) {
    struct Case {
        const char* text;
        int level, expected;
    } cases[] = {
        {"Brightness=020, Contrast=000", 0, 51},     {"Brightness=020, Contrast=000", 100, 151},
        {"Brightness=020, Contrast=000", 204, 255},  {"Brightness=020, Contrast=000", 203, 254},
        {"Brightness=100, Contrast=000", 0, 255},    {"Brightness=-100, Contrast=000", 255, 0},
        {"Brightness=000, Contrast=033", 100, 52},   {"Brightness=000, Contrast=033", 127, 126},
        {"Brightness=000, Contrast=033", 128, 128},  {"Brightness=000, Contrast=033", 150, 188},
        {"Brightness=000, Contrast=033", 200, 255},  {"Brightness=000, Contrast=-100", 0, 121},
        {"Brightness=000, Contrast=-100", 255, 133}, {"Brightness=000, Contrast=000", 77, 77},
        {"Brightness=050, Contrast=99999", 0, 0},  // an infinite gain: held to the byte range
    };
    for (const Case& c : cases) {
        // A new filter for each case, since a member missing from a text keeps its earlier value.
        // The table is ready after Accept, with no source linked.
        auto filter = MakeFilter<CBrightnessContrastFilter>();
        Accept(*filter, c.text);
        EXPECT_EQ(filter->Table()[c.level], c.expected) << c.text << " level " << c.level;
    }
    // Brightness 100 lifts every level to 255, the midpoint and 0 too.
    auto filter = MakeFilter<CBrightnessContrastFilter>();
    Accept(*filter, "Brightness=100");
    for (int i = 0; i < 256; ++i) ASSERT_EQ(filter->Table()[i], 255) << i;
}

TEST(BrightnessContrastFilter, PixelsAndTransformColor) {
    // All 0: every pixel unchanged.
    const std::vector<Rgb> colours = {{200, 100, 50}, {0, 0, 0}, {255, 255, 255}, {13, 250, 128}};
    EXPECT_EQ(Apply<CBrightnessContrastFilter>("Brightness=000, Contrast=000, Saturation=000", colours), colours);
    EXPECT_EQ(Apply<CBrightnessContrastFilter>("Brightness=020, Contrast=000, Saturation=000", colours),
              (std::vector<Rgb>{{251, 151, 101}, {51, 51, 51}, {255, 255, 255}, {64, 255, 179}}));

    // Saturation -100 greys colours at their lightness; greys stay.
    const auto grey = Apply<CBrightnessContrastFilter>("Saturation=-100", {{200, 100, 50}, {255, 0, 0}, {90, 90, 90}});
    // Lightness is the mean of the largest and smallest component: (200 + 50) / 2 = 125, and (255
    // + 0) / 2 is cut to 127.
    EXPECT_EQ(grey, (std::vector<Rgb>{{125, 125, 125}, {127, 127, 127}, {90, 90, 90}}));
    // Saturation 100 (factor 101) and 101 (no bound) saturate fully.
    for (const char* text : {"Saturation=100", "Saturation=101"})
        EXPECT_EQ(Apply<CBrightnessContrastFilter>(text, {{150, 100, 100}}), (std::vector<Rgb>{{250, 0, 0}})) << text;

    auto filter = MakeFilter<CBrightnessContrastFilter>();
    Accept(*filter, "Brightness=020, Contrast=000, Saturation=-100");
    ColorRGBA colour{50, 100, 200, 7};  // blue, green, red, alpha
    EXPECT_EQ(filter->TransformColor(colour), S_OK);
    // Brightness gives (251, 151, 101), whose lightness is (251 + 101) / 2 = 176. Alpha passes
    // through.
    EXPECT_EQ((std::array{int(colour.red), int(colour.green), int(colour.blue), int(colour.alpha)}),
              (std::array{176, 176, 176, 7}));  // (251, 151, 101) greyed at its lightness
}

TEST(HistoFilter, EqualisesTheRectangle) {
    // One grey level y > 0 turns white; black stays black.
    for (const char* text : {"Intensity=100", "Intensity=000", "Intensity=050"}) {
        EXPECT_EQ(Apply<CHistoFilter>(text, {{40, 40, 40}, {40, 40, 40}}),
                  (std::vector<Rgb>{{255, 255, 255}, {255, 255, 255}}));
        // A blue of 1 is too dark to leave level 0, so that pixel turns black as well.
        EXPECT_EQ(Apply<CHistoFilter>(text, {{0, 0, 0}, {0, 0, 1}}), (std::vector<Rgb>{{0, 0, 0}, {0, 0, 0}}));
    }
    // Two levels, plain equalisation: the lower to half, the upper to 255;
    // a colour keeps its hue (one factor for its three components).
    EXPECT_EQ(
        Apply<CHistoFilter>("Intensity=100", {{100, 100, 100}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200}}),
        (std::vector<Rgb>{{64, 64, 64}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}));
    // Intensity 0: each occupied level counts once.
    EXPECT_EQ(
        Apply<CHistoFilter>("Intensity=000", {{100, 100, 100}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200}}),
        (std::vector<Rgb>{{128, 128, 128}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}));
}

TEST(OptimizeFilter, RebuildsPixelsFromLuminanceAndChroma) {
    auto filter = MakeFilter<COptimizeFilter>();
    Accept(*filter, "Slider1=000, Slider2=000, Slider3=000, Slider4=000");
    for (int t = 0; t < 256; ++t) ASSERT_EQ(filter->Table()[t], t);  // identity curve
    // Even with an identity curve the trip through luminance and chroma is not exact: greys
    // survive, while colours may lose a few levels.
    EXPECT_EQ(Apply<COptimizeFilter>("Slider1=000", {{128, 128, 128}, {255, 0, 0}, {0, 0, 255}, {200, 100, 50}}),
              (std::vector<Rgb>{{128, 128, 128}, {254, 0, 0}, {0, 0, 252}, {199, 99, 49}}));

    // The sliders bend the curve: shadows up, highlights down, gamma.
    Accept(*filter, "Slider1=000, Slider2=050, Slider3=060, Slider4=000");
    EXPECT_EQ(filter->Table()[40], 70);    // 40 + 60 / 2
    EXPECT_EQ(filter->Table()[220], 210);  // 220 - 50 / 5
    EXPECT_EQ(filter->Table()[160], 160);
    EXPECT_EQ(filter->Table()[0], 0);
    EXPECT_EQ(filter->Table()[255], 255);
    // Slider2 and Slider3 go back to 0 so that the gamma is tested alone; the next text names only
    // Slider1 and relies on the others staying at 0.
    Accept(*filter, "Slider1=100, Slider2=000, Slider3=000");
    // 100 gives the exponent 0.2 and -100 its reciprocal, 5. Results are cut, not rounded.
    EXPECT_EQ(filter->Table()[64], static_cast<int>(255 * std::pow(64 / 255.0, 0.2)));
    Accept(*filter, "Slider1=-100");
    EXPECT_EQ(filter->Table()[128], static_cast<int>(255 * std::pow(128 / 255.0, 5.0)));

    // Slider4 is read from the current set: greyed without a change test.
    EXPECT_EQ(Apply<COptimizeFilter>("Slider4=-125", {{255, 0, 0}}), (std::vector<Rgb>{{127, 127, 127}}));
}

TEST(ToneFilters, ParameterText) {
    auto bc = MakeFilter<CBrightnessContrastFilter>();
    EXPECT_TRUE(bc->IsParamChanged());  // a fresh filter
    EXPECT_EQ(Text(*bc, false), "Brightness=000, Contrast=000, Saturation=000");
    // The accepted set starts at -1 throughout, which differs from the zeros of the current set,
    // so a fresh filter reports a change.
    EXPECT_EQ(Text(*bc, true), "Brightness=-001, Contrast=-001, Saturation=-001");
    Accept(*bc, "Brightness=020, Contrast=-5, Saturation=007");
    EXPECT_FALSE(bc->IsParamChanged());
    EXPECT_EQ(Text(*bc, true), "Brightness=020, Contrast=-005, Saturation=007");
    // Blanks before the number are skipped, and members the text does not name keep their values.
    EXPECT_EQ(bc->SetParameters("Contrast= 50", 0), S_OK);
    EXPECT_TRUE(bc->IsParamChanged());
    EXPECT_EQ(Text(*bc, false), "Brightness=020, Contrast=050, Saturation=007");
    EXPECT_EQ(Text(*bc, true), "Brightness=020, Contrast=-005, Saturation=007");  // until the change test
    // The text has 44 characters and would fit; the buffer still has to be larger than 50.
    EXPECT_EQ(Text(*bc, false, 50), "");                                          // the minimum writes nothing
    EXPECT_EQ(Text(*bc, false, 51), "Brightness=020, Contrast=050, Saturation=007");
    // A number beyond 32 bits reads as none: its member stays, the rest
    // of the text applies.
    EXPECT_EQ(bc->SetParameters("Brightness=99999999999, Contrast=001", 0), S_OK);
    EXPECT_EQ(Text(*bc, false), "Brightness=020, Contrast=001, Saturation=007");
    EXPECT_EQ(bc->SetParameters(nullptr, 0), E_POINTER);

    auto histo = MakeFilter<CHistoFilter>();
    // A colon after the name is read like an equals sign.
    EXPECT_EQ(histo->SetParameters("Intensity:050", 0), S_OK);
    EXPECT_EQ(Text(*histo, false), "Intensity=050");
    EXPECT_EQ(Text(*histo, false, 30), "");
    EXPECT_EQ(Text(*histo, false, 31), "Intensity=050");

    // The optimise text is up to 54 characters against a minimum of 30: a
    // buffer too short for it gets nothing, never a part.
    auto optimize = MakeFilter<COptimizeFilter>();
    optimize->SetParameters("Slider1=-100, Slider2=-100, Slider3=-100, Slider4=-100", 0);
    // The text has 54 characters, so the terminating zero needs a buffer of 55.
    EXPECT_EQ(Text(*optimize, false, 54), "");
    EXPECT_EQ(Text(*optimize, false, 55), "Slider1=-100, Slider2=-100, Slider3=-100, Slider4=-100");
}

TEST(ToneFilters, StopSourceFailureAndRowArrays) {
    RowPicture in(8, 6);
    in.Randomize(5, true);
    BandSourcePicture source(in);
    auto filter = MakeFilter<CBrightnessContrastFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, "Brightness=020");

    // Stopped before the first row: S_FALSE, nothing changed, flags kept.
    RowPicture out(8, 6);
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    // The output holds the source's own bytes: the source had delivered its rows, but none was
    // brightened.
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_TRUE(filter->OutputChanged());
    filter->StopBlit(false);

    // A source that fails: S_FALSE, flags kept, for every tone filter.
    source.blitResult = E_FAIL;
    // The source's E_FAIL is not passed on; the caller sees S_FALSE, as after a stop.
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged() || filter->InputChanged());
    source.blitResult = S_OK;

    // Pixels only, mask only and both agree; the mask passes unchanged.
    RowPicture both(8, 6), pixels(8, 6), mask(8, 6);
    EXPECT_EQ(filtertest::PullAll(*filter, both), S_OK);
    // Only a completed pull clears the change flags; the stop and the failure above left them set,
    // so the work is done again.
    EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged());
    // Either row array may be null, and the one that is given must get the same bytes as in a
    // joint pull.
    EXPECT_EQ(filter->Blit(0, 0, 0, 0, 8, 6, pixels.Rows(), nullptr), S_OK);
    EXPECT_EQ(filter->Blit(0, 0, 0, 0, 8, 6, nullptr, mask.MaskRows()), S_OK);
    EXPECT_EQ(both.pixels, pixels.pixels);
    EXPECT_EQ(both.mask, mask.mask);
    EXPECT_EQ(both.mask, in.mask);
    // 20 percent of 255 is 51; contrast and saturation are still at 0, so the sum held at 255 is
    // the whole effect.
    for (std::size_t i = 0; i < in.pixels.size(); ++i) ASSERT_EQ(both.pixels[i], std::min(255, in.pixels[i] + 51));
    filter->SetSource(nullptr);

    // The unary plus turns each lambda into a plain function pointer. Without it the two entries
    // would have different types and the list could not be deduced.
    for (auto make : {+[] { return static_cast<CVeviVevade*>(new CHistoFilter); },
                      +[] { return static_cast<CVeviVevade*>(new COptimizeFilter); }}) {
        filtertest::FilterPtr<CVeviVevade> other(make());
        // The object comes from a bare new, so the test takes a reference before linking it.
        static_cast<IAnimFilter*>(other.get())->AddRef();
        filtertest::LinkAndAccept(*other, source);
        other->StopBlit(true);
        EXPECT_EQ(filtertest::PullAll(*other, out), S_FALSE);
        other->StopBlit(false);
        source.blitResult = E_FAIL;
        EXPECT_EQ(filtertest::PullAll(*other, out), S_FALSE);
        EXPECT_TRUE(other->InputChanged());
        // The source is shared by both rounds, so it must work again before this pull and before
        // the next filter is linked.
        source.blitResult = S_OK;
        EXPECT_EQ(filtertest::PullAll(*other, out), S_OK);
        EXPECT_FALSE(other->InputChanged() || other->OutputChanged());
        other->SetSource(nullptr);
    }
}

TEST(ToneFilters, ThreadsGiveTheBytesOfOneThread) {
    // The 157 rows do not divide evenly by 4, so the bands cannot all have the same height.
    RowPicture in(301, 157);
    in.Randomize(9, true);
    struct Run {
        // A factory rather than an object, because each thread count needs a fresh filter that has
        // nothing computed yet.
        CVeviVevade* (*make)();
        const char* text;
    } runs[] = {
        {+[] { return static_cast<CVeviVevade*>(new CBrightnessContrastFilter); },
         "Brightness=010, Contrast=020, Saturation=-050"},
        {+[] { return static_cast<CVeviVevade*>(new CBrightnessContrastFilter); },
         "Brightness=-10, Contrast=020, Saturation=000"},
        {+[] { return static_cast<CVeviVevade*>(new CHistoFilter); }, "Intensity=070"},
        {+[] { return static_cast<CVeviVevade*>(new COptimizeFilter); },
         "Slider1=020, Slider2=030, Slider3=-40, Slider4=050"},
    };
    for (const Run& run : runs) {
        std::vector<unsigned char> results[2];
        for (int i = 0; i < 2; ++i) {
            // First one thread as the yardstick, then four. The setting is not tied to a filter,
            // so it is put back to 0 after each pair of runs.
            filter_testing::SetRowBandThreads(i == 0 ? 1 : 4);
            BandSourcePicture source(in);
            filtertest::FilterPtr<CVeviVevade> filter(run.make());
            static_cast<IAnimFilter*>(filter.get())->AddRef();
            filtertest::LinkAndAccept(*filter, source);
            Accept(*filter, run.text);
            RowPicture out(301, 157);
            ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
            results[i] = out.pixels;
            filter->SetSource(nullptr);
        }
        filter_testing::SetRowBandThreads(0);
        EXPECT_EQ(results[0], results[1]) << run.text;
        // Guards the comparison above, which would also hold if both runs had passed the picture
        // through unfiltered.
        EXPECT_NE(results[0], in.pixels) << run.text;
    }
}

}  // namespace
