// The percentage scaling filter and the resampler it carries.
#include <gtest/gtest.h>

#include "tests/VeviVevade/color/geometry/ResampleReference.h"
#include "tests/VeviVevade/color/geometry/ScaleTestSupport.h"

namespace {

using namespace scaletest;
using filtertest::FilterPtr;
using filtertest::MakeFilter;
using testsupport::filters::FakeTargetPicture;

// Builds the parameter text the filter parses. The horizontal percentage comes first, and the
// defaults keep proportions and allow enlarging, so a case that needs independent axes must pass
// keep = false. Two full-length ints still fit well inside the 200 bytes.
std::string Percent(int h, int v, bool keep = true, bool enlarge = true) {
    char text[200];
    std::snprintf(text, sizeof text, "KeepProportions=%d, AllowEnlarge=%d, HorizontalProz=%d, VerticalProz=%d",
                  keep ? 1 : 0, enlarge ? 1 : 0, h, v);
    return text;
}

TEST(GaussWeightTable, FollowsTheExponentialThenStaysAtOne) {
    const int32_t* table = GaussWeightTable();
    // Up to index 10645 the weights are 65535 * exp(-index / 1024) with the fraction dropped:
    // 65535 / e = 24108.98 gives 24108, and 65535 * e^-5 = 441.57 gives 441. At 10646 the formula
    // would still give just over 2, but the table switches to 1 there. A generator that follows
    // the formula alone would therefore fail this case.
    const struct {
        int index, weight;
    } cases[] = {{0, 65535}, {1024, 24108}, {5120, 441}, {10645, 2}, {10646, 1}, {21292, 1}};
    for (const auto& c : cases) EXPECT_EQ(table[c.index], c.weight) << c.index;
}

// 100 % is not a plain copy. The Gaussian still runs, so the centre drops from 255 to 248 and each
// of the four side neighbours gains 2, while the diagonal neighbours' share is too small to show.
TEST(Scale100Filter, AtFullSizeAWhitePixelSpreadsToItsSideNeighboursOnly) {
    RowPicture in(7, 7);
    in.Fill(0, 0, 0);
    in.Pixel(3, 3)[0] = in.Pixel(3, 3)[1] = in.Pixel(3, 3)[2] = 255;
    Scaled s = RunFilter<CScale100Filter>(in, Percent(100, 100));
    ASSERT_EQ(s.hr, S_OK);
    ASSERT_EQ(s.width, 7);
    ASSERT_EQ(s.height, 7);
    EXPECT_EQ(s.out->Pixel(3, 3)[1], 248);
    for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_EQ(s.out->Pixel(x, y)[1], 2) << x << "," << y;
    for (auto [x, y] : {std::pair{2, 2}, {4, 4}, {2, 4}, {4, 2}}) EXPECT_EQ(s.out->Pixel(x, y)[1], 0) << x << "," << y;
    for (unsigned char m : s.out->mask) ASSERT_EQ(m, 0);
}

TEST(Scale100Filter, HalfSizeTakesFourTapsPerAxisWithTheirWeights) {
    RowPicture in(100, 100);
    Line<CScale100Filter> line(in, Percent(50, 50));
    const Scaled s = line.Pull();
    EXPECT_EQ(s.width, 50);
    EXPECT_EQ(s.height, 50);
    // Output pixel 10 is centred between source pixels 20 and 21, so its taps lie 0.5 and 1.5
    // source pixels away. The indexes grow with the squared distance: 2.25 / 0.25 = 9 = 2880 /
    // 320.
    const ScaleSpan& span = line.filter->HorizontalSpans()[10];
    ASSERT_EQ(span.count, 4);
    EXPECT_EQ(span.maskOffset, 19);  // source pixels 2i - 1 .. 2i + 2
    EXPECT_EQ(std::vector<int32_t>(span.indexes, span.indexes + 4), (std::vector<int32_t>{2880, 320, 320, 2880}));
    // The two axes are combined by adding their indexes before the lookup. Adding exponents
    // multiplies the weights, so one table serves the whole 4x4 block: 320 + 320 is one of the
    // four inner pixels, 320 + 2880 an edge pixel and 2880 + 2880 a corner.
    const int32_t* table = GaussWeightTable();
    EXPECT_EQ(table[320 + 320], 35078);
    EXPECT_EQ(table[320 + 2880], 2879);
    EXPECT_EQ(table[2880 + 2880], 236);
    // The first span starts one pixel before the picture.
    EXPECT_EQ(line.filter->HorizontalSpans()[0].lead, 1);
    // The last span covers source pixels 97 to 100, and 100 lies just past the right edge of a
    // picture 100 wide.
    EXPECT_EQ(line.filter->HorizontalSpans()[49].trail, 1);

    RowPicture odd(101, 100);
    // 101 * 0.5 = 50.5 becomes 51, so the half pixel counts towards the size, whereas a scaled
    // hotspot loses its half.
    EXPECT_EQ(RunFilter<CScale100Filter>(odd, Percent(50, 50)).width, 51);
}

TEST(Scale100Filter, OutputHotspotIsTheScaledHotspotWithHalvesRoundedDown) {
    RowPicture in(100, 100);
    // The hotspot (10, 7) scales to (5, 3.5), and the 3.5 becomes 3.
    const Scaled s = RunFilter<CScale100Filter>(in, Percent(50, 50), 10, 7);
    EXPECT_EQ(s.hotspotX, 5);
    EXPECT_EQ(s.hotspotY, 3);
}

TEST(Scale100Filter, OpaqueSourcesStayOpaqueAndAnyMaskFadesTheBorders) {
    RowPicture in(40, 30);
    in.Randomize(11, false);
    Scaled opaque = RunFilter<CScale100Filter>(in, Percent(50, 50));
    for (unsigned char m : opaque.out->mask) ASSERT_EQ(m, 0);

    // One barely transparent pixel in the middle is enough to change how the borders are treated.
    // Its own taps reach nowhere near them, so the fading must come from the taps beyond the
    // picture, which count as absent once the source has any mask.
    in.Mask(20, 15) = 1;
    Scaled masked = RunFilter<CScale100Filter>(in, Percent(50, 50));
    RowPicture& out = *masked.out;
    for (int x = 0; x < out.width; ++x) {
        EXPECT_GT(out.Mask(x, 0), 0) << x;
        EXPECT_GT(out.Mask(x, out.height - 1), 0) << x;
    }
    for (int y = 0; y < out.height; ++y) {
        EXPECT_GT(out.Mask(0, y), 0) << y;
        EXPECT_GT(out.Mask(out.width - 1, y), 0) << y;
    }
}

TEST(Scale100Filter, PixelsWithOnlyAbsentTapsStayBlackAndAbsent) {
    RowPicture in(40, 40);
    in.Fill(200, 150, 100);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) in.Mask(x, y) = 255;
    Scaled s = RunFilter<CScale100Filter>(in, Percent(50, 50));
    for (int y = 0; y < 20; ++y) {
        // Output column x reads source columns 2x - 1 to 2x + 2. Column 8 reads 15 to 18, all
        // absent; column 9 reads 17 to 20 and touches the first present column, so the check stops
        // before it.
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(s.out->Mask(x, y), 255) << x << "," << y;
            ASSERT_EQ(s.out->Pixel(x, y)[0], 0) << x << "," << y;
        }
    }
}

