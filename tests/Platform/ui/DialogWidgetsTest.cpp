// The controls the gradation editor's windows are made of: bitmap, icon and
// owner-drawn buttons and their pushed look, group boxes and bordered
// statics, the edit field, the sorted drop-down list, the toolbar from a
// resource, and moving the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/kernel/Resources.h"
#include "Platform/ui/Button.h"
#include "Platform/ui/ComboBox.h"
#include "Platform/ui/Edit.h"
#include "Platform/ui/ListBox.h"
#include "Platform/ui/ToolBar.h"
#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

// A packed 24-bit DIB (bottom-up) of one colour, width x height, kept for
// the process as resources must be.
const std::vector<BYTE>& SolidDib(int width, int height, COLORREF colour) {
    static std::vector<std::vector<BYTE>> kept;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER));
    // A positive height makes the rows run bottom-up. The zero after the 24 bits per pixel is
    // BI_RGB, uncompressed, for which the image size may also stay 0.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 24, 0, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &header, sizeof header);
    // Rows of a DIB end on a four-byte boundary. A width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16, so one byte of padding follows; a width of 8 gives 24 and needs none.
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A 24-bit DIB stores blue first, then green, then red.
            dib.push_back(GetBValue(colour));
            dib.push_back(GetGValue(colour));
            dib.push_back(GetRValue(colour));
        }
        for (int pad = width * 3; pad < stride; ++pad) dib.push_back(0);
    }
    kept.push_back(std::move(dib));
    return kept.back();
}

// A top-level window bound to an object that keeps what its children tell it.
class Parent : public CWnd {
public:
    // The window is an ordinary static, so its class has to be registered before it is created.
    // Subclassing then routes its messages to WindowProc below. The 300 pixels of width are also
    // what the toolbar test measures.
    Parent() {
        platform::ui::RegisterStandardControls();
        SubclassWindow(CreateWindowExA(0, WC_STATICA, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                       nullptr, nullptr));
    }
    // Destroying the top-level window takes its child windows with it. The handle is null if the
    // window has already gone.
    ~Parent() override {
        if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    }
    // Commands are noted and still passed on to CWnd. Each WM_NOTIFY is read as a request for
    // tooltip text, so a control that sends another kind of notification would need a check of the
    // code here first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (message == WM_NOTIFY) {
            auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(lParam);
            asked.push_back(static_cast<UINT>(tip->hdr.idFrom));
            // Ids 0 and 7 are noted as asked but get no text, which lets a test see what the
            // toolbar does without an answer.
            if (tip->hdr.idFrom == 0 || tip->hdr.idFrom == 7) return 0;
            // The text lives in a member because the sender reads it through lpszText after this
            // method has returned; a local string would be gone by then.
            tipText = "tip " + std::to_string(tip->hdr.idFrom);
            tip->lpszText = tipText.data();
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The rectangle holds edges, not a size: {10, 10, 40, 30} makes a control 30 wide and 20 high
    // at (10, 10).
    HWND Child(const char* className, const char* text, DWORD style, RECT r, int id) {
        platform::ui::RegisterStandardControls();
        platform::ui::RegisterComboBoxClass();
        platform::ui::RegisterEditClass();
        // For a child window the menu argument carries the control's id, which comes back in the
        // low word of WM_COMMAND.
        HWND child = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        return child;
    }
    std::vector<std::pair<int, int>> commands;  // (id, code)
    std::vector<UINT> asked;
    std::string tipText;
};

// The pixel of the top-level window at (x, y) after the control painted.
COLORREF Pixel(HWND control, int x, int y) {
    // A change of state may only have marked the control for repainting, so the paint is forced
    // before the pixels are read. The position counts from the corner of the top-level window, not
    // of the control: in a button at (10, 10) the pixel (15, 15) is the button's own (5, 5).
    UpdateWindow(control);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(GetAncestor(control, GA_ROOT));
    // CLR_INVALID has its high byte set, so it equals no RGB value.
    if (x >= pixels.width || y >= pixels.height) return CLR_INVALID;
    const BYTE* p = pixels.At(x, y);
    // The pixels are stored blue first, hence the reversed indices.
    return RGB(p[2], p[1], p[0]);
}

