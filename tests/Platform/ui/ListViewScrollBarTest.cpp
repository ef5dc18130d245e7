// The list view's horizontal scroll bar: shown only when the columns are
// wider than the control, drawn along its bottom, and scrolling by whole
// columns through its arrows, its trough and its scroll box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/ui/Controls.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ListCtrl.h"
#include "Platform/ui/ListView.h"
#include "tests/Platform/ui/ListViewDialog.h"

namespace {

using Input = platform::ui::WindowInput;

// The bar's height and the width of its arrow boxes.
constexpr int kBar = 17;

class ListViewScrollBar : public listviewtest::ListViewDialog {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenList(LVS_SHOWSELALWAYS, 60));
        GetClientRect(control.m_hWnd, &client);
    }

    void Fill(int count) {
        for (int i = 0; i < count; ++i) control.InsertItem(i, ("Screen " + std::to_string(i)).c_str());
    }

    RECT Item(int index) const {
        RECT rect{};
        EXPECT_TRUE(ListView_GetItemRect(control.m_hWnd, index, &rect, LVIR_BOUNDS));
        return rect;
    }
    int Rows() const {
        int rows = 1;
        while (rows < control.GetItemCount() && Item(rows).left == Item(0).left) ++rows;
        return rows;
    }

    // A point of the list's client area in the dialog's.
    POINT InDialog(int x, int y) const {
        POINT point{x, y};
        ClientToScreen(control.m_hWnd, &point);
        ScreenToClient(window, &point);
        return point;
    }
    void Mouse(UINT message, int x, int y, WPARAM keys) {
        const POINT point = InDialog(x, y);
        ASSERT_TRUE(platform::InjectWindowInput(window, Input{0, message, keys, 0, point.x, point.y}));
        Pump();
    }
    void Click(int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y, 0);
    }

    // The colour drawn at a point of the list's client area.
    COLORREF At(int x, int y) {
        UpdateWindow(control.m_hWnd);
        const POINT point = InDialog(x, y);
        const platform::WindowPixels pixels = platform::HeadlessWindowPixels(window);
        const BYTE* pixel = pixels.At(point.x, point.y);
        return RGB(pixel[2], pixel[1], pixel[0]);
    }

    // Places along the bar (inside the border): its middle row, the middles
    // of the arrow boxes, the trough's ends.
    int BarY() const { return (client.bottom - 1 - kBar + client.bottom - 1) / 2; }
    int LeftArrowX() const { return (1 + 1 + kBar) / 2; }
    int RightArrowX() const { return (client.right - 1 - kBar + client.right - 1) / 2; }
    int TroughStart() const { return 1 + kBar + 1; }
    int TroughEnd() const { return client.right - 1 - kBar - 2; }

    RECT client{};
};

TEST_F(ListViewScrollBar, ShownOnlyWhenTheColumnsAreWiderThanTheList) {
    const COLORREF white = RGB(255, 255, 255);
    Fill(3);
    EXPECT_EQ(At(TroughStart(), BarY()), white);
    EXPECT_EQ(At(TroughEnd(), BarY()), white);

    Fill(60);
    // The scroll box starts at the left end of the trough, which runs on to
    // the right arrow.
    EXPECT_EQ(At(TroughStart(), BarY()), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(TroughEnd(), BarY()), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(At(LeftArrowX(), BarY()), GetSysColor(COLOR_BTNTEXT)) << "the left arrow's glyph";
    EXPECT_EQ(At(RightArrowX(), BarY()), GetSysColor(COLOR_BTNTEXT)) << "the right arrow's glyph";
    // The items keep above the bar.
    const int rows = Rows();
    EXPECT_LE(Item(rows - 1).bottom, client.bottom - 1 - kBar);
    EXPECT_GT(Item(rows - 1).bottom + (Item(0).bottom - Item(0).top), client.bottom - 1 - kBar);

    // Fewer items again: the bar goes.
    while (control.GetItemCount() > 3) control.DeleteItem(control.GetItemCount() - 1);
    EXPECT_EQ(At(TroughStart(), BarY()), white);
}

TEST_F(ListViewScrollBar, ArrowsTroughAndScrollBoxScrollByColumns) {
    Fill(60);
    const int rows = Rows();
    const int width = Item(0).right - Item(0).left;
    const int columns = (60 + rows - 1) / rows;
    const int shown = (client.right - 2) / width;
    ASSERT_GT(columns, shown + 1);
    auto firstColumn = [&] { return (1 - Item(0).left) / width; };

    Click(RightArrowX(), BarY());
    EXPECT_EQ(firstColumn(), 1);
    EXPECT_EQ(Item(rows).left, 1) << "the second column shows first";
    Click(LeftArrowX(), BarY());
    EXPECT_EQ(firstColumn(), 0);
    Click(LeftArrowX(), BarY());
    EXPECT_EQ(firstColumn(), 0) << "nothing lies left of the first column";

    // The trough right of the scroll box: a view's worth.
    Click(TroughEnd(), BarY());
    EXPECT_EQ(firstColumn(), std::min(shown, columns - shown));
    EXPECT_EQ(At(TroughStart(), BarY()), GetSysColor(COLOR_3DFACE)) << "the scroll box moved on";

    // Dragged to the far right, the scroll box shows the last column whole.
    Click(TroughStart(), BarY());
    EXPECT_EQ(firstColumn(), 0);
    Mouse(WM_LBUTTONDOWN, TroughStart() + 1, BarY(), MK_LBUTTON);
    EXPECT_EQ(GetCapture(), control.m_hWnd);
    Mouse(WM_MOUSEMOVE, client.right + 50, BarY() + 30, MK_LBUTTON);  // beyond the list
    Mouse(WM_LBUTTONUP, client.right + 50, BarY() + 30, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(firstColumn(), columns - shown);
    EXPECT_LE(Item(59).right, client.right - 1);
    EXPECT_EQ(At(TroughEnd(), BarY()), GetSysColor(COLOR_BTNSHADOW));
    // ... and back to the left.
    Mouse(WM_LBUTTONDOWN, TroughEnd(), BarY(), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, -100, BarY(), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, -100, BarY(), 0);
    EXPECT_EQ(firstColumn(), 0);
}

TEST_F(ListViewScrollBar, AScrolledListSelectsTheItemUnderTheMouseAndTheBarSelectsNothing) {
    Fill(60);
    const int rows = Rows();
    control.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(window);
    Click(RightArrowX(), BarY());
    Click(RightArrowX(), BarY());
    EXPECT_EQ(control.GetNextItem(-1, LVNI_SELECTED), 0) << "the bar leaves the selection alone";
    EXPECT_EQ(control.GetSelectedCount(), 1u);
    EXPECT_EQ(GetFocus(), window) << "and does not take the focus";

    // The top-left place now shows the first item of the third column.
    Click(4, 4);
    EXPECT_EQ(control.GetNextItem(-1, LVNI_SELECTED), 2 * rows);
    EXPECT_EQ(control.GetSelectedCount(), 1u);
    EXPECT_EQ(At(4, 4), GetSysColor(COLOR_HIGHLIGHT));

    // Keys and LVM_ENSUREVISIBLE scroll the bar with them.
    EXPECT_TRUE(control.EnsureVisible(0, FALSE));
    EXPECT_EQ(Item(0).left, 1);
    EXPECT_EQ(At(TroughStart(), BarY()), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(control.EnsureVisible(59, FALSE));
    EXPECT_EQ(At(TroughEnd(), BarY()), GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace
