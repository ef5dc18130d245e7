// The shadow page's own parameter text, its reading of a filter's text, the
// direction's steps and lamps, and typed sizes the engine's fields would
// not hold, on the recording host page (the page's travel through the
// engine is in tests/pagehost/SchattenPageTest.cpp).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "VeviVevade/color/pages/SchattenDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

// Checks the shadow page's text format, its direction arithmetic and the way it takes typed sizes,
// mostly without a filter's help. The probe makes the page's protected calls public, so a test can
// hand it a text, press a key or turn the run loop directly. Results are read from two sides: the
// page's own parameter text, and the objects and fields recorded by the host double. Typed fields
// need a key call before the run loop turn that takes them.
class ShadowProbe final : public CShadowDialog {
public:
    using CShadowDialog::GetParameters;
    using CShadowDialog::OnKey;
    using CShadowDialog::OnRunLoop;
    using CShadowDialog::SetParameters;
};

// The state of a page that has read no text yet. Directions are tenths of a degree, so 1350 is 135
// degrees; the last three values are padded to three digits and the others are not.
constexpr const char* kSchattenFresh =
    "InnerOn=0,LightDirection=1350,ShadowBlue=0,ShadowGreen=0,ShadowRed=0,Size=0,ShadowDistance=3,"
    "LightIntensity=000,ShadowDensity=000,ShadowBlur=020";

TEST(ShadowDialog, WritesItsFreshTextOnlyIntoABufferLongerThanIt) {
    PageHostDouble host;
    ShownPageProbe<ShadowProbe> page(host, "QVFilter.Shadow.1");
    const int length = static_cast<int>(std::strlen(kSchattenFresh));
    EXPECT_EQ(page.Text(length + 1), kSchattenFresh);
    EXPECT_EQ(page.Text(length), "<untouched>");
}

TEST(ShadowDialog, StepsRoundTowardZeroAndWrapAndEveryLampNamesItsPicture) {
    struct Case {
        int from, up, down;
    };
    // A start between two steps is first cut to a multiple of 225: 100 becomes 0, so up gives 225
    // and down wraps to 3375. Results outside 0 to 3375 wrap to the other end, as 3375 going up
    // gives 0. Starts far outside, up to the limits of int, must still land on 0 or 3375 without
    // overflowing.
    for (const Case& c : {Case{0, 225, 3375}, Case{3375, 0, 3150}, Case{100, 225, 3375}, Case{1350, 1575, 1125},
                          Case{-300, 0, 3375}, Case{4000, 0, 3375}, Case{INT_MAX, 0, 3375}, Case{INT_MIN, 0, 3375}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(CShadowDialog::StepUp(c.from), c.up);
        EXPECT_EQ(CShadowDialog::StepDown(c.from), c.down);
    }
    struct Lamp {
        int direction;
        const char* object;
        const char* picture;
    };
    // The object is named by the direction itself, the picture by 90 degrees minus the direction,
    // brought into 0 to 359 and cut to whole degrees. So 1350 gives 90 - 135 = -45, which is 315,
    // and 3375 gives 90 - 337.5 + 360 = 112.5, which is 112.
    for (const Lamp& l :
         {Lamp{0, "ObjectLampe0000", "schatten_lampe_90"}, Lamp{900, "ObjectLampe0900", "schatten_lampe_0"},
          Lamp{1350, "ObjectLampe1350", "schatten_lampe_315"}, Lamp{675, "ObjectLampe0675", "schatten_lampe_22"},
          Lamp{3375, "ObjectLampe3375", "schatten_lampe_112"}}) {
        EXPECT_STREQ(CShadowDialog::LampObject(l.direction), l.object);
        EXPECT_STREQ(CShadowDialog::LampPicture(l.direction), l.picture);
    }
}

TEST(ShadowDialog, ReadsAFiltersTextWithoutBoundsAndKeepsTheColoursLowBits) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Colours keep their low eight bits, so 300 becomes 300 - 256 = 44 and -1 becomes 255, while
    // sizes and distances are kept unbounded, even -5. A direction of 100 stays although it is no
    // step. Values that are no number, empty or too large for an int leave the fresh state as it
    // was.
    for (const Case& c : {
             Case{"InnerOn=2,ShadowRed=300,ShadowBlue=-1,Size=80,ShadowDistance=-5,ShadowBlur=100",
                  "InnerOn=1,LightDirection=1350,ShadowBlue=255,ShadowGreen=0,ShadowRed=44,Size=80,"
                  "ShadowDistance=-5,LightIntensity=000,ShadowDensity=000,ShadowBlur=100"},
             Case{"LightDirection=100, LightIntensity=050",
                  "InnerOn=0,LightDirection=100,ShadowBlue=0,ShadowGreen=0,ShadowRed=0,Size=0,ShadowDistance=3,"
                  "LightIntensity=050,ShadowDensity=000,ShadowBlur=020"},
             Case{"InnerOn=x,Size=,ShadowGreen=99999999999", kSchattenFresh},
         }) {
        SCOPED_TRACE(c.text);
        PageHostDouble host;
        ShownPageProbe<ShadowProbe> page(host, "QVFilter.Shadow.1");
        page->SetParameters(c.text);
        EXPECT_EQ(page.Text(1024), c.expected);
    }
}

TEST(ShadowDialog, DirectionLampsFollowTheTextAndAnUnknownDirectionLeavesAllOff) {
    PageHostDouble host;
    ShownPageProbe<ShadowProbe> page(host, "QVFilter.Shadow.1");
    // A lamp is lit when its object is present on the host, so the count is 1 for the current
    // direction and 0 for one that was left.
    EXPECT_EQ(host.objects.count("ObjectLampe1350"), 1u);
    page->SetParameters("LightDirection=2250");
    EXPECT_EQ(host.objects.count("ObjectLampe1350"), 0u);
    EXPECT_EQ(host.objects.count("ObjectLampe2250"), 1u);
    page->SetParameters("LightDirection=100");
    for (int d = 0; d <= CShadowDialog::kLastDirection; d += CShadowDialog::kDirectionStep)
        EXPECT_EQ(host.objects.count(static_cast<const char*>(CShadowDialog::LampObject(d))), 0u) << d;
}

TEST(ShadowDialog, ATypedNegativeSizeIsTakenAsItIsAndALargeOneBounded) {
    PageHostDouble host;
    ShownPageProbe<ShadowProbe> page(host, "QVFilter.Shadow.1");
    host.edits["EditTextZahlSize"] = "-7";
    host.edits["EditTextZahlDist"] = "5000";
    // The key call lets the next run loop turn read the fields. Only the upper bound is applied:
    // 5000 becomes 1000 and is written back into the field, while -7 passes unchanged.
    page->OnKey(0);
    page->OnRunLoop();
    EXPECT_EQ(host.edits["EditTextZahlSize"], "-7");
    EXPECT_EQ(host.edits["EditTextZahlDist"], "1000");
    EXPECT_NE(page.Text(1024).find("Size=-7,ShadowDistance=1000,"), std::string::npos) << page.Text(1024);
    // Without a key nothing is taken.
    host.edits["EditTextZahlSize"] = "9";
    page->OnRunLoop();
    EXPECT_NE(page.Text(1024).find("Size=-7,"), std::string::npos);
}

}  // namespace
