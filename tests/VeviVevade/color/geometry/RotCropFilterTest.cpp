// The rotate-and-crop composite: its text split into the inner filters, the
// accepted text read back from them, and the composite seen from a chain.
#include "VeviVevade/color/geometry/RotCropFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "VeviVevade/color/chain/FilterChain.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/RotateFilter.h"
#include "tests/VeviVevade/color/geometry/GeometryLineSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using geometrytest::ChangeTest;
using geometrytest::Held;
using geometrytest::RecordingTarget;
using geometrytest::Text;

// Writes the margins with six decimals and the angle, in radians, with nine. FixRatioOn is fixed
// at 0 so that the margins count as given. The dialog sizes and the Rot1 and Rot2 points are left
// out, so they keep the values the filter already has.
std::string RotCropText(double left, double right, double bottom, double top, bool mirrored, double angle) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "LeftMargin=%.6f, RightMargin=%.6f, BottomMargin=%.6f, TopMargin=%.6f, FixRatioOn=0, Mirrored=%d, "
                  "Angle=%.9f",
                  left, right, bottom, top, mirrored ? 1 : 0, angle);
    return text;
}

TEST(RotCropFilter, FreshTextAndBufferLimits) {
    auto filter = filtertest::MakeFilter<CRotCropFilter>();
    const std::string fresh =
        "LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, "
        "FixRatioOn=0, AdjustOri=1, DlgSizeX=100, DlgSizeY=100, Mirrored=0, Angle=0.0000,Rot1X=0.25000,"
        "Rot1Y=0.50000, Rot2X=0.75000, Rot2Y=0.50000";
    EXPECT_EQ(Text(*filter, false), fresh);
    // Both texts come back empty at a limit of 200, while the accepted one is given at 201, so the
    // limit itself is refused and the first size that works is one above it.
    EXPECT_EQ(Text(*filter, false, 200), "");
    EXPECT_EQ(Text(*filter, true, 200), "");
    EXPECT_NE(Text(*filter, true, 201), "");
    // The start values differ from the expected 0 and 200, so a getter that wrote nothing would
    // fail the checks below.
    int type = -1, priority = 0;
    filter->GetType(&type);
    filter->GetPriority(&priority);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(priority, 200);
    // The inner offset moves the hotspot back by what the rotation adds.
    EXPECT_EQ(Text(filter->InnerOffset(), false), "OffsetX=001, OffsetY=003");
}

TEST(RotCropFilter, SplitsItsTextIntoTheInnerFilters) {
    struct Case {
        bool mirrored;
        double angle;  // radians
        const char* rotation;
        const char* accepted;  // the part of the accepted text after the crop part
    } cases[] = {
        {false, std::numbers::pi / 2, "MirrorOn=0, Angle=90.000, CenterX=0, CenterY=0, AlignLeftBottom=0",
         "Mirrored=0, Angle=1.5708,"},
        {true, std::numbers::pi / 2, "MirrorOn=1, Angle=-90.000, CenterX=0, CenterY=0, AlignLeftBottom=0",
         "Mirrored=1, Angle=-1.5708,"},
        {false, -0.5, "MirrorOn=0, Angle=-28.648, CenterX=0, CenterY=0, AlignLeftBottom=0",
         "Mirrored=0, Angle=-0.5000,"},
    };
    for (const Case& c : cases) {
        auto filter = filtertest::MakeFilter<CRotCropFilter>();
        ASSERT_EQ(filter->SetParameters(RotCropText(0.1, 0.9, 0.2, 0.7, c.mirrored, c.angle).c_str(), 1), S_OK);
        EXPECT_EQ(Text(filter->InnerRotation(), false), c.rotation);
        CropMargins crop = filter->InnerCrop().CurrentMargins();
        EXPECT_DOUBLE_EQ(crop.leftMargin, 0.1);
        EXPECT_DOUBLE_EQ(crop.topMargin, 0.7);
        // The text held FixRatioOn=0, and the inner crop must have taken it along with the
        // margins.
        EXPECT_FALSE(crop.fixRatioOn);
        const std::string accepted = Text(*filter, true);
        EXPECT_NE(accepted.find(c.accepted), std::string::npos) << accepted;
        EXPECT_NE(accepted.find("LeftMargin=0.1000, RightMargin=0.9000, BottomMargin=0.2000, TopMargin=0.7000"),
                  std::string::npos)
            << accepted;
        // The text set above names no rotation points, so the accepted text still shows the ones
        // of a fresh filter.
        EXPECT_NE(accepted.find("Rot1X=0.25000,Rot1Y=0.50000, Rot2X=0.75000, Rot2Y=0.50000"), std::string::npos);
    }
    // A non-finite angle reads as none (0); the rest of the text applies,
    // inside and out.
    auto filter = filtertest::MakeFilter<CRotCropFilter>();
    EXPECT_EQ(filter->SetParameters("Angle=inf, Mirrored=1", 1), S_OK);
    EXPECT_NE(Text(*filter, false).find("Mirrored=1, Angle=0.0000,"), std::string::npos);
    // rfind with position 0 tests only the beginning of the text. The digits after Angle= stay
    // open, so a zero that the mirror has negated may print with or without a minus sign.
    EXPECT_EQ(Text(filter->InnerRotation(), false).rfind("MirrorOn=1, Angle=", 0), 0u);
}

// The composite linked by a chain between a picture and a target: the chain
// sees one filter, and the pixels are the rotation's, cut by the crop.
TEST(RotCropFilter, IsOneFilterOfAChainWhosePixelsComeFromTheInnerCrop) {
    RowPicture in(60, 40);
    in.Randomize(21, true);
    BandSourcePicture source(in);
    Held<RecordingTarget> target(new RecordingTarget());
    Held<VeviVevadeChain> chain(new VeviVevadeChain());
    Held<CRotCropFilter> composite(new CRotCropFilter());
    const double angle = 30 * std::numbers::pi / 180;
    ASSERT_EQ(composite->SetParameters(RotCropText(0.1, 0.9, 0.2, 0.8, false, angle).c_str(), 1), S_OK);
    // The chain gets both ends before the filter, so InsertAt has to link the composite to the
    // source and the target in one step. The casts choose the interface base that each call
    // expects.
    chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    chain->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target.get()));
    ASSERT_EQ(chain->InsertAt(0, static_cast<IAnimFilter*>(composite.get())), S_OK);
    int count = 0;
    chain->GetCount(&count);
    EXPECT_EQ(count, 1);

    // The target's source is the composite itself.
    IAnimFilter* seen = nullptr;
    ASSERT_NE(target->Source(), nullptr);
    // QueryInterface hands out a counted reference, released after the comparison; the same holds
    // for QuerySource below.
    ASSERT_EQ(target->Source()->QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&seen)), S_OK);
    EXPECT_EQ(seen, static_cast<IAnimFilter*>(composite.get()));
    seen->Release();
    IAnimFilterDestCallsThis* upstream = nullptr;
    ASSERT_EQ(composite->QuerySource(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&upstream)), S_OK);
    EXPECT_EQ(upstream, static_cast<IAnimFilterDestCallsThis*>(&source));
    upstream->Release();

    // The geometry reaches the target through the inner line.
    ChangeTest(*target->Source());
    // The size is read only after ChangeTest, which brings the geometry down to the target. It
    // then sizes the picture for the Blit.
    const int W = target->width, H = target->height;

    // The same rotation on its own, pulled whole.
    auto alone = filtertest::MakeFilter<CRotateFilter>();
    // The lone rotation pulls from the same picture as the composite, so a difference in the
    // pixels can only come from the composite's own path.
    filtertest::LinkAndAccept(*alone, source);
    char rotation[128];
    std::snprintf(rotation, sizeof rotation, "MirrorOn=0, Angle=%.3f, CenterX=0, CenterY=0, AlignLeftBottom=0",
                  angle * 180 / std::numbers::pi);
    ASSERT_EQ(alone->SetParameters(rotation, 1), S_OK);
    ChangeTest(*alone);
    const FilterGeometry& turned = alone->OutputGeometry();
    RowPicture whole(turned.width, turned.height);
    ASSERT_EQ(filtertest::PullAll(*alone, whole), S_OK);
    // Offset of the crop inside the turned picture, rounded half up. A turned width of 75 gives
    // floor(7.5 + 0.5) = 8. The row offset uses the bottom margin, 0.2, because row 0 is the
    // bottom row.
    const int offX = static_cast<int>(std::floor(turned.width * 0.1 + 0.5));
    const int offY = static_cast<int>(std::floor(turned.height * 0.2 + 0.5));
    // The size loses both margins of an axis in one rounding: 0.1 + 0.1 of the width, 0.2 + 0.2 of
    // the height. For a width of 75 that is 15 columns, whereas rounding each side alone would
    // take 8 + 8 = 16.
    EXPECT_EQ(W, turned.width - static_cast<int>(std::floor(turned.width * 0.2 + 0.5)));
    EXPECT_EQ(H, turned.height - static_cast<int>(std::floor(turned.height * 0.4 + 0.5)));

    RowPicture out(W, H);
    ASSERT_EQ(target->Source()->Blit(0, 0, 0, 0, W, H, out.Rows(), out.MaskRows()), S_OK);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(out.Mask(x, y), whole.Mask(x + offX, y + offY)) << x << "," << y;
            // Mask 255 marks an absent pixel, whose colour bytes carry no meaning and may differ
            // between the two routes.
            if (out.Mask(x, y) < 255) {
                ASSERT_EQ(std::memcmp(out.Pixel(x, y), whole.Pixel(x + offX, y + offY), 3), 0) << x << "," << y;
            }
        }
    }
    alone->SetSource(nullptr);

    // Unlinked through the composite, the inner ends let go.
    chain->SetDest(nullptr);
    chain->SetSource(nullptr);
    chain->Clear();
    IAnimFilterSrcCallsThis* dest = nullptr;
    // QueryDest and QuerySource fail on an end that is not linked, so anything but S_OK shows that
    // the composite passed the unlinking on to its inner filters.
    EXPECT_NE(composite->InnerCrop().QueryDest(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&dest)), S_OK);
    IAnimFilterDestCallsThis* src = nullptr;
    EXPECT_NE(composite->InnerRotation().QuerySource(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&src)),
              S_OK);
}

TEST(RotCropFilter, ServedByTheObjectMap) {
    struct Case {
        const char* name;
        const char* progId;
        int type;
    } cases[] = {{"Rotate", "QVFilter.Rotate.1", 4}, {"RotCrop", "QVFilter.RotCrop.1", 0}};
    for (const Case& c : cases) {
        const char* name = c.name;
        bool found = false;
        // The loop goes through the whole map without stopping at a match, so a second entry of
        // the same name would be checked too, and found stays false only if the name is missing.
        for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
            if (std::string(entry.name) != name) continue;
            found = true;
            IAnimFilter* filter = nullptr;
            // The factory returns one reference and QueryInterface below adds another. Both are
            // released, the creation reference last, since the filter is in use until then.
            ASSERT_EQ(entry.create(IID_IAnimFilter, reinterpret_cast<void**>(&filter)), S_OK);
            char progId[64] = {};
            filter->GetName(progId, sizeof progId);
            EXPECT_STREQ(progId, c.progId);
            int type = -1;
            filter->GetType(&type);
            EXPECT_EQ(type, c.type);
            IAnimFilterParameter* parameters = nullptr;
            EXPECT_EQ(filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters)), S_OK);
            parameters->Release();
            filter->Release();
        }
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
