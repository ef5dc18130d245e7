/*
 * Implements a one-line text field as a window class that keeps its content in the window's own
 * text and reads it afresh for each edit and each paint. EditProcedure turns messages into
 * changes; new text is stored first and then announced through NotifyEditChanged, which also asks
 * for a repaint. PaintEdit works from the current text, style, focus and enabled state, so a
 * handler that alters one of these only has to invalidate the window. RegisterEditClass has to run
 * before such a window can be created.
 */
#include "Platform/ui/Edit.h"

#include <algorithm>
#include <string>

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
using platform::ui::StyleOf;

constexpr int kEditExtra = 8;
constexpr int kEditMargin = 3;
// Longest text the field holds (Windows' default limit of a single-line
// edit is far larger; nothing here needs more).
constexpr size_t kMaxText = 4096;

// The buffer has one byte more than kMaxText for the terminator that GetWindowTextA writes. The
// returned length leaves the terminator out and cuts the string to size; a result of 0 or less
// gives an empty string.
std::string EditTextOf(HWND edit) {
    std::string text(kMaxText + 1, '\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextA(edit, text.data(), static_cast<int>(text.size())))));
    return text;
}

// Call this after the new text is stored: SendMessageA runs the parent's handler before it
// returns, and that handler may read the text or even destroy the field. Both callers therefore
// return straight afterwards.
void NotifyEditChanged(HWND edit) {
    InvalidateRect(edit, nullptr, TRUE);
    if (HWND parent = GetParent(edit))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

void PaintEdit(HWND edit) {
    const std::string text = EditTextOf(edit);
    const DWORD style = StyleOf(edit);
    const bool readOnly = (style & ES_READONLY) != 0;
    const bool enabled = IsWindowEnabled(edit) != FALSE;
    const bool focused = GetFocus() == edit;
    platform::ui::PaintControlBuffered(edit, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, readOnly || !enabled ? GetSysColor(COLOR_3DFACE) : RGB(255, 255, 255));
        if ((style & WS_BORDER) != 0) FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ previous = nullptr;
        if (auto font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(edit, kControlFontSlot)))
            previous = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const int room = client.right - 2 * kEditMargin;
        // A text wider than the field shows its end, where the caret is.
        int left = kEditMargin;
        // With client.right at 106, room is 100; a text 150 wide gets left = 3 + 100 - 150 = -47
        // and so ends at 103, where the right margin begins.
        if ((style & ES_AUTOHSCROLL) != 0 && extent.cx > room) left = kEditMargin + room - extent.cx;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        RECT line{left, client.top, client.right - kEditMargin, client.bottom};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE |
                                                                               DT_NOPREFIX | DT_NOCLIP);
        if (focused && !readOnly) {
            TEXTMETRICA metrics{};
            GetTextMetricsA(dc, &metrics);
            // In the example above the caret would fall on 103, so it is held at 102, the last
            // column that the margin fill below leaves alone.
            const int caret = std::min<int>(left + extent.cx, client.right - kEditMargin - 1);
            const int top = (client.bottom - metrics.tmHeight) / 2;
            FillSolid(dc, RECT{caret, top, caret + 1, top + metrics.tmHeight}, GetSysColor(COLOR_WINDOWTEXT));
        }
        if (previous != nullptr) SelectObject(dc, previous);
        // The margins stay clear of text that ran past them.
        const COLORREF face = readOnly || !enabled ? GetSysColor(COLOR_3DFACE) : RGB(255, 255, 255);
        // Keeps the margin fills off the one-pixel frame, which is already drawn by now.
        const int inner = (style & WS_BORDER) != 0 ? 1 : 0;
        FillSolid(dc, RECT{inner, inner, kEditMargin, client.bottom - inner}, face);
        FillSolid(dc, RECT{client.right - kEditMargin, inner, client.right - inner, client.bottom - inner}, face);
    });
}

LRESULT EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFONT:
            SetWindowLongPtrA(edit, kControlFontSlot, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam) != 0) InvalidateRect(edit, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return GetWindowLongPtrA(edit, kControlFontSlot);
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // A null pointer sets an empty text, and a longer one is cut to kMaxText bytes.
            // ES_READONLY is not looked at here: it stops typing, not the program.
            SetWindowTextA(edit, text != nullptr ? std::string(text).substr(0, kMaxText).c_str() : "");
            NotifyEditChanged(edit);
            return TRUE;
        }
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL;
        // Claims the erasing as done, since PaintEdit fills the whole client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(edit, nullptr, TRUE); return 0;
        case WM_LBUTTONDOWN: SetFocus(edit); return 0;
        case WM_CHAR: {
            if ((StyleOf(edit) & ES_READONLY) != 0) return 0;
            std::string text = EditTextOf(edit);
            // Unsigned, because as a signed char the characters from 0x80 up would be negative and
            // fail the test against 0x20.
            const auto c = static_cast<unsigned char>(wParam);
            if (c == '\b') {
                if (text.empty()) return 0;
                text.pop_back();
            } else if (c >= 0x20 && c != 0x7F && text.size() < kMaxText) {
                text.push_back(static_cast<char>(c));
            } else {
                // Control characters such as Return, and characters typed into a full field,
                // change nothing and send no EN_CHANGE.
                return 0;
            }
            SetWindowTextA(edit, text.c_str());
            NotifyEditChanged(edit);
            return 0;
        }
        case EM_SETREADONLY: {
            const DWORD style = StyleOf(edit);
            // Only the read-only bit changes; the border and scrolling styles that PaintEdit reads
            // stay as they were.
            SetWindowLongPtrA(edit, GWL_STYLE, static_cast<LONG_PTR>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
            InvalidateRect(edit, nullptr, TRUE);
            return TRUE;
        }
        case WM_PAINT: PaintEdit(edit); return 0;
        default: return DefWindowProcA(edit, message, wParam, lParam);
    }
}

}  // namespace

namespace platform::ui {

void RegisterEditClass() {
    static const bool registered = [] {
        WNDCLASSA edit{};
        edit.lpfnWndProc = EditProcedure;
        edit.cbWndExtra = kEditExtra;
        edit.lpszClassName = WC_EDITA;
        return RegisterClassA(&edit) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui
