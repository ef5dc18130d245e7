// The list box: sorted and unsorted items, item data, selection by message
// and by click, the horizontal extent, and the MFC object over it.
#include "Platform/ui/ListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListBoxes : public ::testing::Test {
protected:
    // The caller's styles choose the kind of list: LBS_SORT, LBS_MULTIPLESEL or neither. The
    // window is a popup without a parent, so no dialog or message loop is needed.
    void Open(DWORD style) {
        platform::ui::RegisterListBoxClass();
        box.Attach(CreateWindowExA(0, WC_LISTBOXA, "", WS_POPUP | WS_VISIBLE | style, 0, 0, 200, 120, nullptr, nullptr,
                                   nullptr, nullptr));
        ASSERT_NE(box.m_hWnd, nullptr);
    }
    void TearDown() override {
        // Detach gives up the handle before the window goes, so box no longer holds one when its
        // destructor runs.
        if (box.m_hWnd != nullptr) DestroyWindow(box.Detach());
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < box.GetCount(); ++i) {
            // The string is sized without the terminator. GetText's closing null lands on the one
            // std::string keeps after its last character.
            std::string text(static_cast<size_t>(box.GetTextLen(i)), '\0');
            box.GetText(i, text.data());
            texts.push_back(text);
        }
        return texts;
    }
    void Click(int index) {
        RECT item{};
        ASSERT_EQ(SendMessageA(box.m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)),
                  0);
        SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 3, item.top + 2));
    }
    CListBox box;
};

TEST_F(ListBoxes, SortedItemsKeepTheirData) {
    Open(LBS_SORT | LBS_MULTIPLESEL);
    // AddString answers the place where the sorted item landed, here 0, 0, 0 and 2, and the data
    // is set there. Later insertions in front must carry it along, so 'B' ends at index 1. Case is
    // ignored in sorting: by byte value "Bravo" would come before "alpha".
    for (const char* text : {"delta", "Bravo", "alpha", "charlie"})
        box.SetItemData(box.AddString(text), static_cast<DWORD_PTR>(text[0]));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"alpha", "Bravo", "charlie", "delta"}));
    EXPECT_EQ(box.GetItemData(1), static_cast<DWORD_PTR>('B'));
    // Each click toggles one item.
    Click(2);
    Click(0);
    // The second click on item 2 undoes the first, which leaves item 0 as the one selected.
    Click(2);
    EXPECT_EQ(box.GetSel(0), 1);
    EXPECT_EQ(box.GetSel(2), 0);
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(box.GetSel(9), LB_ERR);
    EXPECT_EQ(box.SetItemData(9, 1), LB_ERR);
}

TEST_F(ListBoxes, UnsortedSingleSelectionAndExtent) {
    Open(WS_HSCROLL | WS_BORDER);
    box.AddString("b");
    box.AddString("a");
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("c")), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "b", "a"}));
    // Whatever these two calls selected, the click must leave item 1 alone selected.
    box.SetSel(0);
    box.SetSel(2);
    Click(1);
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(box.GetSel(1), 1);
    // The answer is the number of items left: three less "c" is 2.
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a"}));
    box.SetHorizontalExtent(500);
    EXPECT_EQ(box.GetHorizontalExtent(), 500);
    box.ResetContent();
    EXPECT_EQ(box.GetCount(), 0);
}

}  // namespace
