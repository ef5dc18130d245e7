// Crop, offset and no-op filters: sizes, shifted pulls, ratio fitting, the
// dialog sizes outside the change protocol, and the hotspot shift.
#include "VeviVevade/color/geometry/CropFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "tests/VeviVevade/color/geometry/GeometryLineSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using geometrytest::ChangeTest;
using geometrytest::Held;
using geometrytest::RecordingTarget;
using geometrytest::Text;

// A crop linked to a random picture of w x h, the text set and accepted.
struct CropLine {
    // Declared before the source, which is built on it, and before the filter. Members are built
    // in this order and destroyed in reverse, so the picture outlives both.
    RowPicture in;
    BandSourcePicture source{in};
    filtertest::FilterPtr<CCropFilter> crop = filtertest::MakeFilter<CCropFilter>();

    CropLine(int w, int h, const char* text) : in(w, h) {
        in.Randomize(7, true);
        filtertest::LinkAndAccept(*crop, source);
        // By now the source is linked and its size accepted, so a text that asks for a ratio can
        // be fitted at once. Null keeps the new filter's own parameters.
        if (text != nullptr) {
            EXPECT_EQ(crop->SetParameters(text, 1), S_OK);
        }
        ChangeTest(*crop);
    }
    // Unlinks while the source still exists: the destructor's body runs before the members are
    // destroyed.
    ~CropLine() { crop->SetSource(nullptr); }

    // The output pulled whole equals the source moved by (offX, offY).
    void ExpectShiftedBy(int offX, int offY) {
        const FilterGeometry& out = crop->OutputGeometry();
        RowPicture got(out.width, out.height);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(filtertest::PullAll(*crop, got), S_OK);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Three colour bytes per pixel; the mask byte lies in its own rows and is compared
                // separately.
                ASSERT_EQ(std::memcmp(got.Pixel(x, y), in.Pixel(x + offX, y + offY), 3), 0) << x << "," << y;
                ASSERT_EQ(got.Mask(x, y), in.Mask(x + offX, y + offY));
            }
    }
};

