#pragma once
// The toolbar: a row of image buttons loaded from a toolbar resource
// (RT_TOOLBAR: the words version 1, image width, image height, item count,
// then one command id per item, 0 for a separator) and the bitmap resource
// of the same name (the images side by side, one per button).
//
// A button is 7 pixels wider and higher than its image; a separator is 8
// pixels wide; the row starts 2 pixels in and the toolbar is 4 pixels
// higher than a button, one more with CBRS_BORDER_BOTTOM (a grey line along
// its bottom).  A click (press and release over an enabled button) sends
// WM_COMMAND (the command id, 0) to the parent; checked buttons show
// pushed, disabled ones greyed.  With CBRS_TOOLTIPS the mouse resting on a
// button asks the parent for its tooltip with WM_NOTIFY TTN_NEEDTEXTA (the
// command id as idFrom) and shows the text the parent put into lpszText or
// szText beside the pointer, in a box that is a child of the parent; a
// parent that answers 0 shows none.  TB_HITTEST answers the item index
// under a client point (separators count), negative for a separator or no
// item.
//
// CToolBar is the MFC object that makes and loads one (its control's calls
// are CToolBarCtrl's).  Controls live on the thread that made them, as
// every window.
#include <string>

#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/Window.h"

#define RT_TOOLBAR MAKEINTRESOURCE(241)

#define CBRS_BORDER_BOTTOM 0x00000800u
#define CBRS_TOOLTIPS 0x00000010u
#define CBRS_FLYBY 0x00000020u
#define CBRS_ALIGN_TOP 0x00001000u
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)

#define TB_ENABLEBUTTON 0x0401
#define TB_CHECKBUTTON 0x0402
#define TB_ISBUTTONENABLED 0x0409
#define TB_ISBUTTONCHECKED 0x040A
#define TB_BUTTONCOUNT 0x0418
#define TB_HITTEST 0x0445
// Test and tool use: the tooltip text shown now (wParam: buffer size,
// lParam: buffer); its length, 0 when none is shown.
#define TB_GETSHOWNTOOLTIP 0x04F0

#define WM_NOTIFY 0x004E
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
#define TTN_NEEDTEXTA (0u - 520u)
#define TTN_NEEDTEXT TTN_NEEDTEXTA
struct TOOLTIPTEXTA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef TOOLTIPTEXTA NMTTDISPINFOA;

namespace platform::ui {
// Registers the class (once per process).
void RegisterToolBarClass();
// The pixels of a toolbar of that resource's image height.
int ToolBarHeight(int imageHeight, bool bottomBorder);
}  // namespace platform::ui

class CToolBarCtrl : public CWnd {
public:
    BOOL EnableButton(int id, BOOL enable = TRUE);
    BOOL CheckButton(int id, BOOL check = TRUE);
    BOOL IsButtonEnabled(int id) const;
    BOOL IsButtonChecked(int id) const;
    int GetButtonCount() const;
    // The item index under the client point; negative for a separator or
    // no item.
    int HitTest(LPPOINT point) const;
};

class CToolBar : public CToolBarCtrl {
public:
    // Makes the (empty) toolbar as a child of the parent along its top with
    // the client width; style: WS_CHILD, WS_VISIBLE and CBRS_ flags.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
    // Loads the buttons and images of the resource from
    // AfxGetResourceHandle(); FALSE when either is missing or malformed.
    BOOL LoadToolBar(UINT id);
    CToolBarCtrl& GetToolBarCtrl() { return *this; }
    DWORD GetBarStyle() const;
    void SetBarStyle(DWORD style);
};