TEST(Scale100Filter, FactorsFollowTheEnlargementAndProportionRules) {
    RowPicture in(40, 20);
    const struct {
        std::string text;
        double fx, fy;
        int width, height;
    } cases[] = {
        {Percent(200, 50), 0.5, 0.5, 20, 10},                // the smaller factor for both
        {Percent(200, 50, false), 2.0, 0.5, 80, 10},         // one factor above 1: enlargement
        {Percent(150, 150, true, false), 1.0, 1.0, 40, 20},  // no enlarging: the 100 % case
        {Percent(0, 0), 0.0, 0.0, 1, 1},                     // a percentage of 0 gives one pixel
        {Percent(-50, 10, false), -0.5, 0.1, 1, 2},
    };
    // The factors are read before the pull, so no computed picture is needed for them. They keep a
    // zero or negative value as it is, and the limit of at least one pixel applies to the size: 40
    // * -0.5 = -20 still gives width 1, while 20 * 0.1 gives height 2.
    for (const auto& c : cases) {
        Line<CScale100Filter> line(in, c.text);
        EXPECT_DOUBLE_EQ(line.filter->FactorX(), c.fx) << c.text;
        EXPECT_DOUBLE_EQ(line.filter->FactorY(), c.fy) << c.text;
        const Scaled s = line.Pull();
        EXPECT_EQ(s.hr, S_OK) << c.text;
        EXPECT_EQ(s.width, c.width) << c.text;
        EXPECT_EQ(s.height, c.height) << c.text;
    }
}

