#pragma once
// The dialog manager: modeless dialogs made from templates (Platform/ui/
// DialogTemplate.h), their controls as child windows, and the keyboard
// handling of dialogs in a message pump (IsDialogMessageA).
//
// A dialog is a top-level window of the dialog class "#32770" (its owner
// the parent given); the class procedure calls the dialog procedure first
// and does the default handling when that answers FALSE: it paints the
// dialog's face, answers its font, and turns a close request into an
// IDCANCEL command.  Controls are made in template order with WS_CHILD and
// WS_VISIBLE, get the dialog's font (WM_SETFONT) and keep their template id.
// WM_INITDIALOG comes after the last control (wParam the first control with
// WS_TABSTOP, lParam the init parameter); when the dialog procedure answers
// TRUE that control takes the focus.  A template with WS_VISIBLE shows the
// dialog after that.
#include "Platform/ui/Controls.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"

typedef intptr_t INT_PTR;
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_GETDLGCODE 0x0087
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_INITDIALOG 0x0110
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define WS_TABSTOP 0x00010000u
#define WS_GROUP 0x00020000u

// Dialog window data: the message result, the dialog procedure, the user's.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 4
#define DWLP_USER 8
#define DLGWINDOWEXTRA 12

#define MAKEWPARAM(low, high) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))))

// The dialog of the module's RT_DIALOG resource (null module: the
// program's).  Null when the resource is missing or malformed, a control's
// class is unknown, or a window cannot be made (what was made is destroyed).
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param);
// The same from template bytes of `size` bytes.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, std::size_t size, HWND parent,
                                DLGPROC procedure, LPARAM param);
// The class procedure of dialogs: the dialog procedure, then the defaults.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Handles the message when it is meant for the dialog or one of its
// descendants: Enter sends the default command (DM_GETDEFID: the
// BS_DEFPUSHBUTTON control, else IDOK) and Escape IDCANCEL as WM_COMMAND
// (BN_CLICKED) to the dialog, Tab and Shift+Tab move the focus among the
// enabled, visible WS_TABSTOP controls; any other message of the dialog is
// translated and dispatched.  TRUE when it took the message.
BOOL IsDialogMessageA(HWND dialog, LPMSG message);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// The next (or, with previous, the preceding) enabled, visible WS_TABSTOP
// control after `control`, wrapping around; null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

namespace platform::ui {

// The dialog's base units in pixels (cx: 4 horizontal dialog units, cy: 8
// vertical ones); 0, 0 for a window that is not a dialog.
SIZE DialogUnitsOf(HWND dialog);

// The end mark of a modal dialog (Platform/ui/ModalDialog.h): records the
// result (false for a window that is not a dialog), and answers whether it
// was set, with the result.
bool MarkDialogEnded(HWND dialog, INT_PTR result);
bool IsDialogEnded(HWND dialog, INT_PTR* result);

}  // namespace platform::ui
