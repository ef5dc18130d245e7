#pragma once
// The drop-down list control ("ComboBox" with CBS_DROPDOWNLIST): a field
// that shows the selected item and, when clicked, drops a list of the items
// below itself.  The items live in a list box (Platform/ui/ListBox.h), a
// child of the combo box; with CBS_SORT it is a sorted one.  The combo box
// keeps the height of its field (one item line and a margin) and grows to
// the height its creator gave it while the list is dropped; a click on an
// item selects it, closes the list and sends WM_COMMAND (id, CBN_SELCHANGE)
// to the parent; so does Up or Down on the closed field.  CB_SETCURSEL
// sends nothing.
//
// CComboBox is the MFC object over such a control.  Controls live on the
// thread that made them, as every window.
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/Window.h"

#define WC_COMBOBOXA "ComboBox"

#define CBS_DROPDOWNLIST 0x0003u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_SORT 0x0100u

#define CB_ERR (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2

#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETDROPPEDSTATE 0x0157

namespace platform::ui {
// Registers the class (once per process).
void RegisterComboBoxClass();
}  // namespace platform::ui

class CComboBox : public CWnd {
public:
    int GetCount() const;
    // The selected index, CB_ERR when none.
    int GetCurSel() const;
    // index -1: no selection; CB_ERR for an index out of range.
    int SetCurSel(int index);
    // The new item's index (its sorted place with CBS_SORT).
    int AddString(LPCSTR text);
    int DeleteString(int index);
    void ResetContent();
    // The item's text into buffer (room for GetLBTextLen + 1); CB_ERR for a
    // bad index.
    int GetLBText(int index, LPSTR buffer) const;
    int GetLBTextLen(int index) const;

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
};
