#include "Platform/ui/Button.h"

#include <string>

#include "Platform/gdi/PixelCopy.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/ControlPaint.h"
#include "Platform/ui/ControlWindowData.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/Icon.h"

namespace {

using platform::ui::FillSolid;
using platform::ui::FrameSolid;
using platform::ui::StyleOf;

// Window data slots of the button beside the font and held state
// (Controls.cpp): the pushed look and the image.
constexpr int kPushedSlot = 8;
constexpr int kButtonImageSlot = 12;

// Draws the bitmap with its top-left corner at (x, y).
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, bitmap);
    if (previous != nullptr) {
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
    }
    DeleteDC(source);
}

// Blends the icon's picture over the DC's pixels, centred in the rectangle.
void DrawIconCentred(HDC dc, HICON icon, const RECT& rect) {
    const platform::ui::WindowIcon image = platform::ui::IconImage(icon);
    platform::gdi::Raster raster;
    if (image.Empty() || !platform::gdi::SelectedDibRaster(dc, raster) || raster.bits < 24) return;
    const int left = rect.left + (rect.right - rect.left - image.width) / 2;
    const int top = rect.top + (rect.bottom - rect.top - image.height) / 2;
    for (int y = 0; y < image.height; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= raster.height) continue;
        for (int x = 0; x < image.width; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= raster.width) continue;
            const BYTE* from = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
            BYTE* to = raster.top + raster.stride * ty + tx * (raster.bits / 8);
            const unsigned alpha = from[3];
            for (int c = 0; c < 3; ++c) {
                // rgba holds red first; the pixel blue first.
                const unsigned ink = from[2 - c];
                to[c] = static_cast<BYTE>((ink * alpha + to[c] * (255 - alpha) + 127) / 255);
            }
        }
    }
}

void PaintGroupBox(HWND box) {
    platform::ui::PaintControlBuffered(box, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, GetSysColor(COLOR_3DFACE));
        TEXTMETRICA metrics{};
        HGDIOBJ previous = nullptr;
        if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)))
            previous = SelectObject(dc, font);
        GetTextMetricsA(dc, &metrics);
        if (previous != nullptr) SelectObject(dc, previous);
        const int middle = metrics.tmHeight / 2;
        FrameSolid(dc, RECT{client.left, client.top + middle, client.right, client.bottom},
                   GetSysColor(COLOR_BTNSHADOW));
        char text[256] = "";
        GetWindowTextA(box, text, sizeof text);
        if (text[0] == '\0') return;
        RECT label{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
        RECT measured = label;
        previous = nullptr;
        if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)))
            previous = SelectObject(dc, font);
        DrawTextA(dc, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        if (previous != nullptr) SelectObject(dc, previous);
        FillSolid(dc, RECT{label.left - 2, label.top, std::min(measured.right + 2, label.right), label.bottom},
                  GetSysColor(COLOR_3DFACE));
        platform::ui::DrawControlText(box, dc, label, DT_SINGLELINE | DT_LEFT,
                                      GetSysColor(IsWindowEnabled(box) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    });
}

void PaintImageButton(HWND button, bool down) {
    const DWORD style = StyleOf(button);
    const auto image = reinterpret_cast<HANDLE>(GetWindowLongPtrA(button, kButtonImageSlot));
    const bool focused = GetFocus() == button;
    platform::ui::PaintControlBuffered(button, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, down ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_3DFACE));
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOWTEXT));
        if (focused)
            FrameSolid(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
                       GetSysColor(COLOR_WINDOWTEXT));
        RECT inner = client;
        if (down) inner = RECT{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
        if ((style & BS_ICON) != 0) {
            DrawIconCentred(dc, static_cast<HICON>(image), inner);
            return;
        }
        BITMAP info{};
        if (image == nullptr || GetObjectA(image, sizeof info, &info) == 0) return;
        DrawBitmapAt(dc, static_cast<HBITMAP>(image), inner.left + (inner.right - inner.left - info.bmWidth) / 2,
                     inner.top + (inner.bottom - inner.top - info.bmHeight) / 2);
    });
}

void PaintOwnerDrawn(HWND button, bool down) {
    HWND parent = GetParent(button);
    const bool enabled = IsWindowEnabled(button) != FALSE;
    const bool focused = GetFocus() == button;
    platform::ui::PaintControlBuffered(button, [&](HDC dc, const RECT& client) {
        FillSolid(dc, client, GetSysColor(COLOR_3DFACE));
        if (parent == nullptr) return;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(button));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (down ? ODS_SELECTED : 0u) | (enabled ? 0u : ODS_DISABLED) | (focused ? ODS_FOCUS : 0u);
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = client;
        SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    });
}

}  // namespace

namespace platform::ui {

bool ButtonPushedLook(HWND button) { return GetWindowLongPtrA(button, kPushedSlot) != 0; }

bool ButtonKindMessage(HWND button, UINT message, WPARAM wParam, LPARAM lParam, bool held, LRESULT& result) {
    const DWORD style = StyleOf(button);
    const DWORD type = style & BS_TYPEMASK;
    switch (message) {
        case BM_SETSTATE:
            if (SetWindowLongPtrA(button, kPushedSlot, wParam != 0 ? 1 : 0) != (wParam != 0 ? 1 : 0)) {
                InvalidateRect(button, nullptr, TRUE);
            }
            result = 0;
            return true;
        case BM_GETSTATE: result = (held || ButtonPushedLook(button)) ? BST_PUSHED : 0; return true;
        case BM_SETIMAGE:
            result = SetWindowLongPtrA(button, kButtonImageSlot, lParam);
            InvalidateRect(button, nullptr, TRUE);
            return true;
        case BM_GETIMAGE: result = GetWindowLongPtrA(button, kButtonImageSlot); return true;
        default: break;
    }
    if (type == BS_GROUPBOX) {
        switch (message) {
            case WM_GETDLGCODE: result = DLGC_STATIC; return true;
            case WM_PAINT: PaintGroupBox(button); result = 0; return true;
            case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_MOUSEMOVE: case WM_KEYDOWN:
            case WM_KEYUP: case BM_CLICK: result = 0; return true;  // a frame, not a button
            default: return false;
        }
    }
    if (message != WM_PAINT) return false;
    (void)lParam;
    const bool down = held || ButtonPushedLook(button);
    if (type == BS_OWNERDRAW) {
        PaintOwnerDrawn(button, down);
    } else if ((style & (BS_BITMAP | BS_ICON)) != 0) {
        PaintImageButton(button, down);
    } else {
        return false;
    }
    result = 0;
    return true;
}

}  // namespace platform::ui

// ---- CButton and CBitmapButton ------------------------------------------------

void CButton::SetState(BOOL pushed) { ::SendMessageA(m_hWnd, BM_SETSTATE, pushed ? 1 : 0, 0); }

UINT CButton::GetState() const { return static_cast<UINT>(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        ::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result != nullptr) *result = TRUE;
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down) {
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    if (up == nullptr || !m_bitmap.LoadBitmap(up)) return FALSE;
    if (down != nullptr) m_bitmapSel.LoadBitmap(down);
    return TRUE;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
    if (parent == nullptr || (m_hWnd == nullptr && !SubclassDlgItem(id, parent))) return FALSE;
    char caption[64] = "";
    GetWindowText(caption, sizeof caption);
    const std::string name = caption;
    return LoadBitmaps((name + "U").c_str(), (name + "D").c_str());
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    HBITMAP shown = m_bitmap;
    if ((item->itemState & ODS_SELECTED) != 0 && m_bitmapSel.m_hObject != nullptr) shown = m_bitmapSel;
    DrawBitmapAt(item->hDC, shown, item->rcItem.left, item->rcItem.top);
}
