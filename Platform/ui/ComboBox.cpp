/*
 * Runs the drop-down list as one window procedure around a child list box that holds the items and
 * the selection. The procedure forwards item messages to that child and reads the selection back
 * from it, so the field has no copy to keep in step. ShowList is the one place that opens and
 * closes, by resizing the combo box and showing or hiding the child. Whether the list is dropped
 * is read from the child's visibility, and the window data holds just the font, the child's handle
 * and the creation height. CComboBox turns its calls into messages to that procedure.
 */
#include "Platform/ui/ComboBox.h"

#include <algorithm>
#include <string>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/ControlPaint.h"
#include "Platform/ui/ControlWindowData.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/ListBox.h"

namespace {

using platform::ui::FillSolid;
using platform::ui::FrameSolid;
using platform::ui::kControlFontSlot;

constexpr int kListSlot = 4;     // the list box child
constexpr int kDroppedSlot = 8;  // the height given at creation
// Covers the slots at 0 (font), 4 and 8; a further slot needs this raised, as the class reserves
// exactly this many bytes per window.
constexpr int kComboBoxExtra = 12;
constexpr int kListId = 1000;
constexpr int kArrowWidth = 16;

HWND ListOf(HWND combo) { return reinterpret_cast<HWND>(GetWindowLongPtrA(combo, kListSlot)); }

// The field's height: an item line of the font and a margin.
int FieldHeight(HWND combo) {
    HDC dc = GetDC(combo);
    HGDIOBJ previous = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(combo, kControlFontSlot)))
        previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    const bool measured = dc != nullptr && GetTextMetricsA(dc, &metrics) != FALSE;
    // The caller's font goes back before the context is released, so the control's font is not
    // left selected in it.
    if (previous != nullptr) SelectObject(dc, previous);
    if (dc != nullptr) ReleaseDC(combo, dc);
    return (measured && metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 13) + 8;
}

// Asks each item in turn and returns the first one selected. An error answer is negative, so the
// test for more than zero does not take it for a selection.
int Selected(HWND list) {
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) return i;
    }
    return CB_ERR;
}

void Select(HWND list, int index) {
    // Index -1 addresses all items, so the old selection is cleared before the new one is set and
    // at most one item stays selected. A negative index stops after the clearing.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    if (index >= 0) SendMessageA(list, LB_SETSEL, TRUE, index);
}

bool Dropped(HWND combo) { return IsWindowVisible(ListOf(combo)) != FALSE; }

// The combo box's size in its parent's client coordinates.
RECT BoxInParent(HWND combo) {
    RECT box{};
    GetWindowRect(combo, &box);
    POINT corner{box.left, box.top};
    // SetWindowPos places a child in its parent's client coordinates while GetWindowRect answers
    // in screen ones. With the parent's client area at (100, 200), a box at (110, 220) becomes
    // (10, 20).
    if (HWND parent = GetParent(combo)) ScreenToClient(parent, &corner);
    return RECT{corner.x, corner.y, corner.x + (box.right - box.left), corner.y + (box.bottom - box.top)};
}

void ShowList(HWND combo, bool show) {
    HWND list = ListOf(combo);
    // Nothing happens when the list is already in the wanted state, so callers may ask for closing
    // without checking first.
    if (list == nullptr || show == Dropped(combo)) return;
    const RECT box = BoxInParent(combo);
    const int width = box.right - box.left;
    const int field = FieldHeight(combo);
    // At least one field height is left for the list. With a field of 21, a creation height of 100
    // gives a list of 79, while one of 30 is raised to 42 and gives a list of 21.
    const int dropped = std::max(field * 2, static_cast<int>(GetWindowLongPtrA(combo, kDroppedSlot)));
    if (show) {
        // The combo box grows first because a child is clipped to its parent, and it goes to the
        // top so that sibling controls below it do not cover the list.
        SetWindowPos(combo, HWND_TOP, box.left, box.top, width, dropped, 0);
        MoveWindow(list, 0, field, width, dropped - field, FALSE);
        ShowWindow(list, SW_SHOW);
    } else {
        ShowWindow(list, SW_HIDE);
        SetWindowPos(combo, nullptr, box.left, box.top, width, field, SWP_NOZORDER);
        if (HWND parent = GetParent(combo)) {
            // The strip the list covered belongs to the parent again and has to be repainted
            // there. For a box at top 20 with field 21 and dropped height 100 it runs from 41 to
            // 120.
            RECT uncovered{box.left, box.top + field, box.right, box.top + dropped};
            InvalidateRect(parent, &uncovered, TRUE);
        }
    }
    InvalidateRect(combo, nullptr, TRUE);
}

void NotifyComboBoxParent(HWND combo, WORD code) {
    if (HWND parent = GetParent(combo))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), code), reinterpret_cast<LPARAM>(combo));
}

void PaintComboBox(HWND combo) {
    HWND list = ListOf(combo);
    const int selected = list != nullptr ? Selected(list) : CB_ERR;
    std::string text;
    if (selected >= 0) {
        // One char more than the text, since LB_GETTEXT also writes the terminating zero; the
        // second resize takes it off again.
        text.resize(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0)) + 1);
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
    }
    const bool enabled = IsWindowEnabled(combo) != FALSE;
    const bool focused = GetFocus() == combo;
    const int field = FieldHeight(combo);
    platform::ui::PaintControlBuffered(combo, [&](HDC dc, const RECT& client) {
        // The client area is taller than the field while the list is dropped, so drawing is held
        // to the top strip.
        const RECT box{client.left, client.top, client.right, std::min<LONG>(client.top + field, client.bottom)};
        FillSolid(dc, box, RGB(255, 255, 255));
        FrameSolid(dc, box, GetSysColor(COLOR_BTNSHADOW));
        // Stays one pixel inside the frame: with the right edge at 100 it covers 84 up to, but not
        // including, 99.
        const RECT arrow{box.right - kArrowWidth, box.top + 1, box.right - 1, box.bottom - 1};
        FillSolid(dc, arrow, GetSysColor(COLOR_3DFACE));
        // A small downward triangle.
        const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 2;
        // The rows are 7, 5, 3 and 1 pixels wide, each starting one pixel further right and ending
        // one earlier.
        for (int row = 0; row < 4; ++row) {
            FillSolid(dc, RECT{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1},
                      GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        }
        const RECT shown{box.left + 2, box.top + 2, arrow.left - 1, box.bottom - 2};
        if (focused && !text.empty()) FillSolid(dc, shown, GetSysColor(COLOR_HIGHLIGHT));
        HGDIOBJ previous = nullptr;
        if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(combo, kControlFontSlot)))
            previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                  : (focused ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT)));
        RECT line{shown.left + 1, shown.top, shown.right, shown.bottom};
        // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
        // letter.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (previous != nullptr) SelectObject(dc, previous);
    });
}

