// The drawing surface and the hot-spot button: pixels inside and outside the
// surface, with and without mask, shown only after Redraw; the surface and
// the hot-spot button placed by the picture's corner.
#include <gtest/gtest.h>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/buttons/CommonObjectHotSpotButton.h"
#include "VodororDLL/widgets/views/CommonObjectPicture.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/widgets/views/PictureWidgetPage.h"

namespace {

using picwidgettest::kBackground;
using PictureWidget = picwidgettest::PictureWidgetTest;

// In 0xFFFE0005 the low half 0x0005 is x = 5 and the high half 0xFFFE is y = -2. The second value
// puts both halves at their limits: 0x8000 is -32768 and must not disturb the 0x7FFF above it,
// 32767.
TEST(PackedPoint, XIsTheLowAndYTheHighSignedHalf) {
    EXPECT_EQ(CPoint32(0xFFFE0005u), CPoint32(5, -2));
    EXPECT_EQ(CPoint32(0x7FFF8000u), CPoint32(-32768, 32767));
}

// The two surfaces differ in the mask argument, 0 and 1, and in the top byte of their fill, so the
// same writes show what a mask changes.
TEST_F(PictureWidget, PixelsOutsideAreIgnoredAndTheMaskByteOnlyKeptWithAMask) {
    CommonObjectPicture plain(&manager, 0, 8, 4, 0, 0x00102030);
    CommonObjectPicture masked(&manager, 0, 8, 4, 1, 0x7F102030);
    for (CommonObjectPicture* widget : {&plain, &masked}) {
        // These points lie one step beyond each edge of the 8 by 4 surface. Reading there gives 0,
        // which differs from both fills, so it cannot be mistaken for a real pixel.
        for (auto [x, y] : {std::pair{8, 0}, {-1, 0}, {0, 4}, {0, -1}}) {
            widget->SetPixel(x, y, 0xFFFFFFFF);
            EXPECT_EQ(widget->GetPixel(x, y), 0u) << x << "," << y;
        }
    }
    // (7, 3) is the last pixel of the surface, so the fill has reached the far corner.
    EXPECT_EQ(plain.GetPixel(7, 3), 0x00102030u);
    EXPECT_EQ(masked.GetPixel(7, 3), 0x7F102030u);
    plain.SetPixel(0, 0, 0xFF123456);
    masked.SetPixel(0, 0, 0xFF123456);
    // Without a mask the top byte 0xFF is dropped and reads back as 0; the colour below it is the
    // same in both.
    EXPECT_EQ(plain.GetPixel(0, 0), 0x00123456u);
    EXPECT_EQ(masked.GetPixel(0, 0), 0xFF123456u);
    // The writes stayed inside: the neighbours keep the fill.
    EXPECT_EQ(plain.GetPixel(1, 0), 0x00102030u);
    EXPECT_EQ(plain.GetPixel(0, 1), 0x00102030u);
    // Fill replaces the mask byte along with the colour, also on a pixel written before.
    masked.Fill(0x01ABCDEF);
    EXPECT_EQ(masked.GetPixel(0, 0), 0x01ABCDEFu);
}

TEST_F(PictureWidget, WrittenPixelsAreMarkedChangedByRedrawAndShown) {
    CommonObjectPicture surface(&manager, 0, 8, 4, 0, 0x0000FF);
    surface.SetPos(10, 20);
    // The surface is 8 by 4 with its corner at (10, 20), so it covers columns 10 to 17 and rows 20
    // to 23.
    const auto blueBox = [](int x, int y) { return x >= 10 && x < 18 && y >= 20 && y < 24; };
    ExpectWindow([&](int x, int y) { return blueBox(x, y) ? DWORD{0x0000FF} : kBackground; });

    // A write alone does not mark the picture changed; Redraw does.
    const int32_t version = surface.GetPicture()->GetCurrentVersion();
    surface.SetPixel(2, 1, 0xFF0000);
    EXPECT_EQ(surface.GetPicture()->GetCurrentVersion(), version);
    surface.Redraw();
    // Only a difference is asked for, not a step of a certain size.
    EXPECT_NE(surface.GetPicture()->GetCurrentVersion(), version);
    ExpectWindow([&](int x, int y) {
        // Surface pixel (2, 1) lands on page point (10 + 2, 20 + 1) = (12, 21).
        if (x == 12 && y == 21) return DWORD{0xFF0000};
        return blueBox(x, y) ? DWORD{0x0000FF} : kBackground;
    });
}

TEST_F(PictureWidget, AGivenPictureIsClearedAndStaysTheCallersUnlessOwned) {
    PDibPicture mine(24, 5, 3, 1, 0);
    {
        // The false leaves ownership with the caller, yet the constructor fills the picture with
        // the given colour. The inner block ends the widget before the picture is read again.
        CommonObjectPicture surface(&manager, 0, &mine, false, 0x00445566);
        EXPECT_EQ(surface.GetWidth(), 5);
        EXPECT_EQ(surface.GetPixel(4, 2), 0x00445566u);
        surface.SetPixel(4, 2, 0x00010203);
    }
    // GetDataRow takes the row first, so (2, 4) is pixel (4, 2). Its first byte is blue, the
    // lowest byte of 0x00010203, which is 3.
    EXPECT_EQ(mine.GetDataRow(2, 4)[0], 3);  // still the caller's, written through
    // An owned one goes with the widget (the sanitizer sees a leak otherwise).
    CommonObjectPicture owner(&manager, 0, new PDibPicture(24, 2, 2, 1, 1), true, 0x80000000);
    // The fill's top byte 0x80 comes back too, so this picture does keep a mask byte.
    EXPECT_EQ(owner.GetPixel(1, 1), 0x80000000u);
}

TEST(PictureWidgetWithoutPage, MakesItsPictureButMeasuresNothing) {
    testing_pages::BarePage page;
    // Without a page the widget still makes its picture but counts as empty: it measures 0 and
    // takes no pixels.
    CommonObjectEventManager manager(nullptr);
    CommonObjectPicture surface(&manager, 0, 8, 4, 1, 0xFF000000);
    ASSERT_NE(surface.GetPicture(), nullptr);
    EXPECT_EQ(surface.GetPicture()->GetXSize(), 8);
    EXPECT_TRUE(surface.IsObjectType(CommonObjectBase::kEmpty));
    surface.SetPixel(0, 0, 0x123456);
    // The result is 0 and neither the written colour nor the fill 0xFF000000, so the call does not
    // get as far as the picture.
    EXPECT_EQ(surface.GetPixel(0, 0), 0u);
    EXPECT_EQ(surface.GetWidth(), 0);

    // A leaf answers container calls with the error line.
    platform::DebugMonitorCapture capture;
    // The capture above has to exist before this call, and its single entry shows that the call
    // writes exactly one line.
    EXPECT_EQ(surface.AddChild(&surface, nullptr), nullptr);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].first, "CommonObjectPrimitives");
    EXPECT_EQ(capture.Entries()[0].second, "ERROR: Collection-Function called on Object!!!");
}

TEST_F(PictureWidget, HotSpotButtonIsPlacedAndMeasuredByItsPicturesCorner) {
    PDibPicture* face = AddPicture("face", 6, 5, [](int, int) { return 0xFF00; });
    face->SetOrigHotspot(2, 3);
    // The two hot spots are set apart on purpose: if the widget used this one, the object would
    // end up at (20, 30) instead of (22, 33).
    face->SetHotspot(0, 0);
    // "mb" is the button declared by the script of the fixture's page.
    CommonObjectHotSpotButton widget(&manager, WyString("mb"));
    ASSERT_NE(widget.GetOnButton(), nullptr);
    widget.GetOnButton()->SetPictures(OnButton::Normal, nullptr, face, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(widget.GetPicture(), face);
    EXPECT_EQ(widget.GetWidth(), 6);
    EXPECT_EQ(widget.GetHeight(), 5);

    Cycle();
    widget.SetPos(20, 30);
    // The corner plus the original hot spot: (20 + 2, 30 + 3) = (22, 33).
    EXPECT_EQ(widget.GetActiveObject()->GetNextPosition(0), CPoint32(22, 33));
    EXPECT_EQ(widget.GetPos().x, 20);
    EXPECT_EQ(widget.GetPos().y, 30);

    // An offset the object adds is made up for.
    TransformMatrix shift(5, -4);
    widget.GetActiveObject()->SetTransformMatrix(&shift);
    widget.SetPos(40, 10);
    // With the shift in force the object still comes to (40 + 2, 10 + 3) = (42, 13), and GetPos
    // still gives the corner that was set, before and after a cycle.
    EXPECT_EQ(widget.GetActiveObject()->GetNextPosition(0), CPoint32(42, 13));
    EXPECT_EQ(widget.GetPos().x, 40);
    Cycle();
    EXPECT_EQ(widget.GetPos().y, 10);
    // The matrix is a local declared after the widget and is destroyed first, so the object must
    // let go of it here.
    widget.GetActiveObject()->SetTransformMatrix(nullptr);
}

}  // namespace
