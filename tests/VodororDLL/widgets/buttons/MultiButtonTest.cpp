// The multi-button: state pictures composed from two ends and a tiled middle
// (checked in the window against the image composed from the pieces), the
// tile offset, the size limit, the axis it stretches along, the state sets
// it fills, a missing middle, and its drag range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/buttons/CommonObjectMultiButton.h"
#include "tests/VodororDLL/widgets/views/PictureWidgetPage.h"

namespace {

using picwidgettest::kBackground;

// Every pixel of every piece differs from every other.
DWORD First(int x, int y) { return 0x100000 + (y << 8) + x; }
// The top byte names the piece, the middle one the row and the low one the column: Middle(2, 3) is
// 0x200302. A swapped, shifted or flipped piece therefore shows as a wrong pixel.
DWORD Middle(int x, int y) { return 0x200000 + (y << 8) + x; }
DWORD Last(int x, int y) { return 0x300000 + (y << 8) + x; }

class MultiButton : public picwidgettest::PictureWidgetTest {
protected:
    // The pieces are registered by name before a test body makes a button, since the buttons refer
    // to them by these names.
    MultiButton() {
        // Horizontal pieces, 5 high: ends of 3, a tile of 4.
        AddPicture("hF", 3, 5, First);
        AddPicture("hM", 4, 5, Middle);
        AddPicture("hL", 3, 5, Last);
        // Vertical pieces, 5 wide.
        AddPicture("vF", 5, 3, First);
        AddPicture("vM", 5, 4, Middle);
        AddPicture("vL", 5, 3, Last);
    }

    // Gives all three triples the same pieces, so the state pictures look alike and a pixel check
    // needn't care which state is shown. The first true selects the horizontal axis.
    std::unique_ptr<CommonObjectMultiButton> Horizontal(bool dragable = false, bool fixed = true) {
        return std::make_unique<CommonObjectMultiButton>(&manager, true, WyString("mb"), 0, "hF", "hM", "hL", "hF",
                                                         "hM", "hL", "hF", "hM", "hL", fixed, dragable);
    }

    // The horizontal image `width` wide with the tile offset, at (left, bottom).
    static picwidgettest::PixelRule Composed(int left, int bottom, int width, int offset) {
        // Two ends of 3 take 6 pixels. Below that the middle is empty and the image stays 6 wide.
        const int middle = std::max(0, width - 6);
        return [=](int x, int y) -> DWORD {
            const int px = x - left;
            const int py = y - bottom;
            // Outside the image the page's background must show, so a picture drawn too large
            // fails as well.
            if (px < 0 || py < 0 || py >= 5 || px >= 6 + middle) return kBackground;
            if (px < 3) return First(px, py);
            // The offset shifts the start within the 4-wide tile: with offset 1, the first middle
            // pixel (px 3) shows tile column 1.
            if (px < 3 + middle) return Middle((px - 3 + offset) % 4, py);
            return Last(px - 3 - middle, py);
        };
    }
};

TEST_F(MultiButton, ComposesTheEndsAroundTheTiledMiddleShiftedByTheOffset) {
    auto button = Horizontal();
    button->SetTileOffset(1);
    // Width 20 leaves a middle of 14: three full tiles and two more columns.
    button->SetWidth(20);
    button->SetPos(10, 20);
    ExpectWindow(Composed(10, 20, 20, 1));

    button->SetTileOffset(0);
    // The middle is now 15 wide, so with offset 0 the last tile is cut after its column 2.
    button->SetWidth(21);
    ExpectWindow(Composed(10, 20, 21, 0));
}

TEST_F(MultiButton, NarrowerThanItsEndsIsExactlyTheEnds) {
    auto button = Horizontal();
    button->SetWidth(4);
    button->SetPos(10, 20);
    // The picture itself is 6 wide although 4 was asked for, so the ends are neither cut nor
    // overlapped.
    EXPECT_EQ(button->GetStatePicture(0)->GetXSize(), 6);
    ExpectWindow(Composed(10, 20, 6, 0));
}

TEST_F(MultiButton, VerticalPutsTheLastEndAtTheBottom) {
    CommonObjectMultiButton button(&manager, false, WyString("mb"), 0, "vF", "vM", "vL", "vF", "vM", "vL", "vF", "vM",
                                   "vL", true, false);
    button.SetTileOffset(2);
    // Height 13 leaves 13 - 6 = 7 rows for the middle.
    button.SetHeight(13);
    button.SetPos(40, 10);
    // Rows count upward from the bottom: Last fills 0 to 2, the middle 3 to 9 and First 10 to 12.
    // With offset 2, the lowest middle row shows tile row 2.
    ExpectWindow([](int x, int y) -> DWORD {
        const int px = x - 40;
        const int py = y - 10;
        if (px < 0 || px >= 5 || py < 0 || py >= 13) return kBackground;
        if (py < 3) return Last(px, py);
        if (py < 10) return Middle(px, (py - 3 + 2) % 4);
        return First(px, py - 10);
    });
}

TEST_F(MultiButton, StretchesOnlyAlongItsAxisAndUpToItsLimit) {
    auto horizontal = Horizontal();
    CommonObjectMultiButton vertical(&manager, false, WyString("mb"), 0, "vF", "vM", "vL", "vF", "vM", "vL", "vF", "vM",
                                     "vL", true, false);
    // A size across the stretching axis builds nothing, so the pictures stay at size 0 until the
    // proper setter is called.
    horizontal->SetHeight(40);
    vertical.SetWidth(40);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(horizontal->GetStatePicture(i)->GetXSize(), 0);
        EXPECT_EQ(vertical.GetStatePicture(i)->GetYSize(), 0);
    }
    // The limit must be set before the size to cap it: 300 becomes 100. The 0 for the other axis
    // doesn't shrink the picture, which keeps the pieces' height of 5.
    horizontal->SetMaxSize(100, 0);
    horizontal->SetWidth(300);
    vertical.SetMaxSize(0, 30);
    vertical.SetHeight(300);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(horizontal->GetStatePicture(i)->GetXSize(), 100) << i;
        EXPECT_EQ(horizontal->GetStatePicture(i)->GetYSize(), 5) << i;
        EXPECT_EQ(vertical.GetStatePicture(i)->GetYSize(), 30) << i;
        EXPECT_EQ(vertical.GetStatePicture(i)->GetXSize(), 5) << i;
    }
    // A negative width empties the pictures again and leaves no trace of the earlier 100.
    horizontal->SetWidth(-1);
    EXPECT_EQ(horizontal->GetStatePicture(2)->GetXSize(), 0);
}

