/*
 * Implements a list control whose items fill columns from top to bottom and scroll sideways by
 * whole columns. ListProcedure receives every message, finds the window's ListState through a
 * pointer in the window's extra bytes, and passes the work to the helpers above it. Positions are
 * not stored: painting, hit testing and scrolling each compute a fresh ListLayout from the items,
 * the font and the client size, and only the leftmost column is remembered. Changes to the items
 * or their states invalidate the window, and the next WM_PAINT shows them. The class has to be
 * registered before such a window can be created.
 */
#include "Platform/ui/ListView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/ControlPaint.h"
#include "Platform/ui/ControlWindowData.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"

namespace {

using platform::ui::FillSolid;
using platform::ui::FrameSolid;
using platform::ui::kControlFontSlot;
using platform::ui::kControlScrollBarHeight;
using platform::ui::StyleOf;

// Byte offset of the ListState pointer in the window's extra bytes. The font handle shares those
// bytes at kControlFontSlot, so the two slots must not overlap, and kListViewExtra must reach past
// both: a 4-byte pointer at offset 4 ends exactly at 8.
constexpr int kListStateSlot = 4;
constexpr int kListViewExtra = 8;
constexpr int kListViewMargin = 2;  // around each item's text

// The state holds LVIS_ bits. The param is the caller's own value, stored and handed back without
// being interpreted.
struct ListItem {
    std::string text;
    UINT state = 0;
    LPARAM param = 0;
};

// One per window, made in WM_NCCREATE and deleted in WM_NCDESTROY. The anchor is an index into
// items, -1 for none, so inserting and deleting items must move it along. firstColumn may be out
// of range after a change until ListLayoutOf clamps it.
struct ListState {
    std::vector<ListItem> items;
    int anchor = -1;        // the item Shift+click selects from
    int firstColumn = 0;    // the leftmost column shown
    bool dragging = false;  // the scroll box follows the mouse
    int grab = 0;           // where the scroll box was taken, from its left edge
};

// The horizontal scroll bar is kControlScrollBarHeight high, and so wide are
// its arrow boxes; this is the least length of its scroll box.
constexpr int kMinThumb = 8;

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it.
ListState* ListStateOf(HWND list) { return reinterpret_cast<ListState*>(GetWindowLongPtrA(list, kListStateSlot)); }

bool SingleSelection(HWND list) { return (StyleOf(list) & LVS_SINGLESEL) != 0; }

// The item cell: the line height of the font and the width of the widest text.
SIZE CellSize(HWND list, const ListState& state) {
    // A memory DC used for measuring only; nothing is drawn on it.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(list, kControlFontSlot)))
        previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The starting width keeps the cell wider than zero even with no items or only empty texts.
    LONG width = 8;
    for (const ListItem& item : state.items) {
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        width = std::max(width, extent.cx);
    }
    // The font has to leave the DC before the DC is deleted. The control never deletes the font
    // itself.
    if (previous != nullptr) SelectObject(dc, previous);
    DeleteDC(dc);
    // Four margins of 2 add 8 pixels, so a widest text of 50 gives a cell of 58. Both sides stay
    // above zero, which the divisions by the cell size in ListLayoutOf and ListItemAt depend on.
    return SIZE{width + 4 * kListViewMargin, std::max<LONG>(metrics.tmHeight, 8) + kListViewMargin};
}

// Where everything lies: the items fill columns top to bottom inside the
// border; when the columns are wider than the view, a scroll bar along the
// bottom takes its height from them and scrolls by whole columns.
struct ListLayout {
    SIZE cell{};
    RECT items{};  // the area the items are laid out in
    int rows = 1;  // items per column
    int columns = 0;
    int shown = 1;  // whole columns in view (at least 1)
    int first = 0;  // the leftmost column shown
    bool bar = false;
    // These stay empty while bar is false, so test bar before using them.
    RECT barRect{}, leftArrow{}, rightArrow{}, trough{}, thumb{};
};

// The furthest the list can scroll: with 8 columns and 2 shown it is 6, and with everything in
// view it is 0.
int LastFirstColumn(const ListLayout& layout) { return std::max(0, layout.columns - layout.shown); }

// The right and bottom edges are outside, so rectangles that touch never both claim a point.
bool Inside(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The layout of the list now; clamps the leftmost column to what can be shown.
ListLayout ListLayoutOf(HWND list, ListState& state) {
    ListLayout layout;
    // This measures every text again on each call, so the cost of a layout grows with the number
    // of items.
    layout.cell = CellSize(list, state);
    RECT client{};
    GetClientRect(list, &client);
    const LONG border = (StyleOf(list) & WS_BORDER) != 0 ? 1 : 0;
    // The maximums keep the area from turning inside out when the client area is smaller than its
    // borders.
    layout.items =
        RECT{border, border, std::max(border, client.right - border), std::max(border, client.bottom - border)};
    const int count = static_cast<int>(state.items.size());
    // Runs once for the full height and again if the bar takes some of it. The column count rounds
    // up: 10 items at 4 rows give (10 + 3) / 4 = 3. Rows and shown are at least 1 however small
    // the window is, since rows is a divisor.
    auto fit = [&] {
        layout.rows = std::max(1, static_cast<int>((layout.items.bottom - layout.items.top) / layout.cell.cy));
        layout.columns = (count + layout.rows - 1) / layout.rows;
        layout.shown = std::max(1, static_cast<int>((layout.items.right - layout.items.left) / layout.cell.cx));
    };
    fit();
    if (static_cast<long long>(layout.columns) * layout.cell.cx > layout.items.right - layout.items.left) {
        layout.bar = true;
        // Less height means fewer or equally many rows, hence as many or more columns, so the bar
        // is still needed after the second fit.
        layout.items.bottom = std::max(layout.items.top, layout.items.bottom - kControlScrollBarHeight);
        fit();
    }
    // Must follow the last fit, because the column count may have changed there.
    state.firstColumn = std::clamp(state.firstColumn, 0, LastFirstColumn(layout));
    layout.first = state.firstColumn;
    if (!layout.bar) return layout;

    const RECT bar{layout.items.left, layout.items.bottom, layout.items.right,
                   layout.items.bottom + kControlScrollBarHeight};
    // In a very narrow control each arrow gets at most half the bar, so the two never overlap and
    // the trough shrinks to nothing.
    const LONG arrow = std::min<LONG>(kControlScrollBarHeight, (bar.right - bar.left) / 2);
    layout.barRect = bar;
    layout.leftArrow = RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
    layout.rightArrow = RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
    layout.trough = RECT{layout.leftArrow.right, bar.top, layout.rightArrow.left, bar.bottom};
    const int span = static_cast<int>(layout.trough.right - layout.trough.left);
    // The box takes the share of the trough that is in view: span 100 with 2 of 8 columns shown
    // gives 25; with 2 of 50 it would be 4 and is raised to 8. The inner minimum keeps the lower
    // bound from exceeding the upper one when the trough is shorter than 8.
    const int length = std::clamp(span * layout.shown / std::max(layout.columns, 1), std::min(kMinThumb, span), span);
    const int last = LastFirstColumn(layout);
    // Spreads the scroll positions over the free part of the trough: with span 100, length 25 and
    // column 3 of 6, the offset is 75 * 3 / 6 = 37. At the last position the box touches the
    // trough's end. A single column wider than the view has a bar but last is 0, hence the test.
    const int offset = last > 0 ? (span - length) * layout.first / last : 0;
    layout.thumb = RECT{layout.trough.left + offset, bar.top, layout.trough.left + offset + length, bar.bottom};
    return layout;
}

// With 4 rows and first column 1, item 9 is in column 9 / 4 - 1 = 1, row 1. Items scrolled off to
// the left get a negative column and so a rectangle left of the view.
RECT ItemRect(const ListLayout& layout, int index) {
    const int column = index / layout.rows - layout.first;
    const int row = index % layout.rows;
    const LONG left = layout.items.left + column * layout.cell.cx;
    const LONG top = layout.items.top + row * layout.cell.cy;
    return RECT{left, top, left + layout.cell.cx, top + layout.cell.cy};
}

// The reverse of ItemRect: the item under a client point, or -1 for none.
int ListItemAt(HWND list, ListState& state, int x, int y) {
    const ListLayout layout = ListLayoutOf(list, state);
    if (!Inside(layout.items, x, y)) return -1;
    const int column = static_cast<int>((x - layout.items.left) / layout.cell.cx) + layout.first;
    const int row = static_cast<int>((y - layout.items.top) / layout.cell.cy);
    // The strip below the last whole row belongs to no item: in an area 45 high with cells of 10,
    // y = 42 gives row 4 while only rows 0 to 3 exist.
    if (row >= layout.rows) return -1;
    // The product is taken in long long so that it cannot overflow; places after the last item
    // then fail the test against the size.
    const long long index = static_cast<long long>(column) * layout.rows + row;
    return index < static_cast<long long>(state.items.size()) ? static_cast<int>(index) : -1;
}

// Accepts any column, so callers may pass one before the start or past the end. The comparison
// comes after the clamp: a step left at column 0 changes nothing and repaints nothing.
void ScrollListTo(HWND list, ListState& state, int column) {
    const int before = state.firstColumn;
    state.firstColumn = column;
    ListLayoutOf(list, state);  // clamps
    if (state.firstColumn != before) InvalidateRect(list, nullptr, TRUE);
}

// Scrolls no further than needed. With 4 rows, first column 1 and 3 shown, item 21 is in column 5,
// so the view moves to 5 - 3 + 1 = 3 and shows columns 3 to 5.
void EnsureVisible(HWND list, ListState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.items.size())) return;
    const ListLayout layout = ListLayoutOf(list, state);
    const int column = index / layout.rows;
    if (column < layout.first)
        ScrollListTo(list, state, column);
    else if (column >= layout.first + layout.shown)
        ScrollListTo(list, state, column - layout.shown + 1);
}

