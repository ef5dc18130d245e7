/*
 * Implements a list box as a window class, followed by the CListBox methods that drive it through
 * messages. Each window owns a BoxState, created on WM_NCCREATE and deleted on WM_NCDESTROY, which
 * BoxProcedure fetches for each message in between. Painting, clicking and scrolling all take
 * their geometry from BoxLayoutOf and ItemHeight, so what is drawn and what is hit stay in step.
 * Handlers change the state and invalidate the window; PaintListBox then draws from the state
 * alone. Only a mouse click on an item notifies the parent, not a change made by message.
 */
#include "Platform/ui/ListBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/text/Cp1252.h"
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

constexpr int kBoxStateSlot = 4;
constexpr int kListBoxExtra = 8;
constexpr int kListBoxMargin = 2;
constexpr int kLineStep = 8;

struct BoxItem {
    std::string text;
    bool selected = false;
    // The caller's own value, handed back as it was stored. The box does not free anything it may
    // point to when the item goes.
    LPARAM data = 0;
};

// What one box remembers between messages. top stays between 0 and the last index, or at 0 for an
// empty list, and offset between 0 and MaxOffset at the time it was set; code that removes items
// or changes the extent has to restore these limits.
struct BoxState {
    std::vector<BoxItem> items;
    int top = 0;     // the first item shown
    int extent = 0;  // LB_SETHORIZONTALEXTENT
    int offset = 0;  // pixels scrolled to the left
};

// Null before WM_NCCREATE and after WM_NCDESTROY; BoxProcedure passes messages that arrive then to
// DefWindowProcA.
BoxState* BoxStateOf(HWND box) { return reinterpret_cast<BoxState*>(GetWindowLongPtrA(box, kBoxStateSlot)); }

// The height of one item: the font's cell height plus a margin.
int ItemHeight(HWND box) {
    HDC dc = GetDC(box);
    HGDIOBJ previous = nullptr;
    // The measuring DC needs the box's own font, or the rows would not match the text that
    // PaintListBox draws with it.
    if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(box, kControlFontSlot)))
        previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    const bool measured = dc != nullptr && GetTextMetricsA(dc, &metrics) != FALSE;
    if (previous != nullptr) SelectObject(dc, previous);
    if (dc != nullptr) ReleaseDC(box, dc);
    // The fallback covers a missing DC and failed metrics. The result is therefore at least 1,
    // which ClickBox relies on when it divides by it.
    return measured && metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 13;
}

// The parts of the client area inside the border. barRect is only filled in when bar is true.
struct BoxLayout {
    RECT items{};  // where the items are drawn
    bool bar = false;
    RECT barRect{};
};

// Computed anew on each call, so it follows the current size, style and extent. A bordered client
// area 102 wide leaves a width of 100; with WS_HSCROLL an extent of 150 then brings up the bar,
// while one of exactly 100 does not.
BoxLayout BoxLayoutOf(HWND box, const BoxState& state) {
    BoxLayout layout;
    GetClientRect(box, &layout.items);
    if ((StyleOf(box) & WS_BORDER) != 0)
        layout.items =
            RECT{layout.items.left + 1, layout.items.top + 1, layout.items.right - 1, layout.items.bottom - 1};
    const int width = layout.items.right - layout.items.left;
    layout.bar = (StyleOf(box) & WS_HSCROLL) != 0 && state.extent > width;
    if (layout.bar) {
        // A box lower than the bar gets an empty item area rather than one with its bottom above
        // its top.
        layout.items.bottom = std::max(layout.items.top, layout.items.bottom - kControlScrollBarHeight);
        layout.barRect = RECT{layout.items.left, layout.items.bottom, layout.items.right,
                              layout.items.bottom + kControlScrollBarHeight};
    }
    return layout;
}

// The furthest useful scroll: an extent of 150 in a width of 100 gives 50, and an extent that fits
// gives 0.
int MaxOffset(HWND box, const BoxState& state) {
    const BoxLayout layout = BoxLayoutOf(box, state);
    return std::max(0, state.extent - static_cast<int>(layout.items.right - layout.items.left));
}

void ScrollHorizontally(HWND box, BoxState& state, int offset) {
    offset = std::clamp(offset, 0, MaxOffset(box, state));
    if (offset == state.offset) return;
    state.offset = offset;
    InvalidateRect(box, nullptr, TRUE);
}

// The last item may be scrolled up to the first row, so the limit is the item count less one and
// not a full page. An empty list stays at 0.
void ScrollBoxTo(HWND box, BoxState& state, int top) {
    top = std::clamp(top, 0, std::max(0, static_cast<int>(state.items.size()) - 1));
    if (top == state.top) return;
    state.top = top;
    InvalidateRect(box, nullptr, TRUE);
}

