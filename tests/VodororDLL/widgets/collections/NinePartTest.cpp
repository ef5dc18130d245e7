// Nine-part pictures (each part's rectangle checked in the window), their
// frames by cycle, double collections and placeholders.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "VodororDLL/widgets/collections/CommonObjectDoubleCollection.h"
#include "VodororDLL/widgets/collections/CommonObjectDummy.h"
#include "VodororDLL/widgets/views/CommonObjectFastMultiPic.h"
#include "tests/VodororDLL/support/NinePartNames.h"
#include "tests/VodororDLL/widgets/views/PictureWidgetPage.h"

namespace {

using picwidgettest::kBackground;

// One colour per part, by grid index.
constexpr std::array<DWORD, 9> kColours{0xA00000, 0xA01000, 0xA02000, 0xA03000, 0xA04000,
                                        0xA05000, 0xA06000, 0xA07000, 0xA08000};
// The two palettes share no value with each other, so a window pixel tells which picture set it
// came from as well as which grid cell.
constexpr std::array<DWORD, 9> kOtherColours{0x00A000, 0x00A010, 0x00A020, 0x00A030, 0x00A040,
                                             0x00A050, 0x00A060, 0x00A070, 0x00A080};
using testing_widgets::kNinePartNames;

// Window coordinates with y running upward: left and bottom are the first pixels inside, left +
// width and bottom + height the first ones outside. A width of 0 is allowed and covers no pixel.
struct PartRect {
    int left, bottom, width, height;
};

// Holds two picture sets of equal sizes, parts and others, so that swapping one for the other
// changes colours and leaves the rectangles alone.
class NinePart : public picwidgettest::PictureWidgetTest {
protected:
    NinePart() {
        // Corners 10 x 10, horizontal edges 8 x 10, vertical edges 10 x 8,
        // centre 8 x 8.
        static constexpr int kWidths[9] = {10, 8, 10, 10, 8, 10, 10, 8, 10};
        static constexpr int kHeights[9] = {10, 10, 10, 8, 8, 8, 10, 10, 10};
        // Index i is the grid index throughout: name, size, colour and both pictures share it. The
        // second set is named q0 to q8 so that its names do not meet those of kNinePartNames.
        for (int i = 0; i < 9; ++i) {
            const DWORD colour = kColours[i];
            const DWORD other = kOtherColours[i];
            parts[i] = AddPicture(kNinePartNames[i], kWidths[i], kHeights[i], [colour](int, int) { return colour; });
            others[i] = AddPicture((std::string("q") + char('0' + i)).c_str(), kWidths[i], kHeights[i],
                                   [other](int, int) { return other; });
        }
    }

    // The window shows each part's colour in its rectangle, else background.
    void ExpectParts(const std::array<PartRect, 9>& rects, const std::array<DWORD, 9>& colours) {
        // The first rectangle that holds the pixel decides its colour. An absent part is listed
        // with a zero width, not left out, because the position in rects also picks the colour.
        ExpectWindow([&](int x, int y) {
            for (int i = 0; i < 9; ++i) {
                const PartRect& r = rects[i];
                if (x >= r.left && x < r.left + r.width && y >= r.bottom && y < r.bottom + r.height) return colours[i];
            }
            return kBackground;
        });
    }