// A press on the scroll bar: the arrows scroll one column, the trough a
// view's worth, the scroll box is taken to be dragged.
void PressScrollBar(HWND list, ListState& state, const ListLayout& layout, int x, int y) {
    if (Inside(layout.leftArrow, x, y)) {
        ScrollListTo(list, state, layout.first - 1);
    } else if (Inside(layout.rightArrow, x, y)) {
        ScrollListTo(list, state, layout.first + 1);
    } else if (Inside(layout.thumb, x, y)) {
        state.dragging = true;
        // Remembering where the box was taken keeps it from jumping under the mouse on the first
        // move.
        state.grab = x - static_cast<int>(layout.thumb.left);
        // With the capture, moves and the button's release still arrive when the mouse leaves the
        // window.
        SetCapture(list);
    } else if (x < layout.thumb.left) {
        ScrollListTo(list, state, layout.first - layout.shown);
    } else {
        ScrollListTo(list, state, layout.first + layout.shown);
    }
}

// The scroll box follows the mouse; the nearest column to its place shows.
void DragScrollBox(HWND list, ListState& state, int x) {
    const ListLayout layout = ListLayoutOf(list, state);
    const int free =
        static_cast<int>((layout.trough.right - layout.trough.left) - (layout.thumb.right - layout.thumb.left));
    const int last = LastFirstColumn(layout);
    // The items can change during a drag, so the bar may be gone or have no room to move; free is
    // also the divisor below.
    if (!layout.bar || free <= 0 || last == 0) return;
    const int offset = std::clamp(x - state.grab - static_cast<int>(layout.trough.left), 0, free);
    // Turns the offset back into a column, rounding to the nearest: with free 75 and last 6,
    // offset 37 gives (222 + 37) / 75 = 3, where plain division would give 2.
    ScrollListTo(list, state, (offset * last + free / 2) / free);
}