// Windows-1252 text order without regard to letter case.
bool SortsBefore(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that accented letters from 0x80 up sort after the ASCII ones
        // instead of before them.
        const auto x = static_cast<unsigned char>(platform::Cp1252ToLower(a[i]));
        const auto y = static_cast<unsigned char>(platform::Cp1252ToLower(b[i]));
        if (x != y) return x < y;
    }
    // When one text begins with the other, the shorter comes first. Texts that differ only in case
    // come before neither, so they count as equal.
    return a.size() < b.size();
}

// Returns the index the item really got. When sorted, the given index is ignored and a binary
// search finds the place, which relies on the items already being in SortsBefore order; equal
// texts go after those already there. Otherwise an index outside 0 to the item count, such as -1,
// appends.
int Insert(BoxState& state, int index, std::string text, bool sorted) {
    if (sorted) {
        const auto place =
            std::upper_bound(state.items.begin(), state.items.end(), text,
                             [](const std::string& t, const BoxItem& item) { return SortsBefore(t, item.text); });
        index = static_cast<int>(place - state.items.begin());
    } else if (index < 0 || index > static_cast<int>(state.items.size())) {
        index = static_cast<int>(state.items.size());
    }
    state.items.insert(state.items.begin() + index, BoxItem{std::move(text), false, 0});
    return index;
}

// Sends nothing unless the box has LBS_NOTIFY. SendMessageA runs the parent's handler before it
// returns, so the box and its state may have changed or gone by then.
void NotifyListBoxParent(HWND box, WORD code) {
    if ((StyleOf(box) & LBS_NOTIFY) == 0) return;
    if (HWND parent = GetParent(box))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), code), reinterpret_cast<LPARAM>(box));
}

void ClickBox(HWND box, BoxState& state, int x, int y) {
    const BoxLayout layout = BoxLayoutOf(box, state);
    if (layout.bar && y >= layout.barRect.top && y < layout.barRect.bottom) {
        // A click on the bar moves by a quarter of the width, but at least one line step: 25
        // pixels for a width of 100. The direction depends on the half of the bar that was hit,
        // not on where the thumb is.
        const int page = std::max(kLineStep, static_cast<int>(layout.items.right - layout.items.left) / 4);
        const int middle = (layout.barRect.left + layout.barRect.right) / 2;
        ScrollHorizontally(box, state, state.offset + (x < middle ? -page : page));
        return;
    }
    if (y < layout.items.top || y >= layout.items.bottom) return;
    // Counts rows from the first item shown: with top at 4 and rows 13 high, a click 30 pixels
    // down gives 4 + 30 / 13 = 6. The space below the last item gives an index past the end and is
    // ignored.
    const int index = state.top + (y - static_cast<int>(layout.items.top)) / ItemHeight(box);
    if (index < 0 || index >= static_cast<int>(state.items.size())) return;
    if ((StyleOf(box) & LBS_MULTIPLESEL) != 0) {
        state.items[static_cast<size_t>(index)].selected = !state.items[static_cast<size_t>(index)].selected;
    } else {
        for (BoxItem& item : state.items) item.selected = false;
        state.items[static_cast<size_t>(index)].selected = true;
    }
    InvalidateRect(box, nullptr, TRUE);
    // Comes last because the parent's handler can destroy the box, and state with it.
    NotifyListBoxParent(box, LBN_SELCHANGE);
}

void DrawBar(HDC dc, const BoxLayout& layout, const BoxState& state) {
    FillSolid(dc, layout.barRect, GetSysColor(COLOR_3DFACE));
    const int width = layout.barRect.right - layout.barRect.left;
    // Guards the division by the extent just below.
    if (state.extent <= 0 || width <= 0) return;
    // The thumb takes the share of the bar that the width has of the extent, but no less than
    // kControlScrollBarHeight. With width 100 and extent 200 it is 50 wide, if that minimum is no
    // larger; at the largest offset, 100, it starts at (100 - 50) * 100 / 100 = 50 and so touches
    // the right end.
    const int thumb = std::max(kControlScrollBarHeight, width * width / state.extent);
    const int room = std::max(1, state.extent - width);
    const int left = layout.barRect.left + (width - thumb) * state.offset / room;
    FillSolid(dc, RECT{left, layout.barRect.top + 2, left + thumb, layout.barRect.bottom - 2},
              GetSysColor(COLOR_BTNSHADOW));
}

