#pragma once
// The button control's further kinds and its MFC objects: bitmap and icon
// buttons (BS_BITMAP, BS_ICON: the image of BM_SETIMAGE centred on the
// face), owner-drawn buttons (BS_OWNERDRAW: the parent draws them on
// WM_DRAWITEM), group boxes (BS_GROUPBOX: a frame with its text at the top,
// taking no input), and the pushed look (BM_SETSTATE) that a program sets
// to show a button held down whatever the mouse does.
//
// CButton is the object over a button; CBitmapButton an owner-drawn button
// that draws one of its two bitmaps, the "up" one or, while it is pushed,
// the "down" one.  WM_DRAWITEM reaches the button's object through its
// parent's object (CWnd::WindowProc hands it to OnChildNotify), as MFC
// reflects it.  Buttons live on the thread that made them, as every window.
#include "Platform/ui/Controls.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/PictureControl.h"

#define BS_GROUPBOX 0x00000007u
#define BS_OWNERDRAW 0x0000000Bu
#define BS_ICON 0x00000040u
#define BS_BITMAP 0x00000080u
#define BS_CENTER 0x00000300u

#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_PUSHED 0x0004
#define IMAGE_ICON 1

#define WM_DRAWITEM 0x002B
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;  // a DC over a DIB section of the button's size
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

namespace platform::ui {
// The share of the button procedure for the kinds above; false when the
// message is not theirs.  state: whether the mouse or Space holds it down.
bool ButtonKindMessage(HWND button, UINT message, WPARAM wParam, LPARAM lParam, bool held, LRESULT& result);
// Whether the button shows the pushed look of BM_SETSTATE.
bool ButtonPushedLook(HWND button);
}  // namespace platform::ui

class CButton : public CWnd {
public:
    // The pushed look on or off (BM_SETSTATE); GetState answers BST_PUSHED
    // while it is on or the button is held.
    void SetState(BOOL pushed);
    UINT GetState() const;
    // The image of a bitmap or icon button (not owned); the previous one.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HICON SetIcon(HICON icon);
    // Owner-drawn buttons: draws the button into item->hDC.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CBitmapButton : public CButton {
public:
    // The bitmaps from the resource module (AfxGetResourceHandle()); FALSE
    // when the up bitmap cannot be loaded.  A missing down bitmap draws the
    // up one.
    BOOL LoadBitmaps(LPCSTR up, LPCSTR down = nullptr);
    // Binds the dialog's control of that id and loads the bitmaps named by
    // its text with "U" and "D" appended.
    BOOL AutoLoad(UINT id, CWnd* parent);
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
};