LRESULT ComboProcedure(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND list = ListOf(combo);
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The creation height has to be stored before the window shrinks to its field below,
            // because nothing else remembers it for ShowList.
            SetWindowLongPtrA(combo, kDroppedSlot, create != nullptr ? create->cy : 0);
            const auto style = static_cast<DWORD>(GetWindowLongPtrA(combo, GWL_STYLE));
            platform::ui::RegisterListBoxClass();
            // Made without WS_VISIBLE, so the combo box starts closed; the size of 1 by 1 is a
            // placeholder until ShowList places it. LBS_NOTIFY makes the list report selections
            // through the WM_COMMAND case below.
            HWND box = CreateWindowExA(0, WC_LISTBOXA, "",
                                       WS_CHILD | WS_BORDER | LBS_NOTIFY | ((style & CBS_SORT) != 0 ? LBS_SORT : 0u),
                                       0, 0, 1, 1, combo, reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)),
                                       nullptr, nullptr);
            // Answering -1 to WM_CREATE makes the creation of the combo box fail.
            if (box == nullptr) return -1;
            SetWindowLongPtrA(combo, kListSlot, reinterpret_cast<LONG_PTR>(box));
            RECT rect{};
            GetClientRect(combo, &rect);
            POINT corner{0, 0};
            ClientToScreen(combo, &corner);
            if (HWND parent = GetParent(combo)) ScreenToClient(parent, &corner);
            SetWindowPos(combo, nullptr, corner.x, corner.y, rect.right, FieldHeight(combo), SWP_NOZORDER);
            return 0;
        }
        case WM_SETFONT:
            SetWindowLongPtrA(combo, kControlFontSlot, static_cast<LONG_PTR>(wParam));
            if (list != nullptr) SendMessageA(list, WM_SETFONT, wParam, lParam);
            // The field height depends on the font, so a closed box is resized at once. A dropped
            // one keeps its size, and closing it applies the new field height.
            if (!Dropped(combo)) {
                const RECT box = BoxInParent(combo);
                SetWindowPos(combo, nullptr, box.left, box.top, box.right - box.left, FieldHeight(combo), SWP_NOZORDER);
            }
            if (LOWORD(lParam) != 0) InvalidateRect(combo, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtrA(combo, kControlFontSlot);
        // Keeps the dialog from using the arrow keys to move the focus, so that Up and Down arrive
        // at WM_KEYDOWN.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE:
            if (wParam == 0) ShowList(combo, false);
            InvalidateRect(combo, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS: InvalidateRect(combo, nullptr, TRUE); return 0;
        case WM_KILLFOCUS:
            // wParam is the window that gets the focus. When that is the list itself it must stay
            // open, or a click on an item would hide it before the selection is reported.
            if (reinterpret_cast<HWND>(wParam) != list) ShowList(combo, false);
            InvalidateRect(combo, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            PaintComboBox(combo);
            // The list draws into the same pixels: it paints again over the field.
            if (Dropped(combo)) InvalidateRect(list, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(combo);
            // Only the field toggles the list; a click lower down in the grown window just takes
            // the focus.
            if (GET_Y_LPARAM(lParam) < FieldHeight(combo)) ShowList(combo, !Dropped(combo));
            return 0;
        case WM_KEYDOWN: {
            if (list == nullptr || (wParam != VK_UP && wParam != VK_DOWN)) return 0;
            const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            const int current = Selected(list);
            const int next = std::clamp(current + (wParam == VK_DOWN ? 1 : -1), 0, count - 1);
            // At either end the clamp gives back the current index, so the parent hears nothing:
            // with 5 items and index 4, Down stays at 4. With nothing selected current is -1, and
            // both keys choose item 0.
            if (count > 0 && next != current) {
                Select(list, next);
                InvalidateRect(combo, nullptr, TRUE);
                NotifyComboBoxParent(combo, CBN_SELCHANGE);
            }
            return 0;
        }
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == list && HIWORD(wParam) == LBN_SELCHANGE) {
                // The list closes and the focus returns before the parent is told, so its handler
                // finds the combo box closed and CB_GETCURSEL already answering the new item.
                ShowList(combo, false);
                SetFocus(combo);
                NotifyComboBoxParent(combo, CBN_SELCHANGE);
            }
            return 0;
        case CB_ADDSTRING: return SendMessageA(list, LB_ADDSTRING, 0, lParam);
        case CB_DELETESTRING: return SendMessageA(list, LB_DELETESTRING, wParam, 0);
        case CB_RESETCONTENT:
            SendMessageA(list, LB_RESETCONTENT, 0, 0);
            InvalidateRect(combo, nullptr, TRUE);
            return 0;
        case CB_GETCOUNT: return SendMessageA(list, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL: return Selected(list);
        case CB_SETCURSEL: {
            // The casts bring back a negative index passed through the unsigned WPARAM, so -1
            // arrives as -1.
            const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
            const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            // An index out of range clears the selection as -1 does: with 3 items, index 7 leaves
            // none selected and answers CB_ERR.
            Select(list, index >= 0 && index < count ? index : -1);
            InvalidateRect(combo, nullptr, TRUE);
            return index >= 0 && index < count ? index : CB_ERR;
        }
        case CB_GETLBTEXT: return SendMessageA(list, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN: return SendMessageA(list, LB_GETTEXTLEN, wParam, 0);
        case CB_SHOWDROPDOWN: ShowList(combo, wParam != 0); return TRUE;
        case CB_GETDROPPEDSTATE: return Dropped(combo) ? TRUE : FALSE;
        default: return DefWindowProcA(combo, message, wParam, lParam);
    }
}

}  // namespace

namespace platform::ui {

void RegisterComboBoxClass() {
    // The initialiser of a static local runs once, even when several threads make the first call
    // together.
    static const bool registered = [] {
        WNDCLASSA combo{};
        combo.style = CS_DBLCLKS;
        combo.lpfnWndProc = ComboProcedure;
        combo.cbWndExtra = kComboBoxExtra;
        combo.lpszClassName = WC_COMBOBOXA;
        return RegisterClassA(&combo) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui

// Sent rather than posted, so the answer is there on return and pointers to the caller's text or
// buffer need to last only for the call.
LRESULT CComboBox::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

int CComboBox::GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(Send(CB_SETCURSEL, static_cast<WPARAM>(index))); }
int CComboBox::AddString(LPCSTR text) { return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
int CComboBox::DeleteString(int index) { return static_cast<int>(Send(CB_DELETESTRING, static_cast<WPARAM>(index))); }
void CComboBox::ResetContent() { Send(CB_RESETCONTENT); }
int CComboBox::GetLBText(int index, LPSTR buffer) const {
    return static_cast<int>(Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