// Both messages are sent, not posted, so the control has handled the click when this returns. The
// position is in the window's own coordinates, unlike the one Pixel takes.
void Press(HWND window, int x, int y) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(DialogWidgets, PushedLookStaysWhateverTheMouseDoes) {
    Parent parent;
    HWND button = parent.Child(WC_BUTTONA, "On", BS_PUSHBUTTON, {10, 10, 40, 30}, 1070);
    CButton object;
    object.Attach(button);
    const COLORREF released = Pixel(button, 15, 15);
    // The pushed look is part of the state the control reports, so the test checks both the state
    // and the pixels.
    EXPECT_EQ(object.GetState(), 0u);
    object.SetState(TRUE);
    EXPECT_EQ(object.GetState(), static_cast<UINT>(BST_PUSHED));
    const COLORREF pushed = Pixel(button, 15, 15);
    EXPECT_NE(pushed, released);
    Press(button, 3, 3);  // a click neither clears nor sets the look
    EXPECT_EQ(Pixel(button, 15, 15), pushed);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{1070, BN_CLICKED}}));
    object.SetState(FALSE);
    EXPECT_EQ(Pixel(button, 15, 15), released);
    // Detaching leaves the window to the parent. A wrapping object that still holds a handle would
    // destroy the window when it goes out of scope.
    object.Detach();
}

TEST(DialogWidgets, BitmapButtonsCentreTheirImageAndMoveItWhenPushed) {
    Parent parent;
    HWND button = parent.Child(WC_BUTTONA, "Lesen", BS_BITMAP | BS_CENTER, {0, 0, 24, 24}, 1081);
    platform::RegisterResource(nullptr, RT_BITMAP, "WIDGETS_SAVE", SolidDib(8, 8, RGB(200, 0, 0)).data(),
                               SolidDib(8, 8, RGB(200, 0, 0)).size());
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap("WIDGETS_SAVE"));
    CButton object;
    object.Attach(button);
    object.SetBitmap(bitmap);
    EXPECT_EQ(Pixel(button, 8, 8), RGB(200, 0, 0));   // (24 - 8) / 2 = 8
    EXPECT_NE(Pixel(button, 7, 7), RGB(200, 0, 0));
    // The image covers pixels 8 to 15 in both directions, and 9 to 16 once pushed. So (16, 16) is
    // reached just by the moved image and (8, 8) just by the unmoved one.
    object.SetState(TRUE);
    EXPECT_EQ(Pixel(button, 16, 16), RGB(200, 0, 0));  // one pixel down and right
    EXPECT_NE(Pixel(button, 8, 8), RGB(200, 0, 0));
    object.Detach();
}

TEST(DialogWidgets, OwnerDrawnBitmapButtonShowsItsDownBitmapWhilePushed) {
    Parent parent;
    const std::vector<BYTE>& up = SolidDib(16, 16, RGB(0, 0, 160));
    const std::vector<BYTE>& down = SolidDib(16, 16, RGB(0, 160, 0));
    platform::RegisterResource(nullptr, RT_BITMAP, "WLOCKU", up.data(), up.size());
    platform::RegisterResource(nullptr, RT_BITMAP, "WLOCKD", down.data(), down.size());
    // AutoLoad builds the resource names from the caption: WLOCK with U added is the released
    // picture, with D added the pushed one. Changing the caption or the registered names alone
    // breaks the load.
    HWND button = parent.Child(WC_BUTTONA, "WLOCK", BS_OWNERDRAW, {20, 20, 36, 36}, 1126);
    CBitmapButton lock;
    lock.SubclassWindow(button);  // in a dialog AutoLoad binds the control itself
    ASSERT_TRUE(lock.AutoLoad(1126, &parent));
    EXPECT_EQ(Pixel(button, 25, 25), RGB(0, 0, 160));
    lock.SetState(TRUE);
    EXPECT_EQ(Pixel(button, 25, 25), RGB(0, 160, 0));
    lock.SetState(FALSE);
    EXPECT_EQ(Pixel(button, 25, 25), RGB(0, 0, 160));
    // A name without a registered bitmap is reported by the return value.
    EXPECT_FALSE(lock.LoadBitmaps("NO_SUCH_BITMAP"));
}

TEST(DialogWidgets, GroupBoxesTakeNoClicksAndBorderedStaticsShowAFrame) {
    Parent parent;
    HWND box = parent.Child(WC_BUTTONA, "Dummy", BS_GROUPBOX, {0, 0, 100, 60}, 1085);
    Press(box, 50, 30);
    // BM_CLICK is the click a program makes without the mouse; a group box has to ignore it as
    // well.
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(parent.commands.empty());
    HWND help = parent.Child(WC_STATICA, "Hilfe", SS_SUNKEN | WS_BORDER, {120, 10, 200, 60}, 1100);
    // The static spans the columns 120 to 199, so these two pixels are its left and right edges.
    // Row 30 lies well between top and bottom, away from the corners.
    EXPECT_EQ(Pixel(help, 120, 30), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(help, 199, 30), GetSysColor(COLOR_BTNSHADOW));
}

