#pragma once
// CListCtrl: an MFC-style object over a list view control (Platform/ui/
// ListView.h).  Without a window every call does nothing and answers 0
// (-1 where an index is answered).
#include "Platform/mfc/String.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/ListView.h"

class CListCtrl : public CWnd {
public:
    int GetItemCount() const;
    // Inserts an item with the text at the index; answers its index.
    int InsertItem(int index, LPCSTR text);
    int InsertItem(const LVITEMA* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    // The state bits of the mask; index -1 sets them on every item.
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    // The item's text (subItem 0).
    CString GetItemText(int index, int subItem) const;
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    BOOL EnsureVisible(int index, BOOL partialOk);
};