TEST(Scale100Filter, DoublingUsesTheQuantisedCubicTaps) {
    // One tap set is built for each of the 20 output pixels, holding a start position and four
    // integer weights.
    std::vector<CubicTap> taps(20);
    CResamplingFilter::BuildCubicTaps(10, 20, taps.data());
    EXPECT_EQ(taps[0].pos, 0);
    // These weights add up to 4198 and those of the next pixel to 4097. A fixed divisor would make
    // the two pixels differ by about 2.5 %, so the uniform colour checked below survives only if
    // each result is related to its own weight total.
    EXPECT_EQ((std::vector<int>{taps[0].w0, taps[0].w1, taps[0].w2, taps[0].w3}),
              (std::vector<int>{978, 3511, -291, 0}));
    EXPECT_EQ(taps[1].pos, 0);
    EXPECT_EQ((std::vector<int>{taps[1].w0, taps[1].w1, taps[1].w2, taps[1].w3}),
              (std::vector<int>{-283, 3591, 878, -89}));

    // Uniform opaque areas keep their colour and stay opaque.
    RowPicture in(10, 10);
    in.Fill(10, 128, 250);
    Scaled s = RunFilter<CScale100Filter>(in, Percent(200, 200));
    ASSERT_EQ(s.width, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(s.out->Pixel(x, y)[1], 128);
            ASSERT_EQ(s.out->Pixel(x, y)[2], 250);
            ASSERT_EQ(s.out->Mask(x, y), 0);
        }
}

TEST(Scale100Filter, PaddingRepeatsTheEdgePixelsForAnyWidth) {
    for (int width : {1, 2, 5}) {
        RowPicture in(width, 2);
        in.Randomize(static_cast<unsigned>(width), true);
        int stride = 0;
        // Each padded row holds one copy of the first pixel, the row itself and two copies of the
        // last, which gives the four cubic taps something to read at both ends. The stride is
        // rounded up to a multiple of 4: width 1 needs 4 bytes, width 2 needs 5 and gets 8.
        auto padded = CResamplingFilter::PadSourceRows(in.MaskRows(), &stride, width, 2, true);
        ASSERT_TRUE(padded) << width;
        EXPECT_EQ(stride % 4, 0);
        for (int y = 0; y < 2; ++y) {
            const unsigned char* row = padded.get() + y * stride;
            EXPECT_EQ(row[0], in.Mask(0, y));
            for (int x = 0; x < width; ++x) EXPECT_EQ(row[x + 1], in.Mask(x, y));
            EXPECT_EQ(row[width + 1], in.Mask(width - 1, y));
            EXPECT_EQ(row[width + 2], in.Mask(width - 1, y));
        }
    }
    // A missing source must be noticed before the stride is used, as the stride pointer is null
    // here too.
    EXPECT_FALSE(CResamplingFilter::PadSourceRows(nullptr, nullptr, 3, 1, false));
}

TEST(Scale100Filter, EnlargingANarrowSourceFailsAtEveryPull) {
    // Widths 1 and 2 are both too narrow to enlarge; the 3x5 entry in kReferenceCases shows that 3
    // is enough.
    for (int width : {1, 2}) {
        RowPicture in(width, 10);
        in.Fill(9, 9, 9);
        Line<CScale100Filter> line(in, Percent(300, 300));
        for (int pull = 0; pull < 2; ++pull) {
            const int before = line.source.blitCalls;
            const Scaled s = line.Pull();
            EXPECT_EQ(s.hr, S_FALSE) << width;
            // A failed computation is not kept. Each pull asks the source once more, still hands
            // back a fully absent black picture and leaves the output marked as changed.
            EXPECT_EQ(line.source.blitCalls, before + 1) << "computed again";
            for (unsigned char m : s.out->mask) ASSERT_EQ(m, 255);
            for (unsigned char p : s.out->pixels) ASSERT_EQ(p, 0);
            EXPECT_TRUE(line.filter->OutputChanged());
        }
    }
}

TEST(Scale100Filter, PassesTheScaledMaximumOnAtTheChangeTestAfterItsAcceptance) {
    RowPicture in(100, 80);
    FakeTargetPicture* target = new FakeTargetPicture;
    // The test holds its own reference, so the target outlives the filter's link to it and can
    // still be inspected until the final Release.
    target->AddRef();
    {
        Line<CScale100Filter> line(in, Percent(100, 100));
        line.filter->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target));
        // An input maximum of -1 is passed on as 1, never as a negative size.
        line.filter->SetMaxsize(-1, -1);
        EXPECT_EQ(target->maxWidth, 1);
        EXPECT_EQ(target->maxHeight, 1);

        // The new percentages reach the maximum only at the change test
        // after the one that accepted them.
        line.filter->SetParameters(Percent(50, 50).c_str(), 1);
        // The maximum goes out at once, but with the factor of 1.0 still in force, so 1000 arrives
        // unscaled although 50 % has already been set.
        line.filter->SetMaxsize(1000, 800);
        EXPECT_EQ(target->maxWidth, 1000);
        // This test accepts the 50 %, yet the target keeps the old maximum. Without a further
        // change nothing would send the scaled one, hence the new hotspot below.
        line.ChangeTest();
        EXPECT_EQ(target->maxWidth, 1000);
        line.filter->SetHotspot(1, 1);  // a new input geometry makes the next test accept
        line.ChangeTest();
        EXPECT_EQ(target->maxWidth, 500);
        EXPECT_EQ(target->maxHeight, 400);
        // The filter lets go of the target before the target is unlinked, and both happen while
        // the filter is still alive.
        line.filter->SetDest(nullptr);
        target->Unlink();
    }
    target->Release();
}

TEST(Scale100Filter, BestFitIsTheDestinationsAnswerScaledBack) {
    FakeTargetPicture* target = new FakeTargetPicture;
    target->AddRef();
    auto filter = MakeFilter<CScale100Filter>();
    filter->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target));
    // The answer is divided by each axis's own percentage even though Percent() leaves proportions
    // on: 400 / 0.5 = 800 and 300 / 0.25 = 1200. An unknown size of -1 passes through unscaled. A
    // 0 % on one axis makes both sizes -1, and 400 / -0.5 = -800 is raised to 1.
    const struct {
        int answerWidth, answerHeight, horizontal, vertical, width, height;
    } cases[] = {
        {400, 300, 50, 25, 800, 1200},
        {-1, -1, 50, 25, -1, -1},
        {400, 300, 0, 25, -1, -1},     // no size comes back from 0 %
        {400, 300, -50, 100, 1, 300},  // at least 1
    };
    for (const auto& c : cases) {
        target->bestWidth = c.answerWidth;
        target->bestHeight = c.answerHeight;
        filter->SetParameters(Percent(c.horizontal, c.vertical).c_str(), 1);
        int w = 0, h = 0;
        EXPECT_EQ(filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0), S_OK);
        EXPECT_EQ(w, c.width) << c.horizontal;
        EXPECT_EQ(h, c.height) << c.vertical;
    }
    filter->SetDest(nullptr);
    target->Unlink();
    target->Release();
}

