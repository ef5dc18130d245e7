/*
 * Implements a toolbar window and the MFC-style classes that drive it. CToolBar::Create makes the
 * window, whose BarState hangs from a window slot, and LoadToolBar then fills in the buttons and
 * the image strip. BarProcedure turns mouse input into WM_COMMAND for the parent and asks the
 * parent for tooltip texts, while CToolBarCtrl reads and changes buttons through TB_ messages.
 * Painting, hit testing and tooltips rely on the rectangles LayOutBar computes, so it must run
 * whenever the items or the image size change.
 */
#include "Platform/ui/ToolBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/PixelCopy.h"
#include "Platform/gdi/Text.h"
#include "Platform/kernel/Resources.h"
#include "Platform/ui/ControlPaint.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/PictureControl.h"

namespace {

using platform::ui::FillSolid;
using platform::ui::FrameSolid;

constexpr const char* kClass = "OzmarToolBar";
constexpr int kBarStateSlot = 0;
// Room for one BarState pointer, in a 64-bit process too.
constexpr int kToolBarExtra = 8;
constexpr int kPadding = 7;   // a button's size beyond its image
constexpr int kSeparator = 8;
constexpr int kIndent = 2;
constexpr UINT_PTR kTipTimer = 0x7B7B;
// Milliseconds between checks whether the pointer has left the bar while a tooltip is up.
constexpr UINT kTipPeriod = 100;
// The images' background colour, shown as the face.
constexpr COLORREF kImageBackground = RGB(192, 192, 192);

// One button or separator. The image is a cell number in the strip, and the rectangle is in the
// bar's client coordinates.
struct BarItem {
    UINT id = 0;  // 0: separator
    int image = 0;
    bool enabled = true;
    bool checked = false;
    RECT rect{};
};

// Everything one toolbar window knows. It is allocated at WM_NCCREATE and freed at WM_NCDESTROY,
// and the default image size holds until LoadToolBar replaces it.
struct BarState {
    std::vector<BarItem> items;
    HBITMAP images = nullptr;  // owned
    int imageWidth = 16;
    int imageHeight = 15;
    DWORD barStyle = 0;
    int pressed = -1;  // the item the mouse went down on
    // Whether the pointer is over the pressed item; meaningful only while an item is pressed.
    bool inside = false;
    // The item the parent was last asked about, kept even when it gave no text, so that it is not
    // asked again at each mouse move.
    int tipItem = -1;
    HWND tip = nullptr;  // the tooltip box, a child of the parent
    std::string tipText;
};

BarState* BarStateOf(HWND bar) { return reinterpret_cast<BarState*>(GetWindowLongPtrA(bar, kBarStateSlot)); }

// Places the items left to right without gaps. With 16 by 15 images a button is 23 by 22, so a
// button, a separator and a button span x 2..25, 25..33 and 33..56.
void LayOutBar(BarState& state) {
    int x = kIndent;
    const int height = state.imageHeight + kPadding;
    for (BarItem& item : state.items) {
        const int width = item.id == 0 ? kSeparator : state.imageWidth + kPadding;
        item.rect = RECT{x, kIndent, x + width, kIndent + height};
        x += width;
    }
}

int IndexOf(const BarState& state, UINT id) {
    for (size_t i = 0; i < state.items.size(); ++i) {
        // Separators all have id 0, so that id never matches.
        if (state.items[i].id == id && id != 0) return static_cast<int>(i);
    }
    return -1;
}

int ItemAt(const BarState& state, int x, int y) {
    for (size_t i = 0; i < state.items.size(); ++i) {
        const RECT& r = state.items[i].rect;
        // Right and bottom edges are excluded, so neighbours never both match: with buttons at
        // 2..25 and 25..48, x = 25 belongs to the second.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

// The image's pixels at (x, y) of the DC: its background becomes the face;
// a disabled image is washed out towards the face.
void DrawImage(HDC dc, const BarState& state, int image, int x, int y, bool enabled) {
    if (state.images == nullptr) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, state.images);
    if (previous == nullptr) {
        DeleteDC(source);
        return;
    }
    // The strip holds its images side by side: image 3 of width 16 starts at x = 48.
    BitBlt(dc, x, y, state.imageWidth, state.imageHeight, source, image * state.imageWidth, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    platform::gdi::Raster raster;
    // The recolouring edits the pixels just copied to the target, in place. It needs at least
    // three bytes a pixel; on other targets the image stays as copied.
    if (!platform::gdi::SelectedDibRaster(dc, raster) || raster.bits < 24) return;
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    // In the blue, green, red order in which the DIB's pixels lie.
    const BYTE faceRgb[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};
    // The loops are clipped to the raster because they write to memory directly, without GDI's own
    // clipping.
    for (int row = std::max(0, y); row < std::min(raster.height, y + state.imageHeight); ++row) {
        for (int col = std::max(0, x); col < std::min(raster.width, x + state.imageWidth); ++col) {
            BYTE* p = raster.top + raster.stride * row + col * (raster.bits / 8);
            if (RGB(p[2], p[1], p[0]) == kImageBackground) {
                std::memcpy(p, faceRgb, 3);
            } else if (!enabled) {
                // One part image to two parts face: a channel of 90 on a face of 240 becomes (90 +
                // 480) / 3 = 190.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>((p[c] + 2 * faceRgb[c]) / 3);
            }
        }
    }
}

void PaintToolBar(HWND bar, const BarState& state) {
    platform::ui::PaintControlBuffered(bar, [&](HDC dc, const RECT& client) {
        const COLORREF face = GetSysColor(COLOR_3DFACE);
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        FillSolid(dc, client, face);
        if ((state.barStyle & CBRS_BORDER_BOTTOM) != 0) {
            FillSolid(dc, RECT{client.left, client.bottom - 1, client.right, client.bottom}, shadow);
        }
        for (size_t i = 0; i < state.items.size(); ++i) {
            const BarItem& item = state.items[i];
            const RECT& r = item.rect;
            if (item.id == 0) {
                const int middle = (r.left + r.right) / 2;
                // A line one pixel wide: for a separator at 25..33 the middle is 29 and the line
                // covers x = 28.
                FillSolid(dc, RECT{middle - 1, r.top + 1, middle, r.bottom - 1}, shadow);
                continue;
            }
            // A pressed button looks released while the pointer is off it, which shows that
            // letting go there does nothing.
            const bool held = state.pressed == static_cast<int>(i) && state.inside;
            const bool down = held || item.checked;
            if (down) {
                FillSolid(dc, r, item.checked && !held ? RGB(252, 252, 252) : RGB(204, 228, 247));
                FrameSolid(dc, r, shadow);
            }
            // A button that is down shifts its image by one pixel right and down. Centring leaves
            // (23 - 16) / 2 = 3 pixels on the left of a 16-pixel image, so 4 when down.
            const int offset = down ? 1 : 0;
            DrawImage(dc, state, item.image, r.left + (r.right - r.left - state.imageWidth) / 2 + offset,
                      r.top + (r.bottom - r.top - state.imageHeight) / 2 + offset, item.enabled);
        }
    });
}

// Forgets the item as well as hiding the box, so that returning to the same button asks for its
// text again. The box itself is kept for reuse.
void HideTip(HWND bar, BarState& state) {
    state.tipItem = -1;
    state.tipText.clear();
    KillTimer(bar, kTipTimer);
    if (state.tip != nullptr) ShowWindow(state.tip, SW_HIDE);
}

// Asks the parent for the item's tooltip and shows it below the pointer.
void ShowTip(HWND bar, BarState& state, int index, POINT at) {
    HWND parent = GetParent(bar);
    if (parent == nullptr) return;
    TOOLTIPTEXTA request{};
    request.hdr.hwndFrom = bar;
    request.hdr.idFrom = state.items[static_cast<size_t>(index)].id;
    request.hdr.code = TTN_NEEDTEXTA;
    // The parent answers before this returns, so the request can live on the stack. The parent may
    // fill szText or point lpszText elsewhere.
    const LRESULT handled =
        SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(bar)), reinterpret_cast<LPARAM>(&request));
    state.tipItem = index;
    if (handled == 0) return;
    // Ends the text in case the parent filled the whole buffer.
    request.szText[sizeof request.szText - 1] = '\0';
    state.tipText = request.lpszText != nullptr ? request.lpszText : request.szText;
    if (state.tipText.empty()) return;
    if (state.tip == nullptr) {
        // A child of the parent, not of the bar, because the box hangs below the pointer and would
        // be clipped at the bar's edge.
        state.tip = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_BORDER | SS_NOPREFIX, 0, 0, 1, 1, parent, nullptr,
                                    nullptr, nullptr);
        if (state.tip == nullptr) return;
        SendMessageA(state.tip, WM_SETFONT, SendMessageA(parent, WM_GETFONT, 0, 0), 0);
    }
    SetWindowTextA(state.tip, state.tipText.c_str());
    HDC dc = GetDC(state.tip);
    HGDIOBJ previous = nullptr;
    // The text has to be measured in the font the box draws with, or the box would not fit it.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(state.tip, WM_GETFONT, 0, 0))) previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, state.tipText.c_str(), static_cast<int>(state.tipText.size()), &extent);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(state.tip, dc);
    POINT corner{at.x, at.y + 20};
    // The pointer's position is relative to the bar but the box is placed in the parent, so it is
    // converted by way of the screen.
    ClientToScreen(bar, &corner);
    ScreenToClient(parent, &corner);
    RECT room{};
    GetClientRect(parent, &room);
    const int width = extent.cx + 8, height = extent.cy + 6;
    // Keeps the box within the parent's width: in a room of 200 a box of 80 starts at 120 at most.
    // A box wider than the room starts at 0, so the beginning of its text shows.
    corner.x = std::max(0, std::min<int>(corner.x, room.right - width));
    SetWindowPos(state.tip, HWND_TOP, corner.x, corner.y, width, height, 0);
    // Shown without activation, so the tooltip does not take the focus from the user's work.
    ShowWindow(state.tip, SW_SHOWNA);
    InvalidateRect(state.tip, nullptr, TRUE);
    SetTimer(bar, kTipTimer, kTipPeriod, nullptr);
}

