#include "Platform/ui/ListView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"

namespace {

constexpr int kFontSlot = 0;
constexpr int kStateSlot = 4;
constexpr int kExtra = 8;
constexpr int kMargin = 2;  // around each item's text

struct Item {
    std::string text;
    UINT state = 0;
    LPARAM param = 0;
};

struct ListState {
    std::vector<Item> items;
    int anchor = -1;       // the item Shift+click selects from
    int firstColumn = 0;   // the leftmost column shown
};

ListState* StateOf(HWND list) { return reinterpret_cast<ListState*>(GetWindowLongPtrA(list, kStateSlot)); }

DWORD StyleOf(HWND list) { return static_cast<DWORD>(GetWindowLongPtrA(list, GWL_STYLE)); }

bool SingleSelection(HWND list) { return (StyleOf(list) & LVS_SINGLESEL) != 0; }

// The item cell: the line height of the font and the width of the widest text.
SIZE CellSize(HWND list, const ListState& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(list, kFontSlot))) previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    LONG width = 8;
    for (const Item& item : state.items) {
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        width = std::max(width, extent.cx);
    }
    if (previous != nullptr) SelectObject(dc, previous);
    DeleteDC(dc);
    return SIZE{width + 4 * kMargin, std::max<LONG>(metrics.tmHeight, 8) + kMargin};
}

int RowsPerColumn(HWND list, SIZE cell) {
    RECT client{};
    GetClientRect(list, &client);
    const int border = (StyleOf(list) & WS_BORDER) != 0 ? 1 : 0;
    return std::max(1, static_cast<int>((client.bottom - 2 * border) / cell.cy));
}

RECT ItemRect(HWND list, const ListState& state, int index) {
    const SIZE cell = CellSize(list, state);
    const int rows = RowsPerColumn(list, cell);
    const int border = (StyleOf(list) & WS_BORDER) != 0 ? 1 : 0;
    const int column = index / rows - state.firstColumn;
    const int row = index % rows;
    const LONG left = border + column * cell.cx;
    const LONG top = border + row * cell.cy;
    return RECT{left, top, left + cell.cx, top + cell.cy};
}

int ItemAt(HWND list, const ListState& state, int x, int y) {
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const RECT rect = ItemRect(list, state, i);
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return i;
    }
    return -1;
}

void EnsureVisible(HWND list, ListState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.items.size())) return;
    const SIZE cell = CellSize(list, state);
    const int rows = RowsPerColumn(list, cell);
    RECT client{};
    GetClientRect(list, &client);
    const int columnsShown = std::max(1, static_cast<int>(client.right / cell.cx));
    const int column = index / rows;
    if (column < state.firstColumn) state.firstColumn = column;
    if (column >= state.firstColumn + columnsShown) state.firstColumn = column - columnsShown + 1;
    InvalidateRect(list, nullptr, TRUE);
}

void SetState(HWND list, ListState& state, int index, UINT bits, UINT mask) {
    auto apply = [&](int i) {
        Item& item = state.items[static_cast<size_t>(i)];
        UINT wanted = (item.state & ~mask) | (bits & mask);
        // Only one item holds the focus; one alone may be selected in a
        // single-selection list.
        if ((mask & LVIS_FOCUSED) != 0 && (bits & LVIS_FOCUSED) != 0) {
            for (Item& other : state.items) other.state &= ~LVIS_FOCUSED;
        }
        if ((mask & LVIS_SELECTED) != 0 && (bits & LVIS_SELECTED) != 0 && SingleSelection(list)) {
            for (Item& other : state.items) other.state &= ~LVIS_SELECTED;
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

void SelectOnly(HWND list, ListState& state, int index) {
    for (Item& item : state.items) item.state &= ~LVIS_SELECTED;
    if (index >= 0) SetState(list, state, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    InvalidateRect(list, nullptr, TRUE);
}

void Click(HWND list, ListState& state, int x, int y, WPARAM keys) {
    const int index = ItemAt(list, state, x, y);
    const bool single = SingleSelection(list);
    if (index < 0) {
        if ((keys & (MK_CONTROL | MK_SHIFT)) == 0) SelectOnly(list, state, -1);
        return;
    }
    if (!single && (keys & MK_SHIFT) != 0 && state.anchor >= 0) {
        const int from = std::min(state.anchor, index), to = std::max(state.anchor, index);
        if ((keys & MK_CONTROL) == 0) {
            for (Item& item : state.items) item.state &= ~LVIS_SELECTED;
        }
        for (int i = from; i <= to; ++i) state.items[static_cast<size_t>(i)].state |= LVIS_SELECTED;
        SetState(list, state, index, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    if (!single && (keys & MK_CONTROL) != 0) {
        const UINT selected = state.items[static_cast<size_t>(index)].state & LVIS_SELECTED;
        SetState(list, state, index, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        SelectOnly(list, state, index);
    }
    state.anchor = index;
}

void Paint(HWND list, ListState& state) {
    const bool showSelection = (StyleOf(list) & LVS_SHOWSELALWAYS) != 0 || GetFocus() == list;
    const bool border = (StyleOf(list) & WS_BORDER) != 0;
    platform::ui::PaintControlBuffered(list, [&](HDC dc, const RECT& client) {
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &client, white);
        DeleteObject(white);
        for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
            RECT rect = ItemRect(list, state, i);
            if (rect.right <= 0 || rect.left >= client.right) continue;
            const Item& item = state.items[static_cast<size_t>(i)];
            const bool selected = showSelection && (item.state & LVIS_SELECTED) != 0;
            if (selected) {
                HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                FillRect(dc, &rect, highlight);
                DeleteObject(highlight);
            }
            HGDIOBJ previous = nullptr;
            if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(list, kFontSlot)))
                previous = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
            RECT text{rect.left + 2 * kMargin, rect.top, rect.right, rect.bottom};
            DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (previous != nullptr) SelectObject(dc, previous);
        }
        if (border) {
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
            const RECT edges[] = {{0, 0, client.right, 1},
                                  {0, client.bottom - 1, client.right, client.bottom},
                                  {0, 0, 1, client.bottom},
                                  {client.right - 1, 0, client.right, client.bottom}};
            for (const RECT& edge : edges) FillRect(dc, &edge, frame);
            DeleteObject(frame);
        }
    });
}

LRESULT ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(list, kStateSlot, reinterpret_cast<LONG_PTR>(new ListState));
        return TRUE;
    }
    ListState* state = StateOf(list);
    if (state == nullptr) return DefWindowProcA(list, message, wParam, lParam);
    const int count = static_cast<int>(state->items.size());
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool inRange = index >= 0 && index < count;
    switch (message) {
        case WM_NCDESTROY:
            SetWindowLongPtrA(list, kStateSlot, 0);
            delete state;
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrA(list, kFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam) != 0) InvalidateRect(list, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtrA(list, kFontSlot);
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(list, nullptr, TRUE); return 0;
        case WM_PAINT: Paint(list, *state); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(list);
            Click(list, *state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
            return 0;
        case WM_KEYDOWN: {
            if (count == 0) return 0;
            if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
                if (!SingleSelection(list)) SetState(list, *state, -1, LVIS_SELECTED, LVIS_SELECTED);
                return 0;
            }
            if (wParam != VK_UP && wParam != VK_DOWN) return 0;
            int focus = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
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
            const int at = std::clamp(item->iItem, 0, count);
            Item made;
            if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr) made.text = item->pszText;
            if ((item->mask & LVIF_PARAM) != 0) made.param = item->lParam;
            state->items.insert(state->items.begin() + at, made);
            if (state->anchor >= at) ++state->anchor;
            if ((item->mask & LVIF_STATE) != 0) SetState(list, *state, at, item->state, item->stateMask);
            InvalidateRect(list, nullptr, TRUE);
            return at;
        }
        case LVM_SETITEMA: {
            const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (item == nullptr || item->iSubItem != 0 || item->iItem < 0 || item->iItem >= count) return FALSE;
            Item& target = state->items[static_cast<size_t>(item->iItem)];
            if ((item->mask & LVIF_TEXT) != 0) target.text = item->pszText != nullptr ? item->pszText : "";
            if ((item->mask & LVIF_PARAM) != 0) target.param = item->lParam;
            if ((item->mask & LVIF_STATE) != 0) SetState(list, *state, item->iItem, item->state, item->stateMask);
            InvalidateRect(list, nullptr, TRUE);
            return TRUE;
        }
        case LVM_GETITEMA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            if (item == nullptr || item->iItem < 0 || item->iItem >= count) return FALSE;
            const Item& source = state->items[static_cast<size_t>(item->iItem)];
            if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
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
            if (item == nullptr || !inRange || item->pszText == nullptr || item->cchTextMax <= 0) return 0;
            const std::string& text = state->items[static_cast<size_t>(index)].text;
            const size_t length = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, text.data(), length);
            item->pszText[length] = '\0';
            return static_cast<LRESULT>(length);
        }
        case LVM_DELETEITEM:
            if (!inRange) return FALSE;
            state->items.erase(state->items.begin() + index);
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
            if (item == nullptr || (index != -1 && !inRange)) return FALSE;
            SetState(list, *state, index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return inRange ? static_cast<LRESULT>(state->items[static_cast<size_t>(index)].state & lParam) : 0;
        case LVM_GETNEXTITEM: {
            const UINT flags = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
            for (int i = std::max(index + 1, 0); i < count; ++i) {
                if ((state->items[static_cast<size_t>(i)].state & flags) == flags) return i;
            }
            return -1;
        }
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(state->items.begin(), state->items.end(),
                                 [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr || !inRange) return FALSE;
            *rect = ItemRect(list, *state, index);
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
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ListProcedure;
        windowClass.cbWndExtra = kExtra;
        windowClass.lpszClassName = WC_LISTVIEWA;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui
