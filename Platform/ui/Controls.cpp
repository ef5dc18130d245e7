/*
 * Implements push buttons and static texts as window procedures, along with the colours, text
 * drawing and buffered painting that they use. Each procedure offers a message first to
 * CommonMessage, then to the handler for special kinds, and handles itself what both leave. A
 * button's press is a set of flags in its window data: input changes them through SetState, which
 * asks for a repaint, and WM_PAINT draws from them. ClickButton tells the parent, after the flags
 * are cleared when mouse or Space caused the click.
 */
#include "Platform/ui/Controls.h"

#include <functional>
#include <string>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/Button.h"
#include "Platform/ui/ControlPaint.h"
#include "Platform/ui/ControlWindowData.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/PictureControl.h"

namespace {

using platform::ui::FillSolid;
using platform::ui::FrameSolid;
using platform::ui::kControlFontSlot;

// Window data of the controls: the font (kControlFontSlot), and the button's
// state flags.
constexpr int kPressStateSlot = 4;
constexpr int kControlExtra = 16;  // 8 and 12: the button kinds' (Button.cpp)

constexpr LONG_PTR kPressed = 1;   // the mouse button or Space went down on it
constexpr LONG_PTR kInside = 2;    // the mouse is over it while pressed
constexpr LONG_PTR kKeyboard = 4;  // pressed by Space

std::string TextOf(HWND window) {
    char buffer[1024] = "";
    // At most 1023 chars fit beside the terminating zero, so a longer text is cut. The buffer
    // starts empty, which is also the result if nothing is written.
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

namespace platform::ui {

void PaintControlBuffered(HWND window, const std::function<void(HDC, const RECT&)>& draw) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    // An empty client area skips the drawing, but BeginPaint and EndPaint still run as a pair:
    // they mark the window as painted, without which WM_PAINT would keep coming.
    if (dc != nullptr && client.right > 0 && client.bottom > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = client.right;
        // A negative height makes the bitmap top-down, with its first row at the top of the
        // control.
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        draw(memory, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        // The bitmap must be out of the context before it is deleted, since GDI does not delete
        // one that is still selected.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

}  // namespace platform::ui

namespace {

using platform::ui::PaintControlBuffered;

// What both controls answer alike; false when the message is not one of them.
bool CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SETFONT:
            SetWindowLongPtrA(window, kControlFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
            result = 0;
            return true;
        case WM_GETFONT: result = GetWindowLongPtrA(window, kControlFontSlot); return true;
        case WM_SETTEXT:
            SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
            InvalidateRect(window, nullptr, TRUE);
            result = TRUE;
            return true;
        case WM_ENABLE:
            InvalidateRect(window, nullptr, TRUE);
            result = 0;
            return true;
        case WM_ERASEBKGND: result = 1; return true;  // the paint covers everything
        default: return false;
    }
}

void ClickButton(HWND button) {
    HWND parent = GetParent(button);
    // A button without a parent has no one to tell, so the click is dropped.
    if (parent == nullptr) return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void SetState(HWND button, LONG_PTR state) {
    // SetWindowLongPtrA returns the former value, so a repaint is asked for only on a change.
    // Mouse moves that stay inside a pressed button therefore cause none.
    if (SetWindowLongPtrA(button, kPressStateSlot, state) != state) InvalidateRect(button, nullptr, TRUE);
}

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CommonMessage(window, message, wParam, lParam, result)) return result;
    // A copy from before the message is handled. Calls below can send further messages that change
    // the slot, as ReleaseCapture does through WM_CAPTURECHANGED, and the cases go on deciding by
    // this copy.
    const LONG_PTR state = GetWindowLongPtrA(window, kPressStateSlot);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // Held means pressed with the pointer still inside. The special kinds come before the switch,
    // so a message they answer does not reach the push button's handling.
    if (platform::ui::ButtonKindMessage(window, message, wParam, lParam,
                                        (state & kPressed) != 0 && (state & kInside) != 0, result)) {
        return result;
    }
    switch (message) {
        case WM_GETDLGCODE: return DLGC_BUTTON | (isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // With the capture, moves and the release arrive here even when the pointer has left
            // the button; without it a release outside would go unseen and the button would stay
            // pressed.
            SetCapture(window);
            SetFocus(window);
            SetState(window, kPressed | kInside);
            return 0;
        case WM_MOUSEMOVE:
            if ((state & kPressed) != 0 && (state & kKeyboard) == 0) {
                RECT client{};
                GetClientRect(window, &client);
                const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
                // Coordinates are signed and may be negative under capture. In a client area 75
                // wide, x = 74 is inside and x = 75 is outside.
                const bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
                // Leaving drops only kInside, so the button looks released but is drawn down again
                // if the pointer returns before the release.
                SetState(window, kPressed | (inside ? kInside : 0));
            }
            return 0;
        case WM_LBUTTONUP: {
            if ((state & kPressed) == 0 || (state & kKeyboard) != 0) return 0;
            if (GetCapture() == window) ReleaseCapture();
            RECT client{};
            GetClientRect(window, &client);
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // The flags are cleared before the parent is told, because its handler runs within
            // ClickButton and may take long, open a dialog or destroy the button. A release
            // outside ends the press without a click.
            SetState(window, 0);
            if (x >= 0 && y >= 0 && x < client.right && y < client.bottom) ClickButton(window);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels a mouse press without a click. A press
            // by Space does not use the capture and goes on.
            if ((state & kKeyboard) == 0) SetState(window, 0);
            return 0;
        case WM_KEYDOWN:
            // Holding Space repeats WM_KEYDOWN; the test for kPressed ignores the repeats and also
            // a Space during a mouse press.
            if (wParam == VK_SPACE && (state & kPressed) == 0) SetState(window, kPressed | kInside | kKeyboard);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && (state & kKeyboard) != 0) {
                SetState(window, 0);
                ClickButton(window);
            }
            return 0;
        case WM_KILLFOCUS:
            // The release of Space would go to the window that now has the focus, so the press
            // ends here without a click.
            if ((state & kKeyboard) != 0) SetState(window, 0);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS: InvalidateRect(window, nullptr, TRUE); return 0;
        case BM_CLICK: ClickButton(window); return 0;
        case BM_SETSTYLE:
            SetWindowLongPtrA(
                window, GWL_STYLE,
                static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK)));
            if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_PAINT: {
            const bool down =
                ((state & kPressed) != 0 && (state & kInside) != 0) || platform::ui::ButtonPushedLook(window);
            const bool enabled = IsWindowEnabled(window) != FALSE;
            const bool focused = GetFocus() == window;
            PaintControlBuffered(window, [&](HDC dc, const RECT& client) {
                FillSolid(dc, client, down ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_3DFACE));
                FrameSolid(dc, client, GetSysColor(COLOR_WINDOWTEXT));
                // The default button and the focused one get a second frame inside the first, so
                // their border is two pixels wide.
                if (isDefault || focused) {
                    FrameSolid(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
                               GetSysColor(COLOR_WINDOWTEXT));
                }
                RECT text = client;
                // The text moves one pixel right and down while the button is down, keeping its
                // size and so its centring.
                if (down) text = RECT{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
                platform::ui::DrawControlText(window, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                                              GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            });
            return 0;
        }
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CommonMessage(window, message, wParam, lParam, result)) return result;
    // A picture control answers only the messages it handles; the rest go on to the switch below
    // like those of a text.
    if ((static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)) & SS_TYPEMASK) == SS_BITMAP &&
        platform::ui::PictureControlMessage(window, message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_PAINT: {
            const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
            UINT format = DT_WORDBREAK;
            // The types are numbers under a mask, not separate bits, so they are compared whole: a
            // type of 3 is neither centred nor right-aligned. SS_LEFT is 0 and needs no flag.
            if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
            if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
            if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
            const bool enabled = IsWindowEnabled(window) != FALSE;
            const bool bordered = (style & (WS_BORDER | SS_SUNKEN)) != 0;
            PaintControlBuffered(window, [&](HDC dc, const RECT& client) {
                FillSolid(dc, client, GetSysColor(COLOR_3DFACE));
                RECT text = client;
                if (bordered) {
                    FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
                    // Two pixels in from each edge: one for the frame and one of space.
                    text = RECT{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
                }
                platform::ui::DrawControlText(window, dc, text, format,
                                              GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            });
            return 0;
        }
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// A fixed palette, so controls look the same whatever the system's colour settings. An index not
// listed gives black.
DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_3DFACE: return RGB(240, 240, 240);
        case COLOR_BTNSHADOW: return RGB(160, 160, 160);
        case COLOR_GRAYTEXT: return RGB(109, 109, 109);
        case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
        case COLOR_BTNTEXT:
        case COLOR_WINDOWTEXT:
        default: return RGB(0, 0, 0);
    }
}

namespace platform::ui {

void RegisterStandardControls() {
    static const bool registered = [] {
        WNDCLASSA button{};
        button.style = CS_DBLCLKS;
        button.lpfnWndProc = ButtonProcedure;
        button.cbWndExtra = kControlExtra;
        button.lpszClassName = WC_BUTTONA;
        WNDCLASSA label{};
        label.lpfnWndProc = StaticProcedure;
        label.cbWndExtra = kControlExtra;
        label.lpszClassName = WC_STATICA;
        return RegisterClassA(&button) != 0 && RegisterClassA(&label) != 0;
    }();
    (void)registered;
}

void DrawControlText(HWND control, HDC dc, RECT rect, UINT format, COLORREF colour) {
    const std::string text = TextOf(control);
    if (text.empty()) return;
    HGDIOBJ previous = nullptr;
    // Asks through WM_GETFONT instead of reading the slot, so it serves any control that answers
    // that message. Without a font the context's current one is used.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)))
        previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    if (previous != nullptr) SelectObject(dc, previous);
}

}  // namespace platform::ui
