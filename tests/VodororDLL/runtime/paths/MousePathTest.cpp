// Motion descriptions that follow the mouse: offset, the Ctrl constraint
// along the anchor's lines, guide lines and the grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace {

using testing_screens::PageScreen;

// Ctrl goes down as a key message is taken from the queue.
void PressCtrl() {
    // With no window, the message goes to the thread's own queue. The loop below has to take it
    // out, since GetKeyState follows key messages as they are retrieved, not as they are posted.
    PostMessageA(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// The members build on each other in declaration order: the screen takes the page, the object
// takes the screen.
struct MouseScene : ::testing::Test {
    testing_pages::BarePage page;
    PageScreen screen{&page};
    ActiveObject object{&screen, 0};

    void SetUp() override {
        page.SetMouse(0, 0);
        // Key state and the HonorCtrl switch outlive a single test, so they are reset on both
        // sides; a Ctrl left down would constrain the next test's paths.
        platform::ResetKeyState();
        MouseGridPath::HonorCtrl(false);
    }
    void TearDown() override {
        platform::ResetKeyState();
        MouseGridPath::HonorCtrl(false);
    }

    // Starts a fresh run of the path at 1000 and asks for its position 10 ms later, so only the
    // path object itself carries state between calls.
    CPoint32 Follow(IPath* path, int mouseX, int mouseY) {
        page.SetMouse(mouseX, mouseY);
        ActIPath ap(&object, path, 1000);
        return ap.PositionAt(1010);
    }
};

TEST_F(MouseScene, MousePathAddsItsOffset) {
    MouseIPath path(3, -4);
    EXPECT_EQ(Follow(&path, 10, 20), CPoint32(13, 16));
    // The new offset replaces (3, -4) rather than adding to it.
    path.SetOffset(0, 0);
    EXPECT_EQ(Follow(&path, 10, 20), CPoint32(10, 20));
}

TEST_F(MouseScene, CtrlKeepsToTheAnchorLines) {
    Mouse90IPath path(100, 100);
    EXPECT_EQ(Follow(&path, 130, 180), CPoint32(130, 180));
    PressCtrl();
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    // The mouse is 30 across and 80 down from the anchor, so the larger distance, y, stays free
    // and x is held at 100.
    EXPECT_EQ(Follow(&path, 130, 180), CPoint32(100, 180));
    EXPECT_EQ(Follow(&path, 180, 130), CPoint32(180, 100));
    // The constrained position is remembered, not the raw mouse (180, 130).
    EXPECT_EQ(path.m_LastPos, CPoint32(180, 100));

    // A grid path follows Ctrl only while HonorCtrl is on.
    MouseGridPath grid(100, 100);
    grid.m_bSnapToGrid = 1;
    // Ctrl is still down here but ignored: 130 falls to 128 and 180 to 160, plus one each.
    EXPECT_EQ(Follow(&grid, 130, 180), CPoint32(129, 161));
    MouseGridPath::HonorCtrl(true);
    EXPECT_EQ(Follow(&grid, 130, 180), CPoint32(100, 180));
}

TEST_F(MouseScene, GridSnapsOnAbsoluteCoordinates) {
    struct Case {
        int gridW, gridH, originX, originY;
        CPoint32 mouse, snapped;
    };
    // The result is a multiple of the cell size, plus one, plus the origin: 64 + 1 + 10 = 75.
    // Rounding goes toward zero, so -5 gives 0 + 1 = 1 and -40 gives -32 + 1 = -31.
    for (const Case& c : std::vector<Case>{{32, 32, 0, 0, {70, 33}, {65, 33}},
                                           {32, 32, 10, 20, {70, 33}, {75, 53}},
                                           {32, 32, 0, 0, {-5, -40}, {1, -31}},
                                           {16, 0, 0, 0, {70, 33}, {65, 33}}}) {
        MouseGridPath path(0, 0);
        path.m_bSnapToGrid = 1;
        path.m_nGridWidth = c.gridW;
        path.m_nGridHeight = c.gridH;
        path.m_nOriginX = c.originX;
        path.m_nOriginY = c.originY;
        EXPECT_EQ(Follow(&path, c.mouse.x, c.mouse.y), c.snapped) << c.gridW << " " << c.originX;
    }
}

TEST_F(MouseScene, GuideLinesSnapEdgesAndMiddles) {
    struct Line {
        int c;
        bool horizontal;
    };
    struct Case {
        std::vector<Line> lines;
        int width, height, originX, originY;
        CPoint32 mouse, snapped;
    };
    // A snapped point lands one past its line, 95 going to 101. With width 20 at 80, the middle
    // wins although the far edge already stands at 100: 91 + 10 = 101.
    for (const Case& c : std::vector<Case>{
             {{{100, false}}, 0, 0, 0, 0, {95, 45}, {101, 45}},
             {{{50, true}}, 0, 0, 0, 0, {95, 45}, {95, 51}},
             {{{100, false}}, 0, 0, 0, 0, {80, 45}, {80, 45}},   // out of reach
             {{{100, false}}, 20, 0, 0, 0, {80, 45}, {91, 45}},  // middle on the line
             {{{100, false}}, 20, 0, 0, 0, {70, 45}, {81, 45}},  // far edge on the line
             {{{50, true}}, 0, 20, 0, 0, {0, 30}, {0, 41}},
             {{{50, true}}, 0, 20, 0, 0, {0, 20}, {0, 31}},
             // Each line is tried from where the last one put the object,
             // relative to the origin on both axes.
             {{{100, false}, {103, false}}, 0, 0, 1000, 0, {1095, 45}, {1104, 45}},
             {{{50, true}, {53, true}}, 0, 0, 0, 1000, {0, 1045}, {0, 1054}},
         }) {
        MouseGridPath path(0, 0);
        path.m_bSnapToLines = 1;
        path.m_nObjectWidth = c.width;
        path.m_nObjectHeight = c.height;
        path.m_nOriginX = c.originX;
        path.m_nOriginY = c.originY;
        // Order matters: 1095 goes to 1101, then 1104; the reverse order would end at 1101.
        for (const Line& line : c.lines)
            path.m_GuideLines.AddTail(
                new MouseGridPath::GuideLine{line.c, static_cast<unsigned char>(line.horizontal)});
        EXPECT_EQ(Follow(&path, c.mouse.x, c.mouse.y), c.snapped) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST_F(MouseScene, ScrollingMovesAnchorAndOrigin) {
    MouseGridPath path(100, 100);
    path.m_nOriginX = 10;
    path.m_nOriginY = 20;
    // Scrolling lowers x by 5 and raises y by 7, for anchor and origin alike.
    path.BackgroundScrolled(5, 7);
    EXPECT_EQ(CPoint32(path.m_nAnchorX, path.m_nAnchorY), CPoint32(95, 107));
    EXPECT_EQ(CPoint32(path.m_nOriginX, path.m_nOriginY), CPoint32(5, 27));
}

}  // namespace
