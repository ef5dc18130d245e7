/*
 * Checks how a screen nested in another hands its changes to the mother screen, and how the lives
 * of the two are tied. The first tests call PassDirtyRects directly on rectangle lists, and two
 * more check the visible area of a button picture. The ChildCycle tests run cycles of the mother:
 * a change in the child, or a move of its object, comes back as rectangles in the mother's
 * coordinates, which small helpers then measure. The window child tests end the screen, its object
 * and the mother in different orders. Rectangles have inclusive edges and y grows upwards, so a
 * width is right - left + 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/BarePage.h"

namespace {

// Plain copy of a CRectWithZOrder, so that whole lists can be compared with ==. The order is left,
// bottom, right, top, while the CRect2 values in these tests are written left, top, right, bottom.
struct ScreenRect {
    int32_t left, bottom, right, top;
    int16_t z;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Empties the list from its head. The caller owns what RemoveHead returns, so each rectangle is
// deleted once its values are copied.
std::vector<ScreenRect> Drain(CRectWithZOrderList& list) {
    std::vector<ScreenRect> rects;
    while (!list.IsEmpty()) {
        CRectWithZOrder* r = list.RemoveHead();
        rects.push_back({r->left, r->bottom, r->right, r->top, r->zOrder});
        delete r;
    }
    return rects;
}

// The list receives rectangles made with new; they are freed by whoever takes them out again, as
// Drain does.
void Fill(CRectWithZOrderList& list, const std::vector<ScreenRect>& rects) {
    for (const ScreenRect& r : rects) list.AddTail(new CRectWithZOrder(r.left, r.bottom, r.right, r.top, r.z));
}

constexpr int16_t kLow = CRectWithZOrder::kLowestZOrder;

// A 40 x 30 child with its lower-left corner at (100, 200) on a 640 x 480
// mother, z-order 7.
struct PassCase {
    const char* name;
    // True for an opaque child, whose own z-order then replaces even the lowest one.
    bool noAlpha;
    // Visible part of the mother, in the mother's coordinates.
    CRect2 clip;
    // Dirty rectangles in the child's coordinates, counted from its lower-left corner.
    std::vector<ScreenRect> local;
    std::vector<ScreenRect> expected;
    // Part of the child inside the clip, reported whether or not anything is dirty.
    CRect2 area;
};

TEST(ChildScreens, PassDirtyRectsMovesClipsAndGivesZOrder) {
    const CRect2 screen(0, 479, 639, 0);
    // With inclusive edges, right = left - 1 and top = bottom - 1 give a width and height of 0.
    const CRect2 empty(0, -1, -1, 0);
    // In the clipping case the child spans x 100 to 139, but the clip ends at 119. The first
    // rectangle moves to x 95 to 145, y 225 to 235 and is cut to 100 to 119, 225 to 229. The
    // second moves to x 130 to 135, wholly outside, and is dropped.
    const PassCase cases[] = {
        {"unchanged child adds nothing", true, screen, {}, {}, CRect2(100, 229, 139, 200)},
        {"opaque child gives its z-order to lowest rectangles",
         true,
         screen,
         {{0, 0, 9, 9, kLow}},
         {{100, 200, 109, 209, 7}},
         CRect2(100, 229, 139, 200)},
        {"transparent child passes lowest rectangles on",
         false,
         screen,
         {{0, 0, 9, 9, kLow}},
         {{100, 200, 109, 209, kLow}},
         CRect2(100, 229, 139, 200)},
        {"transparent child gives its z-order to raised rectangles",
         false,
         screen,
         {{20, 20, 24, 24, 3}},
         {{120, 220, 124, 224, 7}},
         CRect2(100, 229, 139, 200)},
        {"rectangles are clipped to the child's visible area",
         true,
         CRect2(0, 479, 119, 0),
         {{-5, 25, 45, 35, kLow}, {30, 0, 35, 5, kLow}},
         {{100, 225, 119, 229, 7}},
         CRect2(100, 229, 119, 200)},
        {"a child outside the clip reports the empty area",
         true,
         CRect2(0, 100, 50, 0),
         {{0, 0, 9, 9, kLow}},
         {},
         empty},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRectWithZOrderList local(16);
        CRectWithZOrderList mother(16);
        Fill(local, c.local);
        CRect2 area;
        LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(100, 200), 40, 30, 7, c.noAlpha, c.clip);
        // The child's list must come back empty even when its rectangles were clipped away.
        EXPECT_TRUE(local.IsEmpty());
        EXPECT_EQ(Drain(mother), c.expected);
        EXPECT_EQ(area, c.area);
    }
}

TEST(ChildScreens, PassDirtyRectsMergesWithTheMothersList) {
    // A rectangle already dirty on the mother at a higher z-order keeps the
    // common area: the list stays disjoint.
    CRectWithZOrderList local(16);
    CRectWithZOrderList mother(16);
    // Exactly the area the child's rectangle will have after the move by (100, 200), but at 9,
    // above the child's 7.
    mother.AddTail(new CRectWithZOrder(100, 200, 109, 209, 9));
    Fill(local, {{0, 0, 9, 9, kLow}});
    CRect2 area;
    LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(100, 200), 40, 30, 7, true, CRect2(0, 479, 639, 0));
    EXPECT_EQ(Drain(mother), (std::vector<ScreenRect>{{100, 200, 109, 209, 9}}));
}

TEST(ChildScreens, PassDirtyRectsDoesNotWrapAtTheEndsOfTheRange) {
    CRectWithZOrderList local(16);
    CRectWithZOrderList mother(16);
    Fill(local, {{0, 0, 9, 9, kLow}});
    CRect2 area;
    // The child's right edge would be INT32_MAX - 5 + 39, which does not fit in 32 bits. Wrapped
    // to a negative number it could pass for a place left of the clip's right edge, so the sum
    // must not wrap.
    LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(INT32_MAX - 5, 0), 40, 30, 7, true,
                                    CRect2(0, 479, 639, 0));
    EXPECT_TRUE(Drain(mother).empty());
    EXPECT_EQ(area, CRect2(0, -1, -1, 0));
}

TEST(ChildScreens, VisibleRectIsTheBoxOfOpaqueMaskPixels) {
    PDibPicture picture(24, 8, 6, 1, 1);
    // In the mask 255 is fully transparent and 0 is opaque.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) picture.GetMaskRowTable()[y][x] = 255;

    // All transparent: empty.
    CRect2 rect = ChildPageOnButton::VisibleRectOf(picture);
    // Without an opaque pixel the edges stay crossed, left 8 beyond right 0 and bottom 6 beyond
    // top 5, so callers can recognise the empty box by comparing them.
    EXPECT_EQ(rect, CRect2(8, 5, 0, 6));
    EXPECT_LT(rect.top, rect.bottom);
    EXPECT_LT(rect.right, rect.left);

    // Row 1, column 5: a single pixel gives a box whose opposite edges are equal.
    picture.GetMaskRowTable()[1][5] = 0;
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(5, 1, 5, 1));
    // Together with (5, 1) the opaque pixels are now (2, 4) and (7, 3), so x runs from 2 to 7 and
    // y from 1 to 4. Counting the translucent pixel at (0, 5) would stretch the box to left 0 and
    // top 5.
    picture.GetMaskRowTable()[4][2] = 0;
    picture.GetMaskRowTable()[3][7] = 0;
    // A translucent pixel is not opaque.
    picture.GetMaskRowTable()[5][0] = 1;
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(2, 4, 7, 1));
}

TEST(ChildScreens, VisibleRectOfAPictureWithoutMaskIsWhole) {
    PDibPicture picture(24, 8, 6, 1, 0);
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(0, 5, 7, 0));
}

// A 640 x 480 mother whose cycle leaves its dirty list to the test.
class MotherScreen : public LiveScreen16M {
public:
    // The bitmap is allocated here, so the tests can cycle the mother without activating her
    // first.
    MotherScreen() : LiveScreen16M(nullptr, 640, 480, nullptr) { AllocateBitmap(); }
    // Each call starts with a fresh list, so the result holds only what this one cycle made dirty.
    std::vector<ScreenRect> Cycle(DWORD time) {
        CRectWithZOrderList dirty(16);
        AnimationCyclePart1(dirty, time);
        return Drain(dirty);
    }
};

// Overlapping parts count twice, so the sum equals the covered area only for disjoint rectangles.
// An exact match in a test therefore speaks against overlaps too.
int64_t Covered(const std::vector<ScreenRect>& rects) {
    int64_t area = 0;
    for (const ScreenRect& r : rects) area += int64_t{r.right - r.left + 1} * (r.top - r.bottom + 1);
    return area;
}

bool Covers(const std::vector<ScreenRect>& rects, int32_t x, int32_t y) {
    for (const ScreenRect& r : rects)
        if (x >= r.left && x <= r.right && y >= r.bottom && y <= r.top) return true;
    return false;
}

// An opaque 40 x 30 child at (100, 200), z-order 7, on the mother.
class ChildCycle : public testing::Test {
protected:
    MotherScreen mother;
    // On the heap because the child goes when its object on the mother is deleted.
    LiveScreenChild* child = new LiveScreenChild(nullptr, 40, 30, nullptr, false, &mother, 100, 200, 7);

    // An object takes the count of a new picture after drawing it once, so
    // a new picture is shown over two cycles.
    void ShowChild() {
        EXPECT_FALSE(mother.Cycle(1).empty());
        mother.Cycle(2);
    }
};

TEST_F(ChildCycle, AnUnchangedChildAddsNothingToTheMothersDirtyList) {
    ShowChild();
    EXPECT_TRUE(mother.Cycle(3).empty());
    EXPECT_TRUE(mother.Cycle(4).empty());
}

TEST_F(ChildCycle, OnlyWhatChangedInsideTheChildReachesTheMother) {
    UniPicture content(4, 4, 1, 2, 3, 0);
    auto* object = new ActiveObject(child, 1);
    object->SetSequence(new FixedSequence(&content, object));
    // The 4 x 4 box covers x 10 to 13, y 5 to 8 in the child, which is 110 to 113, 205 to 208 on
    // the mother.
    object->MoveTo(CPoint32(10, 5), 0);
    ShowChild();
    EXPECT_TRUE(mother.Cycle(3).empty());
    object->MoveTo(CPoint32(20, 5), 0);
    const std::vector<ScreenRect> dirty = mother.Cycle(4);
    // The object's old and new boxes, moved onto the mother, with the
    // opaque child's z-order.
    EXPECT_EQ(Covered(dirty), 2 * 16);
    // Lower-left corner of the old box, then the upper-right corner of the new one, 100 + 20 + 3
    // and 200 + 5 + 3.
    EXPECT_TRUE(Covers(dirty, 110, 205));
    EXPECT_TRUE(Covers(dirty, 123, 208));
    for (const ScreenRect& r : dirty) EXPECT_EQ(r.z, 7);
    // The sequence was given the address of content, a local that dies before the fixture's
    // screens. The object is therefore taken off, and one more cycle run, while the picture still
    // exists.
    child->RemoveObject(object);
    mother.Cycle(5);
}

TEST_F(ChildCycle, MovingTheChildDirtiesItsWholeOldAndNewArea) {
    ShowChild();
    // The child's content is unchanged, yet its whole area counts as dirty, at the old place and
    // at the new. The two areas do not overlap, so their sizes simply add up.
    child->GetObject()->MoveTo(CPoint32(300, 50), 0);
    const std::vector<ScreenRect> dirty = mother.Cycle(3);
    EXPECT_EQ(Covered(dirty), 2 * 40 * 30);
    for (auto [x, y] : {std::pair{100, 200}, {139, 229}, {300, 50}, {339, 79}}) EXPECT_TRUE(Covers(dirty, x, y));
}

TEST_F(ChildCycle, DeletingTheObjectTakesTheScreenAlong) {
    ShowChild();
    // The child pointer must not be used after this.
    delete child->GetObject();
    EXPECT_TRUE(mother.GetObjects().empty());
}

// A page running the script, as the window child's page.
class ChildScriptPage : public testing_pages::BarePage {
public:
    explicit ChildScriptPage(DynaPage* script) { m_pDynaPage = script; }
    // The script belongs to the test, so the pointer is cleared before the base destructor runs.
    ~ChildScriptPage() override { m_pDynaPage = nullptr; }
};

TEST(WindowChildScreen, StandsOnTheMothersScreenAndDrawsInTrueColour) {
    MotherScreen mother;
    DynaPage script("Palette");
    ChildScriptPage page(&script);
    auto* screen = new WinLiveScreen(nullptr, 200, 100, &page, true, &mother, 10, 20, 6);
    ActiveObject* object = screen->GetObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetScreen(), &mother);
    // The mother keeps her objects by z-order, here 6. The size is asserted first because begin()
    // of an empty container must not be dereferenced.
    ASSERT_EQ(mother.GetObjects().size(), 1u);
    EXPECT_EQ(mother.GetObjects().begin()->first, 6);
    EXPECT_EQ(mother.GetObjects().begin()->second, object);
    EXPECT_STREQ(screen->GetPageName(), "Palette");

    EXPECT_EQ(screen->Activate(nullptr, "", nullptr), 0);
    ASSERT_NE(screen->GetCurrentBitmap(), nullptr);
    EXPECT_EQ(screen->GetCurrentBitmap()->GetXSize(), 200);
    EXPECT_EQ(screen->GetCurrentBitmap()->GetYSize(), 100);

    // Here the screen is deleted and takes its object along, the reverse of the LiveScreenChild
    // test above.
    delete screen;
    EXPECT_TRUE(mother.GetObjects().empty()) << "the object leaves with its screen";
}

TEST(WindowChildScreen, OutlivesItsObjectOnTheMothersScreen) {
    {
        MotherScreen mother;
        WinLiveScreen screen(nullptr, 200, 100, nullptr, true, &mother, 0, 0, 6);
        // The object is still there after this call; the mother's next cycle deletes it, and the
        // screen's pointer to it must then become null.
        screen.GetObject()->Kill3();
        mother.Cycle(1);
        EXPECT_EQ(screen.GetObject(), nullptr) << "killed and deleted by the mother's cycle";
        EXPECT_TRUE(mother.GetObjects().empty());
    }
    // On the heap so that the mother can go before the screen, whose destructor then has to cope
    // with having no object.
    auto* mother = new MotherScreen;
    WinLiveScreen screen(nullptr, 200, 100, nullptr, true, mother, 0, 0, 6);
    delete mother;
    EXPECT_EQ(screen.GetObject(), nullptr) << "the mother's screen went first";
}

// A window page that returns from its go-sub page is reactivated with the
// sub page's screen, a child in the mother's window, as the previous one.
TEST(WindowChildScreen, LeavesAChildScreensPictureToTheChild) {
    // Once the same width as the child, once narrower, so that a matching size does not tempt the
    // screen to take over the child's picture.
    for (const long width : {200L, 120L}) {
        MotherScreen mother;
        auto* child = new LiveScreenChild(nullptr, 200, 100, nullptr, false, &mother, 0, 0, 1);
        WinLiveScreen screen(nullptr, width, 100, nullptr, true, &mother, 0, 0, 2);
        screen.Activate(nullptr, "", nullptr);
        screen.Deactivate(nullptr);
        screen.Reactivate(nullptr, child);
        EXPECT_EQ(child->GetCurrentBitmap(), child->GetPicture()) << "width " << width;
        ASSERT_NE(screen.GetCurrentBitmap(), nullptr);
        // The screen must end up with a bitmap of its own.
        EXPECT_NE(screen.GetCurrentBitmap(), child->GetPicture());
    }
}

}  // namespace