TEST(Scale100Filter, ParameterTextNeedsMoreThanAHundredCharacters) {
    auto filter = MakeFilter<CScale100Filter>();
    const std::string expected =
        "KeepProportions=1, AllowEnlarge=1, HorizontalProz=100, VerticalProz=100, ExtraParam=|SCALE100|";
    // The text is 94 characters long and would fit in 100 with its terminator. The limit is thus a
    // fixed one and does not depend on the length of the text; too little room gives an empty
    // string, not a cut one.
    EXPECT_EQ(Text(*filter, false, 100), "");
    EXPECT_EQ(Text(*filter, false, 101), expected);
    EXPECT_EQ(Text(*filter, true, 101), expected);
    // Keys may come in another order or be left out, and those left out keep their values.
    // Percentages are written with at least three digits, so 7 reads back as 007.
    filter->SetParameters("HorizontalProz=7, AllowEnlarge=0", 1);
    EXPECT_EQ(Text(*filter, false),
              "KeepProportions=1, AllowEnlarge=0, HorizontalProz=007, VerticalProz=100, ExtraParam=|SCALE100|");
    // A number too large for an int is ignored without an error: the call still returns S_OK and
    // the earlier 7 stays.
    EXPECT_EQ(filter->SetParameters("HorizontalProz=99999999999", 1), S_OK);
    EXPECT_EQ(filter->Current().horizontalProz, 7);
}

TEST(Scale100Filter, StopsAndMissingSourcesGiveAnAbsentPictureAndAnotherTry) {
    RowPicture in(30, 30);
    in.Randomize(4, false);
    Line<CScale100Filter> line(in, Percent(50, 50));
    // A stopped pull fails but leaves the output marked as changed, so a caller that tests for
    // changes will ask again. The first successful pull clears the mark.
    line.filter->StopBlit(true);
    EXPECT_EQ(line.Pull().hr, S_FALSE);
    EXPECT_TRUE(line.filter->OutputChanged());
    line.filter->StopBlit(false);
    EXPECT_EQ(line.Pull().hr, S_OK);
    EXPECT_FALSE(line.filter->OutputChanged() || line.filter->InputChanged());
    // A copy of the kept result does not ask the source again.
    const int calls = line.source.blitCalls;
    EXPECT_EQ(line.Pull().hr, S_OK);
    EXPECT_EQ(line.source.blitCalls, calls);

    auto alone = MakeFilter<CScale100Filter>();
    alone->SetSize(10, 10);
    bool changed = false;
    int version = -1;
    alone->IsChanged(&changed, version, true);
    // The picture is prefilled with 9, so a mask of 255 afterwards proves that the failing Blit
    // wrote it.
    RowPicture out(10, 10, 9, 9);
    EXPECT_EQ(alone->Blit(0, 0, 0, 0, 10, 10, out.Rows(), out.MaskRows()), S_FALSE);
    EXPECT_TRUE(alone->OutputChanged());
    for (unsigned char m : out.mask) ASSERT_EQ(m, 255);
}