TEST(CropFilter, CutsTheKeptRectangleAndShiftsEveryPull) {
    struct Case {
        const char* text;
        int width, height, offX, offY;
    };
    // Offsets and sizes are margin times source size. In the last case the left edge is 0.6 x 200
    // = 120 and the right 0.9 x 200 = 180, so 60 columns stay. The first kept row is BottomMargin
    // x 100 = 50 and the end is 75, so 25 rows stay: rows count from the bottom margin, not from
    // the top one.
    const Case cases[] = {
        {nullptr, 200, 100, 0, 0},
        {"LeftMargin=0, RightMargin=1, BottomMargin=0, TopMargin=1, FixRatioOn=0", 200, 100, 0, 0},
        {"LeftMargin=0.25, RightMargin=0.75, BottomMargin=0.1, TopMargin=0.9, FixRatioOn=0", 100, 80, 50, 10},
        {"LeftMargin=0.6, RightMargin=0.9, BottomMargin=0.5, TopMargin=0.75, FixRatioOn=0", 60, 25, 120, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(new filter)");
        CropLine line(200, 100, c.text);
        EXPECT_EQ(line.crop->OutputGeometry().width, c.width);
        EXPECT_EQ(line.crop->OutputGeometry().height, c.height);
        EXPECT_EQ(line.crop->OutputGeometry().origWidth, c.width);
        EXPECT_EQ(line.crop->OutputGeometry().hotspotX, 0);
        line.ExpectShiftedBy(c.offX, c.offY);
        EXPECT_FALSE(line.crop->OutputChanged() || line.crop->InputChanged());
    }
    // A pull with an inner rectangle asks the source at the moved place.
    CropLine line(200, 100, "LeftMargin=0.25, RightMargin=0.75, BottomMargin=0.1, TopMargin=0.9, FixRatioOn=0");
    RowPicture got(10, 10);
    // The source position is the asked one plus the crop's offset: 7 + 50 = 57 and 5 + 10 = 15.
    // The last of the 8 x 7 pixels lands at (9, 9) and comes from (64, 21).
    ASSERT_EQ(line.crop->Blit(2, 3, 7, 5, 8, 7, got.Rows(), got.MaskRows()), S_OK);
    EXPECT_EQ(std::memcmp(got.Pixel(2, 3), line.in.Pixel(57, 15), 3), 0);
    EXPECT_EQ(std::memcmp(got.Pixel(9, 9), line.in.Pixel(64, 21), 3), 0);
}

TEST(CropFilter, AKeptPartThatRoundsToNoPixelGivesTen) {
    // Across, 0.001 x 200 = 0.2 pixel rounds to 0. Down, the margins are crossed, 20 - 70 = -50.
    // Either way the side falls back to 10.
    CropLine line(200, 100, "LeftMargin=0.5, RightMargin=0.501, BottomMargin=0.7, TopMargin=0.2, FixRatioOn=0");
    EXPECT_EQ(line.crop->OutputGeometry().width, 10);
    EXPECT_EQ(line.crop->OutputGeometry().height, 10);
}

TEST(CropFilter, FitsTheMarginsToTheRatioAsSoonAsTheSizeIsKnown) {
    // Size known: fitted in SetParameters.
    CropLine known(300, 200, nullptr);
    // Ratio 1 on 300 x 200 keeps 200 columns, so 50 go on each side: 50 / 300 = 1/6 and 250 / 300
    // = 5/6. The current margins show this before any change test has accepted them.
    ASSERT_EQ(known.crop->SetParameters("FixRatioOn=1, FixRatio=1.0", 1), S_OK);
    EXPECT_NEAR(known.crop->CurrentMargins().leftMargin, 1.0 / 6, 1e-12);
    EXPECT_NEAR(known.crop->CurrentMargins().rightMargin, 5.0 / 6, 1e-12);
    EXPECT_TRUE(ChangeTest(*known.crop));
    EXPECT_EQ(known.crop->OutputGeometry().width, 200);
    EXPECT_EQ(known.crop->OutputGeometry().height, 200);
    known.ExpectShiftedBy(50, 0);

    // Size not known yet: stored unfitted, fitted when accepted.
    RowPicture in(300, 200);
    BandSourcePicture source(in);
    auto crop = filtertest::MakeFilter<CCropFilter>();
    ASSERT_EQ(crop->SetParameters("FixRatio=1.0", 1), S_OK);  // FixRatioOn missing reads as on
    // With no size there is nothing to fit against, so the margin stays as it was. The fitted
    // value appears among the accepted margins once the link has delivered 300 x 200.
    EXPECT_EQ(crop->CurrentMargins().leftMargin, 0.0);
    filtertest::LinkAndAccept(*crop, source);
    EXPECT_NEAR(crop->AcceptedMargins().leftMargin, 1.0 / 6, 1e-12);
    EXPECT_EQ(crop->OutputGeometry().width, 200);
    crop->SetSource(nullptr);
}

TEST(CropFilter, DialogSizesAreAcceptedAtOnceWithoutAChange) {
    // FixRatioOn=0 has to be spelled out in these texts, since leaving it out turns the fitting
    // on.
    CropLine line(200, 100, "LeftMargin=0.25, FixRatioOn=0, DlgSizeX=300, DlgSizeY=200");
    EXPECT_FALSE(line.crop->IsParamChanged());
    ASSERT_EQ(line.crop->SetParameters("LeftMargin=0.25, FixRatioOn=0, DlgSizeX=640, DlgSizeY=480", 1), S_OK);
    EXPECT_FALSE(line.crop->IsParamChanged());
    // True asks for the accepted text: it holds the new dialog sizes although no change test ran
    // after SetParameters.
    EXPECT_NE(Text(*line.crop, true).find("DlgSizeX=640, DlgSizeY=480"), std::string::npos);
    // Anything else is a change, fixRatio also when fixRatioOn is off.
    for (const char* text : {"LeftMargin=0.2502, FixRatioOn=0", "LeftMargin=0.25, FixRatioOn=0, FixRatio=2",
                             "LeftMargin=0.25, FixRatioOn=0, AdjustOri=0", "LeftMargin=0.25, FixRatioOn=0, ShrinkAlpha=1"}) {
        // No change test runs in this loop, so each text is compared with the same accepted
        // parameters, not with the text before it.
        ASSERT_EQ(line.crop->SetParameters(text, 1), S_OK);
        EXPECT_TRUE(line.crop->IsParamChanged()) << text;
    }
    // A margin 0.00005 away counts as equal, while 0.0002 above did not. The flag also drops back
    // to false here, so it is worked out afresh on each call rather than left set.
    ASSERT_EQ(line.crop->SetParameters("LeftMargin=0.25005, FixRatioOn=0, FixRatio=-1", 1), S_OK);
    EXPECT_FALSE(line.crop->IsParamChanged());
}

TEST(CropFilter, WritesItsTextsOnlyIntoBuffersAbove200) {
    auto crop = filtertest::MakeFilter<CCropFilter>();
    EXPECT_EQ(Text(*crop, false, 200), "");
    EXPECT_EQ(Text(*crop, true, 200), "");
    EXPECT_EQ(Text(*crop, false, 201),
              "LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, "
              "FixRatioOn=0");
    // Not accepted yet, so the current text shows 0.5 while the accepted one still shows 1.
    ASSERT_EQ(crop->SetParameters("RightMargin=0.5, FixRatioOn=0", 1), S_OK);
    EXPECT_NE(Text(*crop, false).find("RightMargin=0.5000"), std::string::npos);
    EXPECT_NE(Text(*crop, true).find("RightMargin=1.0000"), std::string::npos);
}

TEST(CropFilter, ReadsANonFiniteNumberAsNone) {
    auto crop = filtertest::MakeFilter<CCropFilter>();
    EXPECT_EQ(crop->SetParameters("LeftMargin=0.25, RightMargin=nan, FixRatioOn=0", 1), S_OK);
    EXPECT_EQ(crop->CurrentMargins().leftMargin, 0.25);
    EXPECT_EQ(crop->CurrentMargins().rightMargin, 1.0);
    // 1e999 is beyond the range of a double. The ratio becomes -1, the value for no ratio, and the
    // call still succeeds; only a null text is an error.
    EXPECT_EQ(crop->SetParameters("LeftMargin=0.5, FixRatio=1e999", 1), S_OK);
    EXPECT_EQ(crop->CurrentMargins().fixRatio, -1.0);
    EXPECT_EQ(crop->SetParameters(nullptr, 1), E_POINTER);
}

TEST(CropFilter, SizesUpstreamAndDownstreamFollowTheAcceptedMargins) {
    CropLine line(200, 100, "LeftMargin=0.25, RightMargin=0.75, BottomMargin=0.2, TopMargin=1, FixRatioOn=0");
    int w = 0, h = 0;
    // The kept part is 0.5 of the width and 0.8 of the height, so the way upstream divides: 100 /
    // 0.5 = 200 and 80 / 0.8 = 100.
    line.crop->GetSrcSizeForDestSize(100, 80, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);

    Held<RecordingTarget> target(new RecordingTarget);
    line.crop->SetDest(target->GetUnknown());
    ChangeTest(*line.crop);
    EXPECT_EQ(target->width, 100);
    EXPECT_EQ(target->height, 80);
    // Downstream the limits are multiplied by the kept parts, 1000 x 0.5 and 500 x 0.8, and reach
    // the target without another change test.
    ASSERT_EQ(line.crop->SetMaxsize(1000, 500), S_OK);
    EXPECT_EQ(line.crop->InputGeometry().maxWidth, 1000);
    EXPECT_EQ(target->maxWidth, 500);
    EXPECT_EQ(target->maxHeight, 400);

    target->bestWidth = 50;
    target->bestHeight = 40;
    // The scale passed on is corrected for the crop's shape, 2 x 0.5 / 0.8 = 1.25. The target's
    // answer of 50 x 40 is then divided back to 100 x 50.
    ASSERT_EQ(line.crop->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 2.0), S_OK);
    EXPECT_DOUBLE_EQ(target->askedScale, 2.0 * 0.5 / 0.8);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // One zero side is enough to make both results -1, though the height is still 40 and the call
    // returns S_OK.
    target->bestWidth = 0;
    ASSERT_EQ(line.crop->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0), S_OK);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);

    // With ShrinkAlpha on, the source size no longer follows from the margins, and both sides are
    // reported as 32767.
    ASSERT_EQ(line.crop->SetParameters("ShrinkAlpha=1, FixRatioOn=0", 1), S_OK);
    ChangeTest(*line.crop);
    line.crop->GetSrcSizeForDestSize(100, 80, &w, &h);
    EXPECT_EQ(w, 32767);
    EXPECT_EQ(h, 32767);
    line.crop->SetDest(nullptr);
    target->Unlink();
}

