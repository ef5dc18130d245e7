/*
 * Turns packed DIBs from the module's resources into DIB sections and shows such bitmaps in static
 * controls. LoadBitmapA checks every size in the resource before copying anything, and CBitmap
 * holds the handle it returns. CStatic only sends STM_SETIMAGE and STM_GETIMAGE;
 * PictureControlMessage answers them by keeping the handle in a window slot of the control, which
 * WM_PAINT reads back. The control never deletes that handle, so a CBitmap whose bitmap is on show
 * has to outlive its display.
 */
#include "Platform/ui/PictureControl.h"

#include <cstring>
#include <vector>

#include "Platform/kernel/Resources.h"

namespace {

constexpr int kImageSlot = 4;  // the static control's second window slot
// Bounds both dimensions so that the size arithmetic cannot overflow: at 32 bits the largest image
// takes 65536 * 16384 = 2^30 bytes, which fits even a 32-bit size_t.
constexpr LONG kLargest = 16384;

}  // namespace

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    HRSRC resource = FindResourceA(instance, name, RT_BITMAP);
    if (resource == nullptr) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    const std::size_t size = SizeofResource(instance, resource);
    if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER header;
    // Copied out because resource bytes need not be aligned for the structure, and because the
    // header is edited below.
    std::memcpy(&header, bytes, sizeof header);
    const WORD bits = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biCompression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || header.biWidth <= 0 ||
        header.biWidth > kLargest || header.biHeight == 0 || header.biHeight > kLargest ||
        header.biHeight < -kLargest) {
        return nullptr;
    }
    // A biClrUsed of 0 means a full table: 2, 16 or 256 colours for 1, 4 or 8 bits. Deeper images
    // have no table here.
    const std::size_t maxColours = bits <= 8 ? std::size_t{1} << bits : 0;
    const std::size_t colours = header.biClrUsed != 0 ? header.biClrUsed : maxColours;
    if (colours > maxColours) return nullptr;
    // DIB rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) /
    // 32 = 8 words, so 32 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(header.biWidth) * bits + 31) / 32) * 4;
    // A negative height marks a top-down image. The sign stays in the header, so the section keeps
    // the resource's row order.
    const std::size_t rows = static_cast<std::size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    const std::size_t pixelsAt = header.biSize + colours * sizeof(RGBQUAD);
    // The first test must come first: it keeps size - pixelsAt from wrapping round.
    if (pixelsAt > size || stride * rows > size - pixelsAt) return nullptr;

    // The header with a full colour table, as CreateDIBSection reads it.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(info.data(), &header, sizeof header);
    std::memcpy(info.data() + sizeof header, bytes + header.biSize, colours * sizeof(RGBQUAD));
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                      &pixels, nullptr, 0);
    if (bitmap == nullptr || pixels == nullptr) return nullptr;
    // The section has the same width, depth and row padding as the resource, so one copy moves all
    // rows.
    std::memcpy(pixels, bytes + pixelsAt, stride * rows);
    return bitmap;
}

namespace platform::ui {

bool PictureControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case STM_SETIMAGE: {
            if (wParam != IMAGE_BITMAP) {
                result = 0;
                return true;
            }
            auto bitmap = reinterpret_cast<HBITMAP>(lParam);
            // The slot's old value is the previous bitmap, which goes back to the sender as the
            // message's answer.
            result = SetWindowLongPtrA(control, kImageSlot, reinterpret_cast<LONG_PTR>(bitmap));
            BITMAP shape{};
            if (bitmap != nullptr && GetObjectA(bitmap, sizeof shape, &shape) != 0) {
                SetWindowPos(control, nullptr, 0, 0, shape.bmWidth, shape.bmHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            InvalidateRect(control, nullptr, TRUE);
            return true;
        }
        case STM_GETIMAGE:
            result = wParam == IMAGE_BITMAP ? GetWindowLongPtrA(control, kImageSlot) : 0;
            return true;
        case WM_PAINT: {
            auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrA(control, kImageSlot));
            PaintControlBuffered(control, [&](HDC dc, const RECT& client) {
                HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
                FillRect(dc, &client, face);
                DeleteObject(face);
                BITMAP shape{};
                // The face is filled before this return, so a control without a bitmap still
                // paints its background.
                if (bitmap == nullptr || GetObjectA(bitmap, sizeof shape, &shape) == 0) return;
                HDC memory = CreateCompatibleDC(dc);
                HGDIOBJ previous = SelectObject(memory, bitmap);
                // A bitmap can be selected into one DC at a time, so the selection may fail; the
                // picture is then left out. On success the old bitmap goes back in before the DC
                // is deleted.
                if (previous != nullptr) {
                    BitBlt(dc, 0, 0, shape.bmWidth, shape.bmHeight, memory, 0, 0, SRCCOPY);
                    SelectObject(memory, previous);
                }
                DeleteDC(memory);
            });
            result = 0;
            return true;
        }
        default: return false;
    }
}

}  // namespace platform::ui

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }

BOOL CBitmap::LoadBitmap(LPCSTR name) {
    if (m_hObject != nullptr) return FALSE;
    m_hObject = ::LoadBitmapA(AfxGetResourceHandle(), name);
    return m_hObject != nullptr ? TRUE : FALSE;
}

BOOL CBitmap::DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    const BOOL deleted = ::DeleteObject(m_hObject);
    // Cleared so that the destructor, which calls this too, does not delete the handle twice.
    m_hObject = nullptr;
    return deleted;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    return m_hObject != nullptr ? GetObjectA(m_hObject, sizeof(BITMAP), bitmap) : 0;
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    if (m_hWnd == nullptr) return nullptr;
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const {
    if (m_hWnd == nullptr) return nullptr;
    return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
}