// A picture tall enough for many row bands (each band reduces the rows at
// its edges again for its sharpening), pulled from a source that draws on
// several threads and from one that does not; the first computation serves
// an inner rectangle at an offset, which the bands copy out as they go.
TEST(Scale100Filter, RowBandsOfATallPictureMatchThePlainReference) {
    // Masks: none, random levels with a fifth absent, and a present picture
    // with an absent disc and a few partly present pixels (long runs of
    // present pixels beside absent ones).
    for (bool shares : {false, true}) {
        for (int maskKind : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "shares " << shares << " mask " << maskKind);
            Threads scoped(4);
            RowPicture in(600, 620);
            in.Randomize(shares ? 11u : 12u, maskKind == 1);
            if (maskKind == 2) {
                for (int y = 0; y < in.height; ++y) {
                    for (int x = 0; x < in.width; ++x) {
                        const int dx = x - 250, dy = y - 300;
                        if (dx * dx + dy * dy < 150 * 150) in.Mask(x, y) = 255;
                        // Set after the disc, so some pixels inside the absent disc become partly
                        // present as well.
                        if ((x * 7 + y * 13) % 97 == 0) in.Mask(x, y) = 128;
                    }
                }
            }
            Line<CScale100Filter> line(in, Percent(50, 50));
            line.source.shares = shares;
            int width = 0, height = 0, hx, hy, ow, oh;
            // The size is asked for without pulling. This leaves the first computation to the Blit
            // of the inner rectangle below; a Pull here would reduce that Blit to a copy of the
            // kept result.
            line.filter->GetPictureInfo(&width, &height, &hx, &hy, &ow, &oh);
            RowPicture expected(width, height);
            int anchorX = 0, anchorY = 0;
            scaleref::Reduce(in, expected, 0, 0, line.filter->FactorX(), line.filter->FactorY(), {}, &anchorX,
                             &anchorY);

            // The output is 300x310, so the rectangle is 150x155 and starts at (75, 103), away
            // from every border of the picture.
            const int w = width / 2, h = height / 2, x0 = width / 4, y0 = height / 3;
            RowPicture part(w + 2, h + 3, 5, 5);
            ASSERT_EQ(line.filter->Blit(2, 3, x0, y0, w, h, part.Rows(), part.MaskRows()), S_OK);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_TRUE(std::equal(part.Pixel(x + 2, y + 3), part.Pixel(x + 2, y + 3) + 3,
                                           expected.Pixel(x0 + x, y0 + y)))
                        << x << "," << y;
                    ASSERT_EQ(part.Mask(x + 2, y + 3), expected.Mask(x0 + x, y0 + y)) << x << "," << y;
                }
            }
            // These two pixels touch the rectangle's first pixel (2, 3) from the left and from
            // above, and must keep their prefill of 5.
            EXPECT_EQ(part.Mask(1, 3), 5);  // nothing outside the rectangle
            EXPECT_EQ(part.Mask(2, 2), 5);
            const Scaled whole = line.Pull();
            ASSERT_EQ(whole.hr, S_OK);
            ASSERT_EQ(FirstDifference(expected, *whole.out), "");
            // Shared drawing must take place exactly when the source offers it, so the shared case
            // cannot pass by quietly falling back to plain pulls.
            EXPECT_EQ(line.source.sharedPulls > 0, shares);
            EXPECT_FALSE(line.source.sharedRulesBroken);

            // A source that draws nothing gives an absent picture, though
            // the memory of the last pull's blocks is used again.
            line.filter->StopBlit(true);
            // The stopped pull also discards the kept result. Without it the next pull would copy
            // the finished picture and never meet the source that draws nothing.
            EXPECT_EQ(line.Pull().hr, S_FALSE);
            line.filter->StopBlit(false);
            line.source.drawNothing = true;
            const Scaled none = line.Pull();
            // A source that draws nothing still counts as a success, unlike a stop, so the absent
            // mask is the sole sign of it.
            ASSERT_EQ(none.hr, S_OK);
            for (unsigned char m : none.out->mask) ASSERT_EQ(m, 255);
        }
    }
}

// The filter against the plain reference over random pictures and masks,
// whole and in pulled rectangles, with one thread and with several.
struct ReferenceCase {
    // The percentages are per axis, and the hotspot may lie outside the picture, as (-4, 60) and
    // (200, -30) do.
    int width, height, horizontal, vertical;
    bool keep;
    int hotspotX, hotspotY;
};