    std::array<Picture*, 9> parts{};
    std::array<Picture*, 9> others{};
};

TEST_F(NinePart, GrowsEdgesAndCentreInWholeSteps) {
    // The sizes of -1 leave the picture without a given width and height, so the test sets both
    // and arranges. The growth step is 8 in both directions and the picture starts at (5, 6).
    CommonObjectFastMultiPic frame(&manager, kNinePartNames, 0, 8, 8, 5, 6, -1, -1);
    EXPECT_TRUE(frame.IsObjectType(CommonObjectBase::kFastMultiPic));
    EXPECT_TRUE(frame.IsObjectType(CommonObjectBase::kCollection));
    EXPECT_FALSE(frame.IsObjectType(CommonObjectBase::kEmpty));
    frame.SetWidth(45);
    frame.SetHeight(45);
    // The corners take 20 of the 45, which leaves 25, and that holds three whole steps of 8. The
    // edge becomes 24 and the total 10 + 24 + 10 = 44; the height goes the same way. GetWidth then
    // reports the size reached, not the one asked for.
    frame.Arrange();
    EXPECT_EQ(frame.GetWidth(), 44);
    EXPECT_EQ(frame.GetHeight(), 44);
    // Rows run upward: parts 6-8 at the bottom, 0-2 at the top.
    ExpectParts({PartRect{5, 40, 10, 10},
                 {15, 40, 24, 10},
                 {39, 40, 10, 10},  //
                 {5, 16, 10, 24},
                 {15, 16, 24, 24},
                 {39, 16, 10, 24},  //
                 {5, 6, 10, 10},
                 {15, 6, 24, 10},
                 {39, 6, 10, 10}},
                kColours);

    // Narrower than its two corners: no edge, no centre across.
    frame.SetWidth(15);
    // 15 - 20 is below zero, so there is no step across and the width ends at 20, the two corners
    // side by side. The right column moves to x = 15, and the height of 44 from the earlier call
    // stays.
    frame.Arrange();
    EXPECT_EQ(frame.GetWidth(), 20);
    ExpectParts({PartRect{5, 40, 10, 10},
                 {15, 40, 0, 10},
                 {15, 40, 10, 10},  //
                 {5, 16, 10, 24},
                 {15, 16, 0, 24},
                 {15, 16, 10, 24},  //
                 {5, 6, 10, 10},
                 {15, 6, 0, 10},
                 {15, 6, 10, 10}},
                kColours);
}

TEST_F(NinePart, OneRowAndAFrameWithoutCorners) {
    // The six entries not listed are null by array initialisation, so the second and third grid
    // rows have no picture names.
    const char* row[9] = {"p0", "p1", "p2"};
    CommonObjectFastMultiPic strip(&manager, row, 0, 4, 4, 2, 50, -1, -1);
    strip.SetWidth(31);
    strip.Arrange();
    const char* edges[9] = {nullptr, "p1", nullptr, "p3", "p4", "p5", nullptr, "p7", nullptr};
    // Width and height are given here, so the frame is drawn at its size without an Arrange call.
    // The empty state only reflects the missing first corner: the five parts that exist are still
    // expected in the window.
    CommonObjectFastMultiPic bare(&manager, edges, 0, 8, 8, 50, 4, 44, 37);
    EXPECT_TRUE(bare.IsObjectType(CommonObjectBase::kEmpty)) << "no first corner";
    // Row: 31 - 20 = 11 fits 8.  Frame: 44 - 20 = 24 fits 24, 37 - 20 = 17
    // fits 16; the right edge follows the centre.
    ExpectWindow([](int x, int y) -> DWORD {
        // The strip is 10 + 8 + 10 = 28 wide, from x = 2 up to but not including 30.
        if (y >= 50 && y < 60 && x >= 2 && x < 30) return kColours[x < 12 ? 0 : x < 20 ? 1 : 2];
        if (x >= 50 && x < 94 && y >= 4 && y < 40) {
            const int col = x < 60 ? 0 : x < 84 ? 1 : 2;
            // Grid rows count from the top while y counts from the bottom, so the lowest 10 pixels
            // belong to row 2.
            const int line = y < 14 ? 2 : y < 30 ? 1 : 0;
            // A -1 marks a corner without a picture. Its cell keeps its room in the frame but
            // shows the background.
            static constexpr int kPart[3][3] = {{-1, 1, -1}, {3, 4, 5}, {-1, 7, -1}};
            const int part = kPart[line][col];
            return part < 0 ? kBackground : kColours[part];
        }
        return kBackground;
    });
}

TEST_F(NinePart, FramesSwapByCycleAndACycleOutsideIsIgnored) {
    // Each frame is indexed by row and then column, so grid index 5 lands in [1][2].
    CommonObjectVodorordFastMultiPic::Frame frames[2];
    for (int i = 0; i < 9; ++i) {
        frames[0][i / 3][i % 3] = parts[i];
        frames[1][i / 3][i % 3] = others[i];
    }
    CommonObjectVodorordFastMultiPic frame(&manager, 2, frames, 0, 8, 8, 5, 6, 36, 36);
    const std::array<PartRect, 9> rects{PartRect{5, 32, 10, 10}, {15, 32, 16, 10}, {31, 32, 10, 10},  //
                                    {5, 16, 10, 16},     {15, 16, 16, 16}, {31, 16, 10, 16},  //
                                    {5, 6, 10, 10},      {15, 6, 16, 10},  {31, 6, 10, 10}};
    ExpectParts(rects, kColours);
    // With two frames the valid cycles are 0 and 1. The values just past either end must leave
    // frame 0 in the window.
    frame.SetCycle(2);
    frame.SetCycle(-1);
    ExpectParts(rects, kColours);
    frame.SetCycle(1);
    ExpectParts(rects, kOtherColours);
}

// Counts the calls that reach the virtual SetPos, so a test can tell a repeated move from none
// even when the position is the same.
class CountingDummy : public CommonObjectDummy {
public:
    using CommonObjectDummy::CommonObjectDummy;
    using CommonObjectDummy::SetPos;
    // This override would hide the base class's other SetPos overloads; the using declaration
    // above keeps them callable.
    void SetPos(int x, int y) override {
        ++moves;
        CommonObjectDummy::SetPos(x, y);
    }
    int moves = 0;
};

TEST_F(NinePart, DoubleCollectionMovesItsDependentOnceForOnePoint) {
    auto* dependent = new CountingDummy(&manager);
    dependent->SetPos(3, 4);
    dependent->SetFixWidth(7);
    dependent->SetFixHeight(8);
    // Placing the dependent has already counted as a move, so the counter starts again here.
    dependent->moves = 0;
    EXPECT_EQ(dependent->GetWidth(), 7);
    EXPECT_EQ(dependent->GetHeight(), 8);
    {
        CommonObjectDoubleCollection pair(&manager, dependent);
        pair.SetPos(10, 5);
        // The same point again must not reach the dependent. The first call shifts it by (10, 5),
        // from (3, 4) to (13, 9), so it keeps its own offset within the pair.
        pair.SetPos(10, 5);
        EXPECT_EQ(dependent->moves, 1);
        EXPECT_EQ(dependent->GetPos().x, 13);
        EXPECT_EQ(dependent->GetPos().y, 9);
        EXPECT_EQ(pair.GetPos().x, 10);
        // Must come before the pair goes out of scope. The pair deletes a dependent it still
        // holds, and the delete below would then be a second one.
        pair.ExportObject();
        EXPECT_EQ(pair.GetDependentCollection(), nullptr);
    }
    // Exported: still the caller's.
    EXPECT_EQ(dependent->GetPos().x, 13);
    delete dependent;

    // Made when none is given, and deleted with the pair.
    CommonObjectDoubleCollection own(&manager, nullptr);
    ASSERT_NE(own.GetDependentCollection(), nullptr);
    EXPECT_TRUE(own.GetDependentCollection()->IsObjectType(CommonObjectBase::kCollection));
}

}  // namespace