void PaintListBox(HWND box, const BoxState& state) {
    const BoxLayout layout = BoxLayoutOf(box, state);
    const int height = ItemHeight(box);
    const bool border = (StyleOf(box) & WS_BORDER) != 0;
    platform::ui::PaintControlBuffered(box, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, RGB(255, 255, 255));
        HGDIOBJ previous = nullptr;
        if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(box, kControlFontSlot)))
            previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        for (size_t i = static_cast<size_t>(state.top); i < state.items.size(); ++i) {
            const int top =
                static_cast<int>(layout.items.top) + static_cast<int>(i - static_cast<size_t>(state.top)) * height;
            // A last row that fits only in part is still drawn, cut off at the bottom of the item
            // area.
            if (top >= layout.items.bottom) break;
            const BoxItem& item = state.items[i];
            const RECT line{layout.items.left, top, layout.items.right,
                            std::min<LONG>(top + height, layout.items.bottom)};
            if (item.selected) FillSolid(dc, line, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, item.selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
            // Only the text moves with the offset; the highlight behind it keeps the full row
            // width.
            RECT text{line.left + kListBoxMargin - state.offset, line.top, line.right, line.bottom};
            DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (previous != nullptr) SelectObject(dc, previous);
        // The bar and the frame are drawn after the items, so they cover text that a scroll offset
        // has moved across the left border.
        if (layout.bar) DrawBar(dc, layout, state);
        if (border) FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
    });
}

LRESULT BoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(box, kBoxStateSlot, reinterpret_cast<LONG_PTR>(new BoxState));
        return TRUE;
    }
    BoxState* state = BoxStateOf(box);
    if (state == nullptr) return DefWindowProcA(box, message, wParam, lParam);
    const int count = static_cast<int>(state->items.size());
    // Keeps the sign, so that a caller's -1 stays -1 and fails the range check. LB_SETSEL is the
    // exception: it has its item in lParam.
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool inRange = index >= 0 && index < count;
    switch (message) {
        case WM_NCDESTROY:
            // The slot is emptied before the delete, so that a later message finds no state
            // instead of a dangling pointer.
            SetWindowLongPtrA(box, kBoxStateSlot, 0);
            delete state;
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrA(box, kControlFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam) != 0) InvalidateRect(box, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtrA(box, kControlFontSlot);
        // Asks the dialog to leave the arrow keys to the box, which scrolls with them.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(box, nullptr, TRUE); return 0;
        case WM_PAINT: PaintListBox(box, *state); return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick presses arrives as this message; treating it as
        // a normal click keeps it from getting lost.
        case WM_LBUTTONDBLCLK:
            SetFocus(box);
            ClickBox(box, *state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel distance is signed: 120 scrolls three items up, -240 six items down.
            // Distances below WHEEL_DELTA divide to 0 and move nothing.
            ScrollBoxTo(box, *state, state->top - static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * 3);
            return 0;
        case WM_KEYDOWN:
            // The arrow keys move the view and leave the selection alone.
            if (wParam == VK_UP) ScrollBoxTo(box, *state, state->top - 1);
            if (wParam == VK_DOWN) ScrollBoxTo(box, *state, state->top + 1);
            if (wParam == VK_LEFT) ScrollHorizontally(box, *state, state->offset - kLineStep);
            if (wParam == VK_RIGHT) ScrollHorizontally(box, *state, state->offset + kLineStep);
            return 0;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // Only LB_ADDSTRING sorts; LB_INSERTSTRING puts the item where it is told, even in a
            // box with LBS_SORT.
            const bool sorted = message == LB_ADDSTRING && (StyleOf(box) & LBS_SORT) != 0;
            const int at = Insert(*state, message == LB_ADDSTRING ? count : index, text ? text : "", sorted);
            InvalidateRect(box, nullptr, TRUE);
            return at;
        }
        case LB_DELETESTRING:
            if (!inRange) return LB_ERR;
            state->items.erase(state->items.begin() + index);
            // count is still the number before the removal, so count - 2 is the new last index:
            // with 5 items and top at 4, top becomes 3. The max covers the removal of the only
            // item.
            state->top = std::min(state->top, std::max(0, count - 2));
            InvalidateRect(box, nullptr, TRUE);
            return count - 1;
        case LB_RESETCONTENT:
            state->items.clear();
            state->top = 0;
            InvalidateRect(box, nullptr, TRUE);
            return 0;
        case LB_GETCOUNT: return count;
        case LB_GETTOPINDEX: return state->top;
        case LB_GETSEL: return inRange ? (state->items[static_cast<size_t>(index)].selected ? 1 : 0) : LB_ERR;
        case LB_SETSEL: {
            const auto item = static_cast<int>(lParam);
            // Item -1 stands for all items at once.
            if (item == -1) {
                for (BoxItem& each : state->items) each.selected = wParam != 0;
            } else if (item >= 0 && item < count) {
                // Without LBS_MULTIPLESEL, selecting one item first clears the others; deselecting
                // touches just the item named.
                if ((StyleOf(box) & LBS_MULTIPLESEL) == 0 && wParam != 0)
                    for (BoxItem& each : state->items) each.selected = false;
                state->items[static_cast<size_t>(item)].selected = wParam != 0;
            } else {
                return LB_ERR;
            }
            InvalidateRect(box, nullptr, TRUE);
            return 0;
        }
        case LB_GETSELCOUNT:
            return static_cast<LRESULT>(std::count_if(state->items.begin(), state->items.end(),
                                                      [](const BoxItem& item) { return item.selected; }));
        case LB_GETTEXTLEN:
            return inRange ? static_cast<LRESULT>(state->items[static_cast<size_t>(index)].text.size()) : LB_ERR;
        case LB_GETTEXT: {
            if (!inRange || lParam == 0) return LB_ERR;
            const std::string& text = state->items[static_cast<size_t>(index)].text;
            // Copies the terminator as well and does not know the size of the buffer, so the
            // caller has to provide LB_GETTEXTLEN plus 1 bytes.
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
            return static_cast<LRESULT>(text.size());
        }
        case LB_GETITEMDATA: return inRange ? state->items[static_cast<size_t>(index)].data : LB_ERR;
        case LB_SETITEMDATA:
            if (!inRange) return LB_ERR;
            state->items[static_cast<size_t>(index)].data = lParam;
            return 0;
        case LB_GETITEMHEIGHT: return ItemHeight(box);
        case LB_GETITEMRECT: {
            if (!inRange || lParam == 0) return LB_ERR;
            const BoxLayout layout = BoxLayoutOf(box, *state);
            const int height = ItemHeight(box);
            // Items outside the view get a rectangle outside it too: with index 2, top 5 and
            // height 13, this one starts 39 pixels above the item area.
            const int top = static_cast<int>(layout.items.top) + (index - state->top) * height;
            *reinterpret_cast<RECT*>(lParam) = RECT{layout.items.left, top, layout.items.right, top + height};
            return 0;
        }
        case LB_SETHORIZONTALEXTENT:
            state->extent = std::max(0, static_cast<int>(wParam));
            // Needs the new extent in place, as MaxOffset reads it. With a width of 100, shrinking
            // the extent from 300 to 150 pulls an offset of 200 back to 50.
            state->offset = std::min(state->offset, MaxOffset(box, *state));
            InvalidateRect(box, nullptr, TRUE);
            return 0;
        case LB_GETHORIZONTALEXTENT: return state->extent;
        default: return DefWindowProcA(box, message, wParam, lParam);
    }
}

}  // namespace

namespace platform::ui {

void RegisterListBoxClass() {
    // A local static is initialised once, even when several threads call this, so later calls do
    // not register the class again.
    static const bool registered = [] {
        WNDCLASSA box{};
        box.style = CS_DBLCLKS;
        box.lpfnWndProc = BoxProcedure;
        box.cbWndExtra = kListBoxExtra;
        box.lpszClassName = WC_LISTBOXA;
        return RegisterClassA(&box) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui

// The methods below go through here and wait until the box has handled the message, so pointers
// passed along need to stay valid only for the call.
LRESULT CListBox::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

int CListBox::GetCount() const { return static_cast<int>(Send(LB_GETCOUNT)); }
// In a sorted box the new item is not always the last one, so use the index returned here for
// calls such as SetItemData.
int CListBox::AddString(LPCSTR text) { return static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
int CListBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(Send(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
// An index out of range gives LB_ERR converted to DWORD_PTR, which cannot be told apart from a
// stored value of -1.
DWORD_PTR CListBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(Send(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::GetSel(int index) const { return static_cast<int>(Send(LB_GETSEL, static_cast<WPARAM>(index))); }
int CListBox::SetSel(int index, BOOL select) {
    // LB_SETSEL takes the state in wParam and the index in lParam, the other way round from this
    // method's parameters.
    return static_cast<int>(Send(LB_SETSEL, static_cast<WPARAM>(select), static_cast<LPARAM>(index)));
}
int CListBox::GetText(int index, LPSTR buffer) const {
    return static_cast<int>(Send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(Send(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
void CListBox::SetHorizontalExtent(int extent) { Send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
int CListBox::GetHorizontalExtent() const { return static_cast<int>(Send(LB_GETHORIZONTALEXTENT)); }
void CListBox::ResetContent() { Send(LB_RESETCONTENT); }
