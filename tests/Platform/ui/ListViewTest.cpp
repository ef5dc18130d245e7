// The list view in list style: items, their selection and focus by message,
// by mouse and by key, the columns they are laid out in, and the MFC object
// over it.
#include "Platform/ui/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ListCtrl.h"
#include "tests/Platform/ui/ListViewDialog.h"

namespace {

using Input = platform::ui::WindowInput;

// Each test opens its own list with Open, fills it, then acts on it through the MFC object or
// through input injected into the dialog. Selected reads the outcome back from the control, so the
// checks cover its real state and not a copy kept here.
class ListViews : public listviewtest::ListViewDialog {
protected:
    void Open(DWORD style) { ASSERT_NO_FATAL_FAILURE(OpenList(style, 40)); }

    void Fill(int count) {
        // Items go in at index i, so on a list that already holds some, the new ones land in front
        // of them.
        for (int i = 0; i < count; ++i) EXPECT_EQ(control.InsertItem(i, ("Screen " + std::to_string(i)).c_str()), i);
    }

    std::vector<int> Selected() const {
        std::vector<int> found;
        // The search starts after the index it is given, so -1 begins at item 0 and passing the
        // last hit moves on. It answers -1 at the end, which stops the loop with the indices in
        // ascending order.
        for (int i = control.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = control.GetNextItem(i, LVNI_SELECTED))
            found.push_back(i);
        return found;
    }

    // A press and release over the item, with the keys (MK_CONTROL, MK_SHIFT).
    void ClickItem(int index, WPARAM keys = 0) {
        RECT rect{};
        ASSERT_TRUE(ListView_GetItemRect(control.m_hWnd, index, &rect, LVIR_BOUNDS));
        // A point just inside the item's corner, turned from list to dialog coordinates because
        // the input is injected into the dialog window.
        POINT point{rect.left + 3, rect.top + 3};
        ClientToScreen(control.m_hWnd, &point);
        ScreenToClient(window, &point);
        ASSERT_TRUE(platform::InjectWindowInput(window, Input{0, WM_LBUTTONDOWN, keys | MK_LBUTTON, 0, point.x, point.y}));
        ASSERT_TRUE(platform::InjectWindowInput(window, Input{0, WM_LBUTTONUP, keys, 0, point.x, point.y}));
        Pump();
    }

    // Sends only the key message. A modifier that must count as held also needs
    // SetHeadlessKeyDown, as the Ctrl+A case below shows.
    void Key(int virtualKey, bool down = true) {
        ASSERT_TRUE(platform::InjectWindowInput(
            window, Input{0, static_cast<UINT>(down ? WM_KEYDOWN : WM_KEYUP), static_cast<WPARAM>(virtualKey), 1}));
        Pump();
    }
};

TEST_F(ListViews, ItemsAndTheirStatesByMessage) {
    Open(0);
    Fill(3);
    // The list is now "Screen 0", "Inserted", "Screen 1", "Screen 2", so the old item 1 is found
    // at index 2.
    EXPECT_EQ(control.InsertItem(1, "Inserted"), 1);
    EXPECT_EQ(control.InsertItem(99, "Last"), 4);  // clamped to the count
    EXPECT_EQ(control.GetItemCount(), 5);
    EXPECT_EQ(std::string(control.GetItemText(1, 0)), "Inserted");
    EXPECT_EQ(std::string(control.GetItemText(2, 0)), "Screen 1");
    EXPECT_TRUE(Selected().empty()) << "no item starts selected";

    // Index -1 addresses every item at once.
    EXPECT_TRUE(control.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(control.GetSelectedCount(), 5u);
    // The third argument is the mask of bits to change: a state of 0 under LVIS_SELECTED clears
    // the selection and touches nothing else.
    EXPECT_TRUE(control.SetItemState(2, 0, LVIS_SELECTED));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(control.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), 0u);
    EXPECT_FALSE(control.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED));

    // One item holds the focus.
    control.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    control.SetItemState(4, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(control.GetNextItem(-1, LVNI_FOCUSED), 4);
    // Combined flags must all hold. Item 4 is still selected from the call on all items, so it
    // matches both.
    EXPECT_EQ(control.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), 4);

