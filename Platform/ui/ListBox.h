#pragma once
// The list box control ("ListBox"): one column of text items, each with a
// selection state and an item data value, drawn one item a line with the
// control's font.  With LBS_SORT a new item is placed by its text (letter
// case ignored, Windows-1252); with LBS_MULTIPLESEL each click on an item
// toggles its selection, else a click selects that item alone.  With
// LBS_NOTIFY the parent receives WM_COMMAND (id, LBN_SELCHANGE) after a
// click changed the selection.
//
// Scrolling: the wheel and the Up and Down keys move the top item; when the
// horizontal extent (LB_SETHORIZONTALEXTENT) is wider than the control and
// the control has WS_HSCROLL, a scroll bar runs along its bottom whose two
// halves scroll left and right by a quarter of the view, and the Left and
// Right keys scroll by 8 pixels.
//
// CListBox is the MFC object over such a control.  Controls live on the
// thread that made them, as every window.
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/Window.h"

// The item data of a list box: a pointer-sized number.
typedef ULONG_PTR DWORD_PTR;

#define WC_LISTBOXA "ListBox"

#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_NOINTEGRALHEIGHT 0x0100u

#define LB_ERR (-1)
#define LBN_SELCHANGE 1

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_GETSEL 0x0187
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_GETSELCOUNT 0x0190
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETITEMHEIGHT 0x01A1

namespace platform::ui {

// Registers the class (once per process).
void RegisterListBoxClass();

}  // namespace platform::ui

class CListBox : public CWnd {
public:
    int GetCount() const;
    // The new item's index, LB_ERR on failure.
    int AddString(LPCSTR text);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // Positive when selected, 0 when not, LB_ERR for a bad index.
    int GetSel(int index) const;
    // index -1: every item.
    int SetSel(int index, BOOL select = TRUE);
    int GetText(int index, LPSTR buffer) const;
    int GetTextLen(int index) const;
    void SetHorizontalExtent(int extent);
    int GetHorizontalExtent() const;
    void ResetContent();

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
};
