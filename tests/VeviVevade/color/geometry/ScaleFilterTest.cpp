// The filter that scales into a maximum box.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/VeviVevade/color/geometry/ResampleReference.h"
#include "tests/VeviVevade/color/geometry/ScaleTestSupport.h"

namespace {

using namespace scaletest;
using filtertest::MakeFilter;
using testsupport::filters::FakeTargetPicture;

// Checks the filter that fits a picture into a maximum box, and the identity of its sibling, from
// the parameter text to the delivered pixels. Box writes such a text; Line or RunFilter then links
// a picture to a filter, runs the change test that accepts the text, and pulls the output. Sizes,
// flags and return codes are compared with fixed values, pixels and masks with a separately
// computed reference. Order matters: text, hotspot and input maximum are set before the change
// test, and the output is pulled after it. In masks 0 is opaque and 255 transparent.
std::string Box(int w, int h, int keep = 1, bool enlarge = false) {
    return "KeepProportions=" + std::to_string(keep) + ", AllowEnlarge=" + std::to_string(enlarge ? 1 : 0) +
           ", MaximumHorizontalSize=" + std::to_string(w) + ", MaximumVerticalSize=" + std::to_string(h);
}

// With proportions kept, the smaller of the two factors decides: 400 x 200 in a 100 x 100 box
// gives min(1/4, 1/2), so 100 x 50. In the turned box of 200 x 300, 100 x 400 gives min(2, 3/4),
// so 75 x 300.
TEST(ScaleFilter, FitsTheBoxWithinWhatTheSourceCanDeliver) {
    const struct {
        int width, height;
        std::string text;
        // What the source can deliver at most; -1 leaves it unset, as RunFilter's defaults do.
        int maxWidth, maxHeight;
        int outWidth, outHeight;
    } cases[] = {
        {400, 200, Box(100, 100), -1, -1, 100, 50},
        {50, 40, Box(100, 100), 1000, 800, 100, 80},      // the source delivers more: enlarged
        {50, 40, Box(100, 100), -1, -1, 50, 40},          // unset maximum: factors held at 1
        {50, 40, Box(100, 100, 0), 1000, 60, 100, 40},    // each axis by its own maximum
        {50, 40, Box(100, 100, 1, true), -1, -1, 100, 80},
        {100, 400, Box(300, 200, 2), -1, -1, 75, 300},    // the box turned to 200 x 300
        {400, 100, Box(200, 300, 2), -1, -1, 300, 75},
        {100, 400, Box(300, 200, 1), -1, -1, 50, 200},
        {60, 60, Box(0, 100), -1, -1, 1, 1},              // no pixel left: one pixel
        {60, 60, Box(-20, 100, 0), -1, -1, 1, 60},
    };
    for (const auto& c : cases) {
        RowPicture in(c.width, c.height);
        const Scaled s = RunFilter<CScaleFilter>(in, c.text, 0, 0, c.maxWidth, c.maxHeight);
        EXPECT_EQ(s.hr, S_OK) << c.text;
        EXPECT_EQ(s.width, c.outWidth) << c.text << " on " << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.outHeight) << c.text << " on " << c.width << "x" << c.height;
    }
}

TEST(ScaleFilter, AnUnscaledPicturePassesStraightThroughFromTheSource) {
    RowPicture in(50, 40);
    in.Randomize(8, true);
    Line<CScaleFilter> line(in, Box(100, 100));
    RowPicture out(20, 10, 1, 1);
    // The target corner (2, 1) comes first, then the source corner (30, 25), then the size. 18 x 9
    // pixels from (2, 1) end exactly at the edge of the 20 x 10 output.
    EXPECT_EQ(line.filter->Blit(2, 1, 30, 25, 18, 9, out.Rows(), out.MaskRows()), S_OK);
    // One call means that the request was handed on whole, not split into bands.
    EXPECT_EQ(line.source.blitCalls, 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 18; ++x) {
            ASSERT_TRUE(std::equal(out.Pixel(x + 2, y + 1), out.Pixel(x + 2, y + 1) + 3, in.Pixel(x + 30, y + 25)));
            ASSERT_EQ(out.Mask(x + 2, y + 1), in.Mask(x + 30, y + 25));
        }
    EXPECT_FALSE(line.filter->OutputChanged() || line.filter->InputChanged());

    // A failure of the source must come back as S_FALSE and leave both change flags set, so that
    // the picture still counts as unfinished.
    line.source.blitResult = E_FAIL;
    EXPECT_EQ(line.filter->Blit(0, 0, 0, 0, 20, 10, out.Rows(), out.MaskRows()), S_FALSE);
    EXPECT_TRUE(line.filter->OutputChanged() && line.filter->InputChanged());

    // Without a source the pass-through has nobody to ask.
    line.filter->SetSource(nullptr);
    EXPECT_EQ(line.filter->Blit(0, 0, 0, 0, 20, 10, out.Rows(), out.MaskRows()), S_FALSE);
}

TEST(ScaleFilter, TheTurnedBoxLeavesTheAcceptedSizesAndCausesNoFurtherChange) {
    RowPicture in(100, 400);
    Line<CScaleFilter> line(in, Box(300, 200, 2));
    // The filter works with the turned box, while the text below still carries 300 and 200 as
    // given. Writing the turned sizes back would make the text differ from the one that was set.
    EXPECT_EQ(line.filter->BoxWidth(), 200);
    EXPECT_EQ(line.filter->BoxHeight(), 300);
    EXPECT_EQ(Text(*line.filter, true),
              "KeepProportions=2, AllowEnlarge=0, MaximumHorizontalSize=300, MaximumVerticalSize=200, "
              "ExtraParam=|SCALE|");
    EXPECT_EQ(line.Pull().hr, S_OK);
    // A second change test after the pull must find nothing new, or the turned box would set off
    // one computation after another.
    EXPECT_FALSE(line.ChangeTest());
}

// The steps run on one filter, so each starts from the flags the step before left. That is why
// AllowEnlarge=1 still finds the first flag set, and why -1 shows false: it keeps the value from
// KeepProportions=0. A 5 counts as true but is not 2, so the second flag stays clear.
TEST(ScaleFilter, KeepProportionsTwoSetsBothFlagsAndATextWithoutItClearsTheSecond) {
    auto filter = MakeFilter<CScaleFilter>();
    const struct {
        const char* text;
        bool keep, keep2;
    } steps[] = {
        {"KeepProportions=2", true, true},
        {"AllowEnlarge=1", true, false},
        {"KeepProportions=0", false, false},
        {"KeepProportions=-1", false, false},  // -1 reads as no value
        {"KeepProportions=5", true, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(filter->SetParameters(step.text, 1), S_OK);
        EXPECT_EQ(filter->Current().keepProportions, step.keep) << step.text;
        EXPECT_EQ(filter->Current().keepProportions2, step.keep2) << step.text;
    }
    // A size beyond 32 bits reads as none: the size stays.
    ASSERT_EQ(filter->SetParameters("MaximumVerticalSize=77", 1), S_OK);
    // 4294967296 is 2 to the 32nd; cut down to 32 bits it would become 0 and overwrite the 77.
    EXPECT_EQ(filter->SetParameters("MaximumVerticalSize=4294967296", 1), S_OK);
    EXPECT_EQ(filter->Current().maxVerticalSize, 77);
}

// The ratio is width by height and comes from the caller, not from the square picture. Ratio 2 in
// a 100 x 100 box gives 100 x 50; ratio 1000 would give a height of 0.1 and is held at one pixel,
// as is the width for ratio 0. Without kept proportions the box itself is the answer.
TEST(ScaleFilter, BestFitComesFromTheBoxAndTheRatio) {
    RowPicture in(300, 300);
    const struct {
        std::string text;
        double ratio;
        int width, height;
    } cases[] = {
        {Box(100, 100), 2.0, 100, 50}, {Box(100, 100), 0.5, 50, 100}, {Box(100, 100, 0), 2.0, 100, 100},
        {Box(100, 100), 1000.0, 100, 1}, {Box(100, 100), 0.0, 1, 100},
    };
    for (const auto& c : cases) {
        Line<CScaleFilter> line(in, c.text);
        int w = 0, h = 0;
        EXPECT_EQ(line.filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, c.ratio), S_OK);
        EXPECT_EQ(w, c.width) << c.text << " ratio " << c.ratio;
        EXPECT_EQ(h, c.height) << c.text << " ratio " << c.ratio;
    }
}

TEST(ScaleFilter, ScaleThroughPassesTheFactorOnAndIsWrittenOnlyInTheCurrentText) {
    FakeTargetPicture* target = new FakeTargetPicture;
    // The test holds a reference of its own, so the target can be read until the Release at the
    // end, after the filter is gone.
    target->AddRef();
    {
        auto filter = MakeFilter<CScaleFilter>();
        filter->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target));
        filter->SetScaleFactor(0.5);
        // Without ScaleThrough the factor stops at the filter and the target keeps its 1.0.
        EXPECT_EQ(target->scaleFactor, 1.0);
        filter->SetParameters("ScaleThrough=1", 1);
        filter->SetScaleFactor(0.5);
        EXPECT_EQ(target->scaleFactor, 0.5);
        EXPECT_EQ(Text(*filter, false),
                  "KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=100, MaximumVerticalSize=100, "
                  "ExtraParam=|SCALE|,ScaleThrough=1");
        // With the limit of 100 the result is empty, not a text cut off in the middle.
        EXPECT_EQ(Text(*filter, false, 100), "");
        // No change test has run yet, so the accepted sizes still stand at -1, written as -001.
        EXPECT_EQ(Text(*filter, true),
                  "KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=-001, MaximumVerticalSize=-001, "
                  "ExtraParam=|SCALE|");
        // Every text starts without it.
        filter->SetParameters("AllowEnlarge=0", 1);
        EXPECT_FALSE(filter->ScaleThrough());

        // The maximum passed on fits the box.
        filter->SetParameters(Box(100, 100).c_str(), 1);
        filter->SetSize(400, 200);
        bool changed = false;
        int version = -1;
        // The box set above takes effect through this change test; it has to run before the
        // maximum is passed on. The 400 x 200 then reaches the target as 100 x 50.
        filter->IsChanged(&changed, version, true);
        filter->SetMaxsize(400, 200);
        EXPECT_EQ(target->maxWidth, 100);
        EXPECT_EQ(target->maxHeight, 50);
        // The link is taken down from both ends before the block lets go of the filter.
        filter->SetDest(nullptr);
        target->Unlink();
    }
    target->Release();
}

// 2 x 10 in a 100 x 100 box has the factors 50 and 10; the smaller one gives 20 x 100.
TEST(ScaleFilter, AFailedEnlargementDeliversAnAbsentPictureAsComplete) {
    RowPicture in(2, 10);
    in.Fill(50, 50, 50);
    Line<CScaleFilter> line(in, Box(100, 100, 1, true));
    const Scaled s = line.Pull();
    EXPECT_EQ(s.width, 20);
    EXPECT_EQ(s.hr, S_OK);
    // Pull fills its output with 77 beforehand, so a 255 here was really written by the filter.
    for (unsigned char m : s.out->mask) ASSERT_EQ(m, 255);
    EXPECT_FALSE(line.filter->OutputChanged());

    // A stop is not a failure: the interrupted pull must answer S_FALSE, where the failed
    // enlargement above answered S_OK. The hotspot is moved and the change test run in between so
    // that the second pull does not start from the settled state.
    line.filter->StopBlit(true);
    line.filter->SetHotspot(1, 0);
    line.ChangeTest();
    EXPECT_EQ(line.Pull().hr, S_FALSE);
    line.filter->StopBlit(false);
}

TEST(ScaleFilters, CarryTheirClassIdentity) {
    const struct {
        CVeviVevade* filter;
        const char* name;
        int type, priority;
    } cases[] = {{new CScaleFilter, "QVFilter.Scale.1", 6, 500}, {new CScale100Filter, "QVFilter.Scale100.1", 7, 700}};
    for (const auto& c : cases) {
        // The reference is taken before the calls and given back through the same interface after
        // the last check.
        static_cast<IAnimFilter*>(c.filter)->AddRef();
        char name[64] = "";
        int type = 0, priority = 0;
        c.filter->GetName(name, sizeof name);
        c.filter->GetType(&type);
        c.filter->GetPriority(&priority);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(priority, c.priority) << c.name;
        static_cast<IAnimFilter*>(c.filter)->Release();
    }
}

// A computation that throws is not taken for a complete one.
class ThrowingScaleFilter final : public CScaleFilter {
public:
    // Replaces the resampling step alone; everything around it stays the filter's own.
    bool ResampleBlock(PDibBlock&, PDibBlock&) override { throw std::runtime_error("resampling failed"); }
};

TEST(ScaleFilter, AnExceptionInTheComputationAnswersIncomplete) {
    // 40 x 40 has to shrink to 20 x 20. An unscaled picture would pass straight through from the
    // source and not reach the throwing step.
    RowPicture in(40, 40);
    Line<ThrowingScaleFilter> line(in, Box(20, 20));
    EXPECT_EQ(line.Pull().hr, S_FALSE);
    EXPECT_TRUE(line.filter->OutputChanged());
}

// Against the plain reference, with the box filter's own arithmetic: the
// opaque reduction's row shift and direct mask 0, the enlargement's opacity
// by the weight sum.
TEST(ScaleFilter, MatchesThePlainReference) {
    const struct {
        int width, height;
        std::string text;
        int hotspotX, hotspotY;
    } cases[] = {
        {120, 90, Box(40, 40), 0, 0},          {97, 61, Box(10, 10), 30, 20},   {64, 64, Box(32, 20, 0), 0, 0},
        {31, 17, Box(80, 80, 1, true), 0, 0}, {20, 30, Box(50, 25, 0, true), 3, 4},
    };
    scaleref::Variant variant;
    // Both settings are switched on for reductions and enlargements alike.
    variant.opaqueRowShift = variant.opacityByWeightSum = true;
    for (const auto& c : cases) {
        for (bool withMask : {false, true}) {
            // The thread count must not show in the result: with one band or three, the bytes have
            // to equal the same reference.
            for (int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message() << c.text << " on " << c.width << "x" << c.height << " mask "
                                                << withMask << " threads " << threads);
                // Set anew in each round; the destructor puts the default back even when an ASSERT
                // leaves the test early.
                Threads scoped(threads);
                RowPicture in(c.width, c.height);
                in.Randomize(static_cast<unsigned>(c.width + c.height), withMask);
                Line<CScaleFilter> line(in, c.text, c.hotspotX, c.hotspotY);
                const Scaled s = line.Pull();
                ASSERT_EQ(s.hr, S_OK);
                RowPicture expected(s.width, s.height);
                int anchorX = 0, anchorY = 0;
                // One enlarged axis is enough for this branch: 20 x 30 in the box 50 x 25 has the
                // factors 2.5 and 0.83 and is compared with the enlargement.
                if (line.filter->FactorX() > 1 || line.filter->FactorY() > 1) {
                    scaleref::Enlarge(in, expected, variant);
                } else {
                    // A reduction depends on where the hotspot lies, so the reference takes it as
                    // input and hands back the scaled anchor, which must match the hotspot the
                    // filter reports.
                    scaleref::Reduce(in, expected, c.hotspotX, c.hotspotY, line.filter->FactorX(),
                                     line.filter->FactorY(), variant, &anchorX, &anchorY);
                    EXPECT_EQ(s.hotspotX, anchorX);
                    EXPECT_EQ(s.hotspotY, anchorY);
                }
                ASSERT_EQ(FirstDifference(expected, *s.out), "");
            }
        }
    }
}

}  // namespace
