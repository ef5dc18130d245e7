#pragma once
// The list view control ("SysListView32") in list style: items of text laid
// out in columns, filled top to bottom, left to right.  Several items may be
// selected unless LVS_SINGLESEL is set; one item may hold the focus.
//
// Mouse: a click selects the item under it alone and gives it the focus
// (Ctrl+click toggles its selection, Shift+click selects the range from the
// last item clicked); a click on no item clears the selection.  Keys: Up
// and Down move the focus and the selection, Ctrl+A selects every item
// (without LVS_SINGLESEL).  Selected items are drawn highlighted while the
// control has the focus, and always with LVS_SHOWSELALWAYS.
//
// When the columns are wider than the control, a horizontal scroll bar runs
// along its bottom (inside the border): its arrows scroll one column, a
// press on its trough a view's worth of columns, and its scroll box can be
// dragged.  The keys and LVM_ENSUREVISIBLE scroll the focused item into
// view.  The control draws no icons and sends no notifications.
//
// The messages, the LVITEMA record and the ListView_ helpers follow the
// common controls; only the item text, state and parameter are kept
// (LVIF_TEXT, LVIF_STATE, LVIF_PARAM; iSubItem must be 0).
#include "Platform/ui/Window.h"

#define WC_LISTVIEWA "SysListView32"

// Styles.
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u

// Item fields and states.
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u

// LVM_GETNEXTITEM flags.
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)

#define LVIR_BOUNDS 0

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef LVITEMA LV_ITEMA;

// LVM_INSERTITEMA (0, &item): inserts at iItem (clamped to the count) and
//   answers the new index, -1 on failure.
// LVM_SETITEMA / LVM_GETITEMA (0, &item): the fields of the mask of item
//   iItem (GET copies at most cchTextMax - 1 bytes of text); FALSE for an
//   index out of range.
// LVM_SETITEMSTATE (index, &item): the state bits of stateMask; index -1
//   sets them on every item.  Setting the focus moves it.
// LVM_GETITEMSTATE (index, mask): the item's state bits of the mask.
// LVM_GETITEMTEXTA (index, &item): copies the text; answers its length.
// LVM_GETNEXTITEM (start, flags): the first item after start (-1: from the
//   first) with all the flags' states, -1 when none.
// LVM_GETITEMRECT (index, &rect): the item's rectangle in client coordinates.
// LVM_ENSUREVISIBLE (index, 0): scrolls the columns until the item shows.

namespace platform::ui {
// Registers the class (once per process).
void RegisterListViewClass();
}  // namespace platform::ui

inline int ListView_InsertItem(HWND list, const LVITEMA* item) {
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline int ListView_GetItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
inline BOOL ListView_DeleteAllItems(HWND list) {
    return static_cast<BOOL>(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
}
inline BOOL ListView_SetItemState(HWND list, int index, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
inline UINT ListView_GetItemState(HWND list, int index, UINT mask) {
    return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}
inline int ListView_GetNextItem(HWND list, int start, UINT flags) {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
inline UINT ListView_GetSelectedCount(HWND list) {
    return static_cast<UINT>(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
}
inline void ListView_GetItemText(HWND list, int index, int subItem, LPSTR text, int size) {
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = text;
    item.cchTextMax = size;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline BOOL ListView_GetItemRect(HWND list, int index, RECT* rect, int code) {
    if (rect != nullptr) rect->left = code;
    return static_cast<BOOL>(
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
inline BOOL ListView_EnsureVisible(HWND list, int index, BOOL partialOk) {
    return static_cast<BOOL>(SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