const ReferenceCase kReferenceCases[] = {
    {37, 23, 100, 100, true, 0, 0},  {40, 30, 50, 50, true, 0, 0},   {41, 29, 33, 33, true, 5, 3},
    {97, 61, 9, 9, true, 20, 11},    {53, 47, 70, 45, false, -4, 60}, {120, 16, 20, 20, true, 200, -30},
    {17, 11, 200, 200, true, 0, 0},  {13, 9, 250, 130, false, 2, 2}, {23, 19, 300, 50, false, 0, 0},
    {3, 5, 400, 400, true, 0, 0},
};

// Runs one case and compares size-independent facts: the hotspot, the whole picture and a
// rectangle of it. A failed ASSERT leaves just this function, so the caller's loops go on to the
// remaining cases.
void ExpectScale100Reference(const ReferenceCase& c, bool withMask, int threads) {
    Threads scoped(threads);
    RowPicture in(c.width, c.height);
    // The seed comes from the case itself, so a failure can be repeated with the same picture,
    // whatever the thread count.
    in.Randomize(static_cast<unsigned>(c.width * 31 + c.horizontal), withMask);
    Line<CScale100Filter> line(in, Percent(c.horizontal, c.vertical, c.keep), c.hotspotX, c.hotspotY);
    const Scaled s = line.Pull();
    ASSERT_EQ(s.hr, S_OK);
    const double fx = line.filter->FactorX(), fy = line.filter->FactorY();
    RowPicture expected(s.width, s.height);
    int anchorX = 0, anchorY = 0;
    // One factor above 1 sends both axes through the cubic enlargement. The 300/50 case therefore
    // halves its height there and not in the Gaussian reduction. Enlarge takes no hotspot, so the
    // anchors are worked out separately for each axis.
    if (fx > 1 || fy > 1) {
        scaleref::Enlarge(in, expected, {});
        scaleref::Axis(c.width, s.width, c.hotspotX, &anchorX);
        scaleref::Axis(c.height, s.height, c.hotspotY, &anchorY);
    } else {
        scaleref::Reduce(in, expected, c.hotspotX, c.hotspotY, fx, fy, {}, &anchorX, &anchorY);
    }
    EXPECT_EQ(s.hotspotX, anchorX);
    EXPECT_EQ(s.hotspotY, anchorY);
    ASSERT_EQ(FirstDifference(expected, *s.out), "")
        << c.width << "x" << c.height << " at " << c.horizontal << "/" << c.vertical << " mask " << withMask;

    // An inner rectangle pulled to an offset is the same bytes.
    const int w = s.width / 2 + 1, h = s.height / 2 + 1;
    RowPicture part(w + 2, h + 3, 5, 5);
    // The whole picture has already been pulled, so this exercises copying from the kept result,
    // whereas the row band test lets a rectangle trigger the computation.
    ASSERT_EQ(line.filter->Blit(2, 3, s.width - w, s.height - h, w, h, part.Rows(), part.MaskRows()), S_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_TRUE(std::equal(part.Pixel(x + 2, y + 3), part.Pixel(x + 2, y + 3) + 3,
                                   expected.Pixel(s.width - w + x, s.height - h + y)));
            ASSERT_EQ(part.Mask(x + 2, y + 3), expected.Mask(s.width - w + x, s.height - h + y));
        }
}

TEST(Scale100Filter, MatchesThePlainReference) {
    for (const ReferenceCase& c : kReferenceCases) {
        for (bool withMask : {false, true}) {
            // One thread and four are held to the same expected bytes, so the way rows are divided
            // among threads must not show in the result.
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.horizontal << "/"
                                                << c.vertical << " mask " << withMask << " threads " << threads);
                ExpectScale100Reference(c, withMask, threads);
            }
        }
    }
}

}  // namespace
