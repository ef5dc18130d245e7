/*
 * Carries each call on the list object to its list view window as a message and hands back the
 * answer. The items, their states and the selection live in the control, so nothing is kept here
 * between calls. The window test before each call is what makes the answers without a window
 * definite.
 */
#include "Platform/ui/ListCtrl.h"

#include <string>

namespace {

LRESULT Send(const CListCtrl& list, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(list.m_hWnd, message, wParam, lParam);
}

}  // namespace

int CListCtrl::GetItemCount() const { return m_hWnd != nullptr ? ListView_GetItemCount(m_hWnd) : 0; }

int CListCtrl::InsertItem(int index, LPCSTR text) {
    // Zeroing leaves iSubItem at 0, the only value with which the control inserts an item.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEMA* item) { return m_hWnd != nullptr ? ListView_InsertItem(m_hWnd, item) : -1; }

BOOL CListCtrl::DeleteItem(int index) {
    return m_hWnd != nullptr ? static_cast<BOOL>(Send(*this, LVM_DELETEITEM, static_cast<WPARAM>(index), 0)) : FALSE;
}

BOOL CListCtrl::DeleteAllItems() { return m_hWnd != nullptr ? ListView_DeleteAllItems(m_hWnd) : FALSE; }

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    return m_hWnd != nullptr ? ListView_SetItemState(m_hWnd, index, state, mask) : FALSE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return m_hWnd != nullptr ? ListView_GetItemState(m_hWnd, index, mask) : 0;
}

CString CListCtrl::GetItemText(int index, int subItem) const {
    if (m_hWnd == nullptr) return CString();
    // Longer text arrives cut to 4095 bytes, as the ending zero takes one.
    std::string text(4096, '\0');
    ListView_GetItemText(m_hWnd, index, subItem, text.data(), static_cast<int>(text.size()));
    // Building from c_str() stops at that zero and drops the unused rest of the buffer.
    return CString(text.c_str());
}

int CListCtrl::GetNextItem(int start, int flags) const {
    return m_hWnd != nullptr ? ListView_GetNextItem(m_hWnd, start, static_cast<UINT>(flags)) : -1;
}

UINT CListCtrl::GetSelectedCount() const { return m_hWnd != nullptr ? ListView_GetSelectedCount(m_hWnd) : 0; }

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk) {
    return m_hWnd != nullptr ? ListView_EnsureVisible(m_hWnd, index, partialOk) : FALSE;
}