TEST(DialogWidgets, EditFieldsTakeTypingAndTellEveryChange) {
    Parent parent;
    HWND edit = parent.Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, {0, 0, 120, 20}, 1045);
    // The cast to BYTE keeps a character above 127 from being sign-extended into a huge wParam.
    for (char c : std::string("ab/c")) SendMessageA(edit, WM_CHAR, static_cast<BYTE>(c), 0);
    SendMessageA(edit, WM_CHAR, '\b', 0);
    SendMessageA(edit, WM_CHAR, '\t', 0);  // not a character of the text
    char text[32] = "";
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "ab/");
    // The tab must leave both the text and this count alone: 4 + 1 = 5.
    EXPECT_EQ(parent.commands.size(), 5u);  // four characters and the backspace
    EXPECT_EQ(parent.commands.back(), (std::pair<int, int>{1045, EN_CHANGE}));
    // Text set by a message is told to the parent too, as one change however long it is.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set"));
    EXPECT_EQ(parent.commands.size(), 6u);

    HWND shown = parent.Child(WC_EDITA, "", WS_BORDER | ES_READONLY, {0, 30, 40, 50}, 1120);
    // Typing into a read-only field leaves its text as it was, here empty.
    SendMessageA(shown, WM_CHAR, 'x', 0);
    GetWindowTextA(shown, text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Pixel(shown, 20, 40), GetSysColor(COLOR_3DFACE));  // read-only: grey field
    EXPECT_EQ(Pixel(edit, 60, 10), RGB(255, 255, 255));          // typing: white
}

TEST(DialogWidgets, SortedDropDownListSelectsByClickAndTellsItsParent) {
    Parent parent;
    // The height of 180 includes the list that drops down. While closed, the window is just as
    // high as its field, which the checks on the window rectangle rely on.
    HWND combo = parent.Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, {10, 10, 200, 190}, 1125);
    CComboBox list;
    list.Attach(combo);
    for (const char* name : {"Nr_002", "kontrast", "Nr_001", "Aufhellen"}) list.AddString(name);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The length leaves out the terminating zero, so the string ends up with exactly the
        // characters of the item.
        std::string name(static_cast<size_t>(list.GetLBTextLen(i)), '\0');
        list.GetLBText(i, name.data());
        names.push_back(name);
    }
    // The order ignores letter case. By plain character codes "kontrast" would come last, as a
    // lower-case k sorts after a capital N.
    EXPECT_EQ(names, (std::vector<std::string>{"Aufhellen", "kontrast", "Nr_001", "Nr_002"}));
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    RECT closed{};
    GetWindowRect(combo, &closed);
    EXPECT_LT(closed.bottom - closed.top, 40);  // the field only

    Press(combo, 20, 5);  // drops the list
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT dropped{};
    GetWindowRect(combo, &dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, 180);
    // The open list is a window of its own inside the combo box. A point five pixels below the
    // closed field must hit it.
    HWND items = platform::WindowAtScreenPoint(POINT{dropped.left + 5, closed.bottom + 5});
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(GetParent(items), combo);
    RECT third{};
    // Asking the list where the item lies keeps the test independent of the font's height.
    SendMessageA(items, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    // Pressing the button down is enough to choose the item and close the list; no release is
    // sent.
    SendMessageA(items, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(third.left + 3, third.top + 2));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    GetWindowRect(combo, &dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, closed.bottom - closed.top);
    // Dropping the list sent no command; the parent hears just of the choice.
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{1125, CBN_SELCHANGE}}));

    EXPECT_EQ(list.SetCurSel(9), CB_ERR);  // out of range: no selection, nothing told
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    // A selection made by code is not told to the parent. The count therefore goes from 1 to 2
    // through the arrow key alone.
    EXPECT_EQ(list.SetCurSel(3), 3);
    SendMessageA(combo, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(parent.commands.size(), 2u);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    list.Detach();
}