TEST_F(MultiButton, FillsTheThreeStateSetsAndStopsAtAMissingMiddle) {
    // Narrower than hM, this middle belongs to the second triple, which builds picture 2. All of
    // that triple's pieces exist.
    AddPicture("other", 2, 5, [](int, int) { return 0x0000FF; });
    // The third triple builds picture 1, and its middle is missing.
    CommonObjectMultiButton button(&manager, true, WyString("mb"), 0, "hF", "hM", "hL", "hF", "other", "hL", "hF",
                                   "missing", "hL", true, false);
    OnButton* page = button.GetOnButton();
    ASSERT_NE(page, nullptr);
    // Three pictures serve six slots: picture 1 is both normal focus and pressed inactive, and
    // picture 2 is normal active, pressed active and grayed inactive.
    EXPECT_EQ(page->GetPicture(OnButton::Normal, OnButton::Inactive), button.GetStatePicture(0));
    EXPECT_EQ(page->GetPicture(OnButton::Normal, OnButton::Active), button.GetStatePicture(2));
    EXPECT_EQ(page->GetPicture(OnButton::Normal, OnButton::Focus), button.GetStatePicture(1));
    EXPECT_EQ(page->GetPicture(OnButton::Pressed, OnButton::Inactive), button.GetStatePicture(1));
    EXPECT_EQ(page->GetPicture(OnButton::Pressed, OnButton::Active), button.GetStatePicture(2));
    EXPECT_EQ(page->GetPicture(OnButton::Grayed, OnButton::Inactive), button.GetStatePicture(2));

    // Pictures are rebuilt in the order 0, 1, 2. Picture 0 gets its 12 pixels, picture 1 fails on
    // its middle, and picture 2 is then never reached, though its own pieces are there.
    button.SetWidth(12);
    EXPECT_EQ(button.GetStatePicture(0)->GetXSize(), 12);
    EXPECT_EQ(button.GetStatePicture(1)->GetXSize(), 0);
    EXPECT_EQ(button.GetStatePicture(2)->GetXSize(), 0) << "the rebuilding stopped at picture 1";
}

TEST_F(MultiButton, DragOffsetIsClampedIntoItsRangeAndPlacesTheButton) {
    auto button = Horizontal(true, false);
    button->SetWidth(10);
    // Drag data exists because the first argument of Horizontal asked for a dragable button; the
    // drag calls below depend on it.
    ASSERT_NE(button->GetOnButton()->GetDragData(), nullptr);
    int range[4];
    int x = -1, y = -1;
    // The arguments are the least x and y, the greatest x and y, and then the offset. Here x may
    // run from 0 to 50, so 80 is cut to 50.
    button->SetDragInfo(0, 0, 50, 0, 80, 0);
    button->GetDragInfo(&range[0], &range[1], &range[2], &range[3], &x, &y);
    EXPECT_EQ((std::array<int, 6>{range[0], range[1], range[2], range[3], x, y}),
              (std::array<int, 6>{0, 0, 50, 0, 50, 0}));
    button->SetPos(10, 20);
    // The place reported is the set position plus the drag offset: 10 + 50 = 60, and 20 + 0 = 20.
    EXPECT_EQ(button->GetPos().x, 60);
    EXPECT_EQ(button->GetPos().y, 20);

    button->SetDragInfo(10, 0, 50, 5, -5, 3);
    // Outputs that aren't wanted may be null. The x of -5 rises to the lower bound 10, while 3
    // lies within 0 to 5 and stays.
    button->GetDragInfo(nullptr, nullptr, nullptr, nullptr, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 3);
}

}  // namespace