    EXPECT_TRUE(control.DeleteItem(0));
    EXPECT_EQ(std::string(control.GetItemText(0, 0)), "Inserted");
    EXPECT_TRUE(control.SetItemState(-1, 0, LVIS_SELECTED));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(control.DeleteAllItems());
    EXPECT_EQ(control.GetItemCount(), 0);
    EXPECT_EQ(control.GetNextItem(-1, LVNI_ALL), -1);

    // Without a window the object answers nothing.
    CListCtrl none;
    EXPECT_EQ(none.InsertItem(0, "x"), -1);
    EXPECT_EQ(none.GetItemCount(), 0);
}

TEST_F(ListViews, ItemsFillColumnsTopToBottom) {
    Open(0);
    Fill(12);
    RECT first{}, second{}, next{};
    ASSERT_TRUE(ListView_GetItemRect(control.m_hWnd, 0, &first, LVIR_BOUNDS));
    ASSERT_TRUE(ListView_GetItemRect(control.m_hWnd, 1, &second, LVIR_BOUNDS));
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top, first.bottom);
    // The item after the last row starts the next column.
    RECT client{};
    GetClientRect(control.m_hWnd, &client);
    // The 2 takes off one pixel of border at the top and at the bottom. If 64 pixels remained and
    // items were 16 high, there would be 4 rows, and item 4 would open the second column.
    const int rows = static_cast<int>((client.bottom - 2) / (first.bottom - first.top));
    // Item 1 must still be in the first column and the 12 items must overflow it, or the checks
    // around this would prove nothing.
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 12);
    ASSERT_TRUE(ListView_GetItemRect(control.m_hWnd, rows, &next, LVIR_BOUNDS));
    EXPECT_EQ(next.left, first.right);
    EXPECT_EQ(next.top, first.top);
}

TEST_F(ListViews, TheMouseSelectsOneTogglesWithCtrlAndRangesWithShift) {
    Open(0);
    Fill(6);
    ClickItem(1);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(GetFocus(), control.m_hWnd);
    ClickItem(3, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    ClickItem(1, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    // The range starts at item 1 although the click before had deselected it: a Ctrl click moves
    // the anchor whichever way it toggles. The range replaces the old selection of item 3.
    ClickItem(5, MK_SHIFT);  // from the last item clicked
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(control.GetNextItem(-1, LVNI_FOCUSED), 5);
    ClickItem(0);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    // Keys: Down moves the selection, Ctrl+A selects everything.
    Key(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    // The held state and the key messages are set separately, and 'A' needs Ctrl to be down when
    // it is handled. Ctrl is let go afterwards so that it does not stay held beyond this test.
    platform::SetHeadlessKeyDown(VK_CONTROL, true);
    Key(VK_CONTROL);
    Key('A');
    Key(VK_CONTROL, false);
    platform::SetHeadlessKeyDown(VK_CONTROL, false);
    EXPECT_EQ(control.GetSelectedCount(), 6u);
}

TEST_F(ListViews, ASingleSelectionListKeepsOneItemSelected) {
    Open(LVS_SINGLESEL);
    Fill(3);
    ClickItem(0);
    // Ctrl does not add a second item here. Selecting by message below drops the former item in
    // the same way.
    ClickItem(2, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    control.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

TEST_F(ListViews, SelectedItemsAreDrawnHighlighted) {
    // With LVS_SHOWSELALWAYS the selection is drawn even without the focus, so the pixels checked
    // do not depend on where the focus is.
    Open(LVS_SHOWSELALWAYS);
    Fill(2);
    control.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    UpdateWindow(control.m_hWnd);
    RECT rect{};
    ListView_GetItemRect(control.m_hWnd, 1, &rect, LVIR_BOUNDS);
    // Both points lie near the right edge, one inside item 1 and the other two pixels above its
    // top, which is in the unselected item 0.
    POINT selected{rect.right - 2, rect.bottom - 2}, plain{rect.right - 2, rect.top - 2};
    ClientToScreen(control.m_hWnd, &selected);
    ScreenToClient(window, &selected);
    ClientToScreen(control.m_hWnd, &plain);
    ScreenToClient(window, &plain);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(window);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const BYTE* at = pixels.At(selected.x, selected.y);
    // The pixel's bytes are stored blue, green, red, hence the reversed indices.
    EXPECT_EQ(RGB(at[2], at[1], at[0]), highlight);
    at = pixels.At(plain.x, plain.y);
    EXPECT_EQ(RGB(at[2], at[1], at[0]), RGB(255, 255, 255));
}

}  // namespace