LRESULT BarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creates the state before the messages that need it arrive. Messages that come without a
    // state take the default path below.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(bar, kBarStateSlot, reinterpret_cast<LONG_PTR>(new BarState));
        return TRUE;
    }
    BarState* state = BarStateOf(bar);
    if (state == nullptr) return DefWindowProcA(bar, message, wParam, lParam);
    // Looked up for each message, but used only by the TB_ cases whose wParam is a button id.
    const int index = IndexOf(*state, static_cast<UINT>(wParam));
    switch (message) {
        case WM_NCDESTROY:
            // Cleared before the delete, so that a later message finds no state instead of a freed
            // one.
            SetWindowLongPtrA(bar, kBarStateSlot, 0);
            if (state->images != nullptr) DeleteObject(state->images);
            delete state;
            return 0;
        case WM_DESTROY:
            // The tooltip belongs to the parent and would outlive the bar. When the parent is
            // going too, it may already have been destroyed, hence the IsWindow check.
            if (state->tip != nullptr && IsWindow(state->tip)) DestroyWindow(state->tip);
            state->tip = nullptr;
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintToolBar(bar, *state); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const int at = ItemAt(*state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // A press on empty space, a separator or a disabled button starts nothing.
            if (at < 0 || state->items[static_cast<size_t>(at)].id == 0 || !state->items[static_cast<size_t>(at)].enabled)
                return 0;
            state->pressed = at;
            state->inside = true;
            // With the mouse captured, the bar also gets the moves and the release that happen
            // outside it.
            SetCapture(bar);
            InvalidateRect(bar, nullptr, TRUE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            const int at = ItemAt(*state, x, y);
            if (state->pressed >= 0) {
                const bool inside = at == state->pressed;
                if (inside != state->inside) {
                    state->inside = inside;
                    InvalidateRect(bar, nullptr, TRUE);
                }
            }
            // Acts only when the pointer changes item, so moving within a button neither asks the
            // parent again nor moves the box.
            if ((state->barStyle & CBRS_TOOLTIPS) != 0 && at != state->tipItem) {
                HideTip(bar, *state);
                if (at >= 0 && state->items[static_cast<size_t>(at)].id != 0) ShowTip(bar, *state, at, POINT{x, y});
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            const int pressed = state->pressed;
            const bool inside = pressed >= 0 && ItemAt(*state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) == pressed;
            // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
            // would otherwise treat the release as a cancelled press.
            state->pressed = -1;
            state->inside = false;
            if (GetCapture() == bar) ReleaseCapture();
            if (pressed < 0) return 0;
            InvalidateRect(bar, nullptr, TRUE);
            // Checked again because the button may have been disabled since it was pressed.
            if (inside && state->items[static_cast<size_t>(pressed)].enabled) {
                if (HWND parent = GetParent(bar)) {
                    // The state is not touched after this call, because the parent's command
                    // handler may destroy the toolbar.
                    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(state->items[static_cast<size_t>(pressed)].id, 0),
                                 reinterpret_cast<LPARAM>(bar));
                }
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the mouse during a press, so the press is dropped without a
            // command.
            if (state->pressed >= 0) {
                state->pressed = -1;
                InvalidateRect(bar, nullptr, TRUE);
            }
            return 0;
        case WM_TIMER: {
            // The bar gets no mouse moves once the pointer is elsewhere, so leaving is noticed by
            // polling the cursor.
            if (wParam != kTipTimer) return 0;
            // The pointer left the toolbar: the tooltip goes.
            POINT cursor{};
            RECT box{};
            GetCursorPos(&cursor);
            GetWindowRect(bar, &box);
            if (cursor.x < box.left || cursor.x >= box.right || cursor.y < box.top || cursor.y >= box.bottom) {
                HideTip(bar, *state);
            }
            return 0;
        }
        case TB_ENABLEBUTTON:
        case TB_CHECKBUTTON: {
            if (index < 0) return FALSE;
            BarItem& item = state->items[static_cast<size_t>(index)];
            // Both messages share the code below, which repaints only that button, and only when
            // its flag changes.
            bool& flag = message == TB_ENABLEBUTTON ? item.enabled : item.checked;
            const bool value = LOWORD(lParam) != 0;
            if (flag != value) {
                flag = value;
                InvalidateRect(bar, &item.rect, TRUE);
            }
            return TRUE;
        }
        case TB_ISBUTTONENABLED: return index >= 0 && state->items[static_cast<size_t>(index)].enabled ? TRUE : FALSE;
        case TB_ISBUTTONCHECKED: return index >= 0 && state->items[static_cast<size_t>(index)].checked ? TRUE : FALSE;
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(state->items.size());
        case TB_HITTEST: {
            const auto* point = reinterpret_cast<const POINT*>(lParam);
            if (point == nullptr) return -1;
            const int at = ItemAt(*state, point->x, point->y);
            if (at < 0) return -1;
            return state->items[static_cast<size_t>(at)].id == 0 ? -at : at;
        }
        case TB_GETSHOWNTOOLTIP: {
            const bool shown = state->tip != nullptr && IsWindowVisible(state->tip);
            if (!shown) return 0;
            if (lParam != 0 && wParam > 0) {
                // Copies what fits and ends it with a zero, but answers the full length: a text of
                // 9 characters in a buffer of 5 gives 4 characters and the answer 9.
                const size_t n = std::min<size_t>(wParam - 1, state->tipText.size());
                std::memcpy(reinterpret_cast<char*>(lParam), state->tipText.data(), n);
                reinterpret_cast<char*>(lParam)[n] = '\0';
            }
            return static_cast<LRESULT>(state->tipText.size());
        }
        default: return DefWindowProcA(bar, message, wParam, lParam);
    }
}

// Reads a little-endian 16-bit value byte by byte, so the address need not be aligned: bytes 0x34,
// 0x12 give 0x1234.
uint16_t Word(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

namespace platform::ui {

void RegisterToolBarClass() {
    static const bool registered = [] {
        WNDCLASSA bar{};
        bar.lpfnWndProc = BarProcedure;
        bar.cbWndExtra = kToolBarExtra;
        bar.lpszClassName = kClass;
        return RegisterClassA(&bar) != 0;
    }();
    (void)registered;
}

// For 15-pixel images this is 15 + 7 + 4 = 26, or 27 with the border line. Create and LoadToolBar
// both size the bar by it.
int ToolBarHeight(int imageHeight, bool bottomBorder) {
    return imageHeight + kPadding + 2 * kIndent + (bottomBorder ? 1 : 0);
}

}  // namespace platform::ui

BOOL CToolBarCtrl::EnableButton(int id, BOOL enable) {
    // Reduced to 0 or 1 because the bar reads only the low word: a BOOL of 0x10000 passed as it is
    // would count as false.
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(id), static_cast<LPARAM>(enable ? 1 : 0)));
}
BOOL CToolBarCtrl::CheckButton(int id, BOOL check) {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_CHECKBUTTON, static_cast<WPARAM>(id), static_cast<LPARAM>(check ? 1 : 0)));
}
BOOL CToolBarCtrl::IsButtonEnabled(int id) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0));
}
BOOL CToolBarCtrl::IsButtonChecked(int id) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0));
}
int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }
int CToolBarCtrl::HitTest(LPPOINT point) const {
    return static_cast<int>(::SendMessageA(m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(point)));
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (parent == nullptr || parent->m_hWnd == nullptr || m_hWnd != nullptr) return FALSE;
    platform::ui::RegisterToolBarClass();
    RECT client{};
    ::GetClientRect(parent->m_hWnd, &client);
    // The style carries two sets of flags: the upper 16 bits go to the window, the lower 16 are
    // kept as the bar style. The height assumes the default 15-pixel images until LoadToolBar sets
    // the real one.
    HWND bar = ::CreateWindowExA(0, kClass, "", (style & 0xFFFF0000u) | WS_CHILD, 0, 0, client.right,
                                 platform::ui::ToolBarHeight(15, (style & CBRS_BORDER_BOTTOM) != 0), parent->m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (bar == nullptr) return FALSE;
    // The state exists by now because WM_NCCREATE ran inside CreateWindowExA.
    BarStateOf(bar)->barStyle = style & 0xFFFFu;
    return SubclassWindow(bar);
}

BOOL CToolBar::LoadToolBar(UINT id) {
    BarState* state = BarStateOf(m_hWnd);
    if (state == nullptr) return FALSE;
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), RT_TOOLBAR);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    // The resource starts with four words: a 1, the image width, the image height and the item
    // count. The item ids follow from byte 8.
    if (bytes == nullptr || size < 8 || Word(bytes) != 1) return FALSE;
    const int width = Word(bytes + 2), height = Word(bytes + 4), count = Word(bytes + 6);
    // Three items need 8 + 2 * 3 = 14 bytes.
    if (width < 1 || height < 1 || width > 256 || height > 256 || size < 8u + 2u * static_cast<DWORD>(count)) {
        return FALSE;
    }
    // The strip is a bitmap resource with the same id as the toolbar resource.
    HBITMAP images = LoadBitmapA(module, MAKEINTRESOURCE(id));
    if (images == nullptr) return FALSE;
    std::vector<BarItem> items;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        BarItem item;
        item.id = Word(bytes + 8 + 2 * i);
        // Separators use up no image: the ids 10, 0, 11 get the images 0, none and 1.
        if (item.id != 0) item.image = image++;
        items.push_back(item);
    }
    BITMAP info{};
    GetObjectA(images, sizeof info, &info);
    // The strip has to hold a cell for each button, or drawing would read past its edge.
    if (info.bmWidth < image * width || info.bmHeight < height) {
        DeleteObject(images);
        return FALSE;
    }
    // The state changes only from here on, after all checks, so a failed load leaves the old
    // buttons and images working.
    if (state->images != nullptr) DeleteObject(state->images);
    state->images = images;
    state->imageWidth = width;
    state->imageHeight = height;
    state->items = std::move(items);
    LayOutBar(*state);
    RECT box{};
    ::GetClientRect(m_hWnd, &box);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, box.right,
                   platform::ui::ToolBarHeight(height, (state->barStyle & CBRS_BORDER_BOTTOM) != 0),
                   SWP_NOZORDER | SWP_NOMOVE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

DWORD CToolBar::GetBarStyle() const {
    const BarState* state = BarStateOf(m_hWnd);
    return state != nullptr ? state->barStyle : 0;
}

void CToolBar::SetBarStyle(DWORD style) {
    // Only stores the flags. The tooltip flag is read at the next mouse move and the border flag
    // at the next paint.
    if (BarState* state = BarStateOf(m_hWnd)) state->barStyle = style;
}