// Changes only the bits named in the mask. The index must be -1 or a valid one, as it is not
// checked here.
void SetListItemState(HWND list, ListState& state, int index, UINT bits, UINT mask) {
    auto apply = [&](int i) {
        ListItem& item = state.items[static_cast<size_t>(i)];
        // Computed before the loops below, which also clear the bit on this very item; the
        // assignment at the end puts it back.
        UINT wanted = (item.state & ~mask) | (bits & mask);
        // Only one item holds the focus; one alone may be selected in a
        // single-selection list.
        if ((mask & LVIS_FOCUSED) != 0 && (bits & LVIS_FOCUSED) != 0) {
            for (ListItem& other : state.items) other.state &= ~LVIS_FOCUSED;
        }
        if ((mask & LVIS_SELECTED) != 0 && (bits & LVIS_SELECTED) != 0 && SingleSelection(list)) {
            for (ListItem& other : state.items) other.state &= ~LVIS_SELECTED;
        }
        item.state = wanted;
    };
    if (index == -1) {
        const int count = static_cast<int>(state.items.size());
        // Selecting every item of a single-selection list leaves the last one.
        for (int i = 0; i < count; ++i) apply(i);
    } else {
        apply(index);
    }
    InvalidateRect(list, nullptr, TRUE);
}

