#pragma once
// Pictures in dialogs: bitmap resources (RT_BITMAP: a packed DIB, a
// BITMAPINFOHEADER, its colour table and its rows, as a .bmp file holds them
// after the file header), the picture control (a static control with
// SS_BITMAP that shows the bitmap it is given with STM_SETIMAGE at its
// top-left corner, sized to the bitmap as Windows does), and the MFC-style
// objects CBitmap and CStatic.
#include "Platform/gdi/Gdi.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/DialogWnd.h"

#define SS_BITMAP 0x0000000Eu
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0

// A bitmap (a DIB section of the resource's depth and colours) made from the
// module's RT_BITMAP resource (null module: the program's); the caller
// deletes it.  Null when the resource is missing or its bytes do not hold a
// whole uncompressed DIB of 1, 4, 8, 24 or 32 bits.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

namespace platform::ui {
// The picture control's share of the static control's messages; false when
// the message is not one of them.  Called by the static control's procedure
// for SS_BITMAP statics.
bool PictureControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
}  // namespace platform::ui

// A bitmap handle owned by the object: deleted with it or by DeleteObject.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    HBITMAP m_hObject = nullptr;
    operator HBITMAP() const { return m_hObject; }

    // Loads the bitmap resource from AfxGetResourceHandle(); FALSE when it
    // cannot be loaded or the object holds a bitmap already.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCSTR name);
    BOOL DeleteObject();
    // BITMAP of the handle; 0 without one.
    int GetBitmap(BITMAP* bitmap) const;
};

// A static control.
class CStatic : public CWnd {
public:
    // Shows the bitmap (not owned: it must outlive its use); answers the
    // previous one.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};