// Toolbar 7001: two buttons, a separator, one button; images 16 x 15.
void RegisterToolBarResource() {
    // The words are a version, the width and height of one image, the number of items and then
    // their ids, where 0 stands for a separator. So the buttons are 11, 12 and 7, at the indices
    // 0, 1 and 3.
    static const WORD kBar[] = {1, 16, 15, 4, 11, 12, 0, 7};
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(7001), kBar, sizeof kBar);
    // Three images of 16 pixels side by side make 48: the separator has no image in the strip.
    const std::vector<BYTE>& strip = SolidDib(48, 15, RGB(0, 0, 0));
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(7001), strip.data(), strip.size());
    static const WORD kShort[] = {1, 16, 15, 9, 11};  // claims more items than it holds
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(7002), kShort, sizeof kShort);
    // The second bar gets a good bitmap, so that its short item list is what makes loading fail.
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(7002), strip.data(), strip.size());
}

TEST(DialogWidgets, ToolBarFromAResourceHitsChecksEnablesAndClicks) {
    RegisterToolBarResource();
    Parent parent;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
    // One resource is malformed and the other does not exist. Neither failure may keep the same
    // bar from loading a good one afterwards.
    EXPECT_FALSE(bar.LoadToolBar(7002));
    EXPECT_FALSE(bar.LoadToolBar(7999));
    ASSERT_TRUE(bar.LoadToolBar(7001));
    EXPECT_EQ(bar.GetButtonCount(), 4);
    RECT box{};
    GetWindowRect(bar, &box);
    // The bar takes the full width of its parent.
    EXPECT_EQ(box.right - box.left, 300);
    EXPECT_EQ(box.bottom - box.top, 15 + 7 + 4 + 1);
    // Buttons 23 wide from x = 2, the separator 8.
    const struct {
        // The first button covers 2 to 24, the second 25 to 47, the separator 48 to 55 and the
        // last button 56 to 78. The cases sit on these edges: 24 is still index 0 and 25 already
        // index 1. A separator answers -2, a point beside the items -1.
        int x;
        int index;
    } hits[] = {{3, 0}, {24, 0}, {25, 1}, {50, -2}, {56, 3}, {80, -1}, {1, -1}};
    for (const auto& hit : hits) {
        POINT p{hit.x, 10};
        EXPECT_EQ(bar.HitTest(&p), hit.index) << hit.x;
    }
    EXPECT_FALSE(bar.IsButtonChecked(12));
    bar.GetToolBarCtrl().CheckButton(12, TRUE);
    EXPECT_TRUE(bar.IsButtonChecked(12));
    EXPECT_TRUE(bar.IsButtonEnabled(7));
    bar.EnableButton(7, FALSE);
    EXPECT_FALSE(bar.IsButtonEnabled(7));
    // No item has the id 99, and the answer says so.
    EXPECT_FALSE(bar.CheckButton(99, TRUE));
    Press(bar, 60, 10);  // disabled: nothing
    // The pixel 30 lies in the second button, id 12, which gives the one command expected below.
    Press(bar, 30, 10);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));  // released elsewhere: no click
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{12, 0}}));
}

TEST(DialogWidgets, ToolBarTooltipsComeFromTheParent) {
    RegisterToolBarResource();
    Parent parent;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(bar.LoadToolBar(7001));
    char shown[80] = "";
    // The tip is there as soon as the move has been handled; the test waits for no delay.
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
    EXPECT_GT(SendMessageA(bar, TB_GETSHOWNTOOLTIP, sizeof shown, reinterpret_cast<LPARAM>(shown)), 0);
    EXPECT_STREQ(shown, "tip 12");
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(31, 11));  // the same button: not asked again
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(60, 10));  // the parent answers 0 for 7
    EXPECT_EQ(SendMessageA(bar, TB_GETSHOWNTOOLTIP, sizeof shown, reinterpret_cast<LPARAM>(shown)), 0);
    // Pixels 30 and 31 belong to the same button, so three moves lead to two questions. Asking
    // again at each move would list 12 twice.
    EXPECT_EQ(parent.asked, (std::vector<UINT>{12, 7}));
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(50, 10));  // a separator asks nothing
    EXPECT_EQ(parent.asked.size(), 2u);
}

TEST(DialogWidgets, SetCursorPosMovesThePointerTheBackendAnswers) {
    EXPECT_TRUE(SetCursorPos(321, 123));
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 321);
    EXPECT_EQ(at.y, 123);
    // The pointer's position outlives the test, so it is moved back to the corner for those that
    // follow.
    platform::SetHeadlessCursorPos(0, 0);
}

}  // namespace