// With index -1 it only clears the selection, and the focus stays where it was.
void SelectOnly(HWND list, ListState& state, int index) {
    for (ListItem& item : state.items) item.state &= ~LVIS_SELECTED;
    if (index >= 0) SetListItemState(list, state, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    InvalidateRect(list, nullptr, TRUE);
}

// A plain click selects one item, Ctrl toggles one, and Shift selects from the anchor to the item.
// A single-selection list treats them all as plain clicks.
void ClickList(HWND list, ListState& state, int x, int y, WPARAM keys) {
    const int index = ListItemAt(list, state, x, y);
    const bool single = SingleSelection(list);
    if (index < 0) {
        // A click on empty space clears the selection, unless Ctrl or Shift shows that the user is
        // building one up.
        if ((keys & (MK_CONTROL | MK_SHIFT)) == 0) SelectOnly(list, state, -1);
        return;
    }
    // Without an anchor, a Shift+click falls through to the cases below, which set one.
    if (!single && (keys & MK_SHIFT) != 0 && state.anchor >= 0) {
        const int from = std::min(state.anchor, index), to = std::max(state.anchor, index);
        // Ctrl together with Shift adds the range to what is already selected.
        if ((keys & MK_CONTROL) == 0) {
            for (ListItem& item : state.items) item.state &= ~LVIS_SELECTED;
        }
        for (int i = from; i <= to; ++i) state.items[static_cast<size_t>(i)].state |= LVIS_SELECTED;
        SetListItemState(list, state, index, LVIS_FOCUSED, LVIS_FOCUSED);
        // The anchor is left alone so that the next Shift+click starts from the same item: with
        // anchor 3, clicking 6 selects 3 to 6, and then clicking 1 selects 1 to 3.
        return;
    }
    if (!single && (keys & MK_CONTROL) != 0) {
        const UINT selected = state.items[static_cast<size_t>(index)].state & LVIS_SELECTED;
        // The exclusive or flips the selected bit, while the focus bit is set in either case.
        SetListItemState(list, state, index, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        SelectOnly(list, state, index);
    }
    state.anchor = index;
}

// An arrow box: a framed face with a small triangle pointing left or right.
void DrawArrow(HDC dc, const RECT& box, bool left) {
    FillSolid(dc, box, GetSysColor(COLOR_3DFACE));
    FrameSolid(dc, box, GetSysColor(COLOR_BTNSHADOW));
    const int centreX = static_cast<int>(box.left + box.right) / 2;
    const int centreY = static_cast<int>(box.top + box.bottom) / 2;
    // Draws the triangle as four one-pixel columns 1, 3, 5 and 7 pixels high, from the tip to the
    // base; left decides which way x runs.
    for (int i = 0; i < 4; ++i) {
        const int x = left ? centreX - 2 + i : centreX + 1 - i;
        FillSolid(dc, RECT{x, centreY - i, x + 1, centreY + i + 1}, GetSysColor(COLOR_BTNTEXT));
    }
}

void DrawScrollBar(HDC dc, const ListLayout& layout) {
    FillSolid(dc, layout.trough, GetSysColor(COLOR_3DFACE));
    FillSolid(dc, layout.thumb, GetSysColor(COLOR_BTNSHADOW));
    DrawArrow(dc, layout.leftArrow, true);
    DrawArrow(dc, layout.rightArrow, false);
}

void PaintListView(HWND list, ListState& state) {
    // Without LVS_SHOWSELALWAYS the highlight depends on the focus, which is why both focus
    // messages repaint the list.
    const bool showSelection = (StyleOf(list) & LVS_SHOWSELALWAYS) != 0 || GetFocus() == list;
    const bool border = (StyleOf(list) & WS_BORDER) != 0;
    const ListLayout layout = ListLayoutOf(list, state);
    platform::ui::PaintControlBuffered(list, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, RGB(255, 255, 255));
        for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
            RECT rect = ItemRect(layout, i);
            // Skips columns wholly out of view. A column partly in view at the right is still
            // drawn.
            if (rect.right <= layout.items.left || rect.left >= layout.items.right) continue;
            const ListItem& item = state.items[static_cast<size_t>(i)];
            const bool selected = showSelection && (item.state & LVIS_SELECTED) != 0;
            if (selected) FillSolid(dc, rect, GetSysColor(COLOR_HIGHLIGHT));
            HGDIOBJ previous = nullptr;
            if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(list, kControlFontSlot)))
                previous = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
            // The text starts 4 pixels into the cell, half of the 8 that CellSize adds.
            // DT_NOPREFIX below makes an ampersand show as itself.
            RECT text{rect.left + 2 * kListViewMargin, rect.top, rect.right, rect.bottom};
            DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (previous != nullptr) SelectObject(dc, previous);
        }
        // The bar and the border come last so that they cover cells that run past the item area.
        if (layout.bar) DrawScrollBar(dc, layout);
        if (border) FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
    });
}

