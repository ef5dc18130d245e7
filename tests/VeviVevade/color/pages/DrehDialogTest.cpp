// The rotation page on the recording host: the dial's geometry, the
// parameter text in and out, a field that holds no number, and a host that
// makes no preview picture (the page works without its preview).  Its
// travel through the real engine is in tests/pagehost.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeviVevade/color/pages/DrehDialog.h"
#include "tests/VeviVevade/color/pages/PageTestSupport.h"

namespace {

using pagetest::PageHostDouble;

// The dial counts as the rotate filter turns: counter-clockwise from 0 at
// its bottom, where the handle rests.
TEST(RotationDial, AnglesGrowCounterClockwiseFromTheBottomAndTheHandleFollowsThem) {
    struct Case {
        int angle;
        int x, y;  // the handle's offset from its rest at the bottom (y up)
    };
    for (const Case& c : {Case{0, 0, 0}, Case{45, 22, 9}, Case{90, 32, 32}, Case{180, 0, 64}, Case{270, -32, 32},
                          Case{359, 0, 0}, Case{-45, -22, 9}}) {
        int x = 0;
        int y = 0;
        CRotateDialog::HandleOffset(c.angle, &x, &y);
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
    // Mouse positions in page coordinates (y up) around the centre (60, 59).
    struct Point {
        int x, y, angle;
    };
    for (const Point& p :
         {Point{90, 59, 90}, Point{30, 59, 270}, Point{60, 90, 180}, Point{60, 20, 0}, Point{80, 79, 135},
          Point{80, 39, 45}, Point{40, 39, 315}, Point{40, 79, 225}, Point{60, 59, 0}}) {
        EXPECT_EQ(CRotateDialog::AngleAt(p.x, p.y), p.angle) << p.x << "," << p.y;
    }
}

class RotationPageUnit : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pagetest::LendServerResource()); }
    PageHostDouble host;
};

TEST_F(RotationPageUnit, TheTextIsWrittenWholeOrNotAtAllAndReadBackFromTheFiltersForm) {
    auto* page = pagetest::LinkedPage<CRotateDialog>("QVFilter.Rotate.1", host);
    page->SetParameters("MirrorOn=1, Angle=45.000, CenterX=0, CenterY=0, AlignLeftBottom=1");
    EXPECT_TRUE(page->GetMirror());
    EXPECT_EQ(page->GetAngle(), 45);
    const std::string expected = "MirrorOn=1,Angle=45,AlignLeftBottom=1";
    char buffer[64];
    std::strcpy(buffer, "untouched");
    page->GetParameters(buffer, static_cast<int>(expected.size()));
    EXPECT_STREQ(buffer, "untouched") << "one byte short of the terminator";
    page->GetParameters(buffer, static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(buffer, expected);
    pagetest::ReleasePage(page);
}

TEST_F(RotationPageUnit, WithoutAPreviewPictureThePageStillSendsAndAFieldWithoutANumberReadsZero) {
    IAnimFilterParameter* filter = pagetest::MakeFilter("Rotate", "Angle=10");
    auto* page = pagetest::LinkedPage<CRotateDialog>("QVFilter.Rotate.1", host, filter);
    page->Show(0, 0);  // the host makes no picture: no preview chain
    EXPECT_FALSE(page->HasPreviewFilter());
    EXPECT_EQ(page->GetAngle(), 10);
    host.edits["EditTextAngle"] = "abc";
    host.Key('a');
    host.Turn();
    EXPECT_EQ(page->GetAngle(), 0);
    EXPECT_EQ(pagetest::ParametersOf(filter).rfind("MirrorOn=0, Angle=0.000", 0), 0u) << pagetest::ParametersOf(filter);
    page->Close();
    pagetest::ReleasePage(page);
    filter->Release();
}

}  // namespace