TEST(CropFilter, AFailingSourceKeepsTheChangeFlags) {
    CropLine line(20, 10, "LeftMargin=0.5, FixRatioOn=0");
    line.source.blitResult = E_FAIL;
    RowPicture got(10, 10);
    // The flags survive the failure, so the result still counts as not drawn; the successful pull
    // below clears them.
    EXPECT_EQ(filtertest::PullAll(*line.crop, got), S_FALSE);
    EXPECT_TRUE(line.crop->OutputChanged());
    line.source.blitResult = S_OK;
    EXPECT_EQ(filtertest::PullAll(*line.crop, got), S_OK);
    EXPECT_FALSE(line.crop->OutputChanged() || line.crop->InputChanged());
}

TEST(OffsetFilter, MovesTheHotspotAndPassesThePixels) {
    RowPicture in(30, 20);
    in.Randomize(3, true);
    BandSourcePicture source(in);
    auto offset = filtertest::MakeFilter<COffsetFilter>();
    filtertest::LinkAndAccept(*offset, source);
    ASSERT_EQ(offset->SetParameters("OffsetX=5, OffsetY=-3", 1), S_OK);
    // The offset is subtracted: 10 - 5 = 5 and 10 - (-3) = 13. The picture's size and pixels stay
    // as they are.
    offset->SetHotspot(10, 10);
    EXPECT_TRUE(ChangeTest(*offset));
    EXPECT_EQ(offset->OutputGeometry().hotspotX, 5);
    EXPECT_EQ(offset->OutputGeometry().hotspotY, 13);
    EXPECT_EQ(offset->OutputGeometry().width, 30);
    RowPicture got(30, 20);
    ASSERT_EQ(filtertest::PullAll(*offset, got), S_OK);
    EXPECT_EQ(got.pixels, in.pixels);
    EXPECT_EQ(got.mask, in.mask);

    // Here the limit is 30: a buffer of 30 stays empty and one of 31 is written. Numbers are
    // padded to three digits, with the sign extra.
    EXPECT_EQ(Text(*offset, false, 30), "");
    EXPECT_EQ(Text(*offset, true, 31), "OffsetX=005, OffsetY=-003");
    // The number does not fit an int and is read as missing. A missing offset keeps its value, so
    // X stays 5 and Y stays -3, and nothing has changed. The next text changes Y alone.
    EXPECT_EQ(offset->SetParameters("OffsetX=9999999999", 1), S_OK);
    EXPECT_FALSE(offset->IsParamChanged());
    EXPECT_EQ(offset->SetParameters("OffsetX=9999999999, OffsetY=004", 1), S_OK);
    EXPECT_EQ(Text(*offset, false), "OffsetX=005, OffsetY=004");
    offset->SetSource(nullptr);
}

TEST(ZeroFilter, DoesNothingAndIsNeverServed) {
    auto zero = filtertest::MakeFilter<CZeroFilter>();
    int type = 0;
    ASSERT_EQ(zero->GetType(&type), S_OK);
    EXPECT_EQ(type, 43);
    // Starts non-null, so the check below proves that the failing call clears the pointer.
    void* dialog = &type;
    EXPECT_EQ(zero->CreateDialog(IID_IUnknown, &dialog), E_NOINTERFACE);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(Text(*zero, true), "");
    EXPECT_EQ(Text(*zero, false), "Generic Filter Parameter");
    const CLSID zeroId = FindCatalogueEntryByName("Zero")->clsid;
    // The catalogue knows the filter by name, yet no entry of the object map may carry its class
    // id.
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) EXPECT_NE(*entry.clsid, zeroId);
}

}  // namespace