LRESULT ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The window owns this object from here on. Answering TRUE lets the creation of the window
        // go on.
        SetWindowLongPtrA(list, kListStateSlot, reinterpret_cast<LONG_PTR>(new ListState));
        return TRUE;
    }
    ListState* state = ListStateOf(list);
    // Covers messages that arrive before WM_NCCREATE or after WM_NCDESTROY.
    if (state == nullptr) return DefWindowProcA(list, message, wParam, lParam);
    const int count = static_cast<int>(state->items.size());
    // Signed, so that a caller's -1 comes through as -1. It has meaning only for messages that
    // carry an index in wParam.
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool inRange = index >= 0 && index < count;
    switch (message) {
        case WM_NCDESTROY:
            // The slot is cleared before the delete, so a later message finds null and not a
            // dangling pointer.
            SetWindowLongPtrA(list, kListStateSlot, 0);
            delete state;
            return 0;
        case WM_SETFONT:
            // Only the handle is kept, so the font must outlive its use here.
            SetWindowLongPtrA(list, kControlFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam) != 0) InvalidateRect(list, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtrA(list, kControlFontSlot);
        // In a dialog this brings the arrow keys to the list; otherwise they would move the focus
        // between controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        // Claims the background as erased, since PaintListView fills the whole client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(list, nullptr, TRUE); return 0;
        case WM_PAINT: PaintListView(list, *state); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // The bar is tested before the items, and a press on it changes neither the focus nor
            // the selection.
            if (const ListLayout layout = ListLayoutOf(list, *state); layout.bar && Inside(layout.barRect, x, y)) {
                PressScrollBar(list, *state, layout, x, y);
                return 0;
            }
            SetFocus(list);
            ClickList(list, *state, x, y, wParam);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (state->dragging) DragScrollBox(list, *state, GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (state->dragging) {
                // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this
                // procedure.
                state->dragging = false;
                ReleaseCapture();
            }
            return 0;
        // Ends the drag when the capture goes elsewhere without a button release.
        case WM_CAPTURECHANGED: state->dragging = false; return 0;
        case WM_KEYDOWN: {
            if (count == 0) return 0;
            if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
                // The mask names only the selected bit, so the focus stays on its item.
                if (!SingleSelection(list)) SetListItemState(list, *state, -1, LVIS_SELECTED, LVIS_SELECTED);
                return 0;
            }
            if (wParam != VK_UP && wParam != VK_DOWN) return 0;
            int focus = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            // With no focused item, either key goes to item 0. Otherwise the focus moves by one
            // and stops at the ends, so Up on item 0 selects item 0 again.
            focus = focus < 0 ? 0 : std::clamp(focus + (wParam == VK_UP ? -1 : 1), 0, count - 1);
            SelectOnly(list, *state, focus);
            state->anchor = focus;
            EnsureVisible(list, *state, focus);
            return 0;
        }
        case LVM_GETITEMCOUNT: return count;
        case LVM_INSERTITEMA: {
            const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (item == nullptr || item->iSubItem != 0) return -1;
            // An index past the end appends: 5 in a list of 3 becomes 3. A negative one inserts at
            // the front.
            const int at = std::clamp(item->iItem, 0, count);
            ListItem made;
            if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr) made.text = item->pszText;
            if ((item->mask & LVIF_PARAM) != 0) made.param = item->lParam;
            state->items.insert(state->items.begin() + at, made);
            // Keeps the anchor on the same item: with anchor 2, an insertion at 2 moves it to 3.
            // An anchor of -1 is never moved, as at is not negative.
            if (state->anchor >= at) ++state->anchor;
            // Must come after the insertion, as the index has to exist, and goes through
            // SetListItemState so that the focus and single-selection rules hold.
            if ((item->mask & LVIF_STATE) != 0) SetListItemState(list, *state, at, item->state, item->stateMask);
            InvalidateRect(list, nullptr, TRUE);
            return at;
        }
        case LVM_SETITEMA: {
            const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (item == nullptr || item->iSubItem != 0 || item->iItem < 0 || item->iItem >= count) return FALSE;
            ListItem& target = state->items[static_cast<size_t>(item->iItem)];
            // A null text empties the item here.
            if ((item->mask & LVIF_TEXT) != 0) target.text = item->pszText != nullptr ? item->pszText : "";
            if ((item->mask & LVIF_PARAM) != 0) target.param = item->lParam;
            if ((item->mask & LVIF_STATE) != 0) SetListItemState(list, *state, item->iItem, item->state, item->stateMask);
            InvalidateRect(list, nullptr, TRUE);
            return TRUE;
        }
        case LVM_GETITEMA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            if (item == nullptr || item->iItem < 0 || item->iItem >= count) return FALSE;
            const ListItem& source = state->items[static_cast<size_t>(item->iItem)];
            if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
                // cchTextMax counts the ending zero, so a buffer of 10 receives at most 9
                // characters and longer text is cut.
                const size_t length = std::min(source.text.size(), static_cast<size_t>(item->cchTextMax - 1));
                std::memcpy(item->pszText, source.text.data(), length);
                item->pszText[length] = '\0';
            }
            if ((item->mask & LVIF_PARAM) != 0) item->lParam = source.param;
            if ((item->mask & LVIF_STATE) != 0) item->state = source.state & item->stateMask;
            return TRUE;
        }
        case LVM_GETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            // The item is chosen by wParam here, not by iItem as in LVM_GETITEMA.
            if (item == nullptr || !inRange || item->pszText == nullptr || item->cchTextMax <= 0) return 0;
            const std::string& text = state->items[static_cast<size_t>(index)].text;
            const size_t length = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, text.data(), length);
            item->pszText[length] = '\0';
            // The number of characters copied, without the ending zero.
            return static_cast<LRESULT>(length);
        }
        case LVM_DELETEITEM:
            if (!inRange) return FALSE;
            state->items.erase(state->items.begin() + index);
            // With anchor 5, deleting item 3 moves it to 4; deleting the anchor item itself leaves
            // none. firstColumn needs no change here, as the next layout clamps it.
            if (state->anchor == index) state->anchor = -1;
            else if (state->anchor > index) --state->anchor;
            InvalidateRect(list, nullptr, TRUE);
            return TRUE;
        case LVM_DELETEALLITEMS:
            state->items.clear();
            state->anchor = -1;
            state->firstColumn = 0;
            InvalidateRect(list, nullptr, TRUE);
            return TRUE;
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            // Index -1 means every item and is accepted even when the list is empty.
            if (item == nullptr || (index != -1 && !inRange)) return FALSE;
            SetListItemState(list, *state, index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return inRange ? static_cast<LRESULT>(state->items[static_cast<size_t>(index)].state & lParam) : 0;
        case LVM_GETNEXTITEM: {
            // Other search flags are dropped. An item must have all the flags asked for, and with
            // none asked the next item matches.
            const UINT flags = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
            // The search starts after the given index, so -1 begins at item 0.
            for (int i = std::max(index + 1, 0); i < count; ++i) {
                if ((state->items[static_cast<size_t>(i)].state & flags) == flags) return i;
            }
            return -1;
        }
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(state->items.begin(), state->items.end(),
                                 [](const ListItem& item) { return (item.state & LVIS_SELECTED) != 0; });
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr || !inRange) return FALSE;
            *rect = ItemRect(ListLayoutOf(list, *state), index);
            return TRUE;
        }
        case LVM_ENSUREVISIBLE:
            if (!inRange) return FALSE;
            EnsureVisible(list, *state, index);
            return TRUE;
        default: return DefWindowProcA(list, message, wParam, lParam);
    }
}

}  // namespace

namespace platform::ui {

void RegisterListViewClass() {
    // The static's initializer runs once per process, so later calls register nothing.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        // With this style the second of two quick presses arrives as WM_LBUTTONDBLCLK, which
        // ListProcedure handles like the first, so quick clicks on an arrow each scroll.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ListProcedure;
        // The extra bytes start as zero, which is why ListStateOf gives null until WM_NCCREATE.
        windowClass.cbWndExtra = kListViewExtra;
        windowClass.lpszClassName = WC_LISTVIEWA;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui
