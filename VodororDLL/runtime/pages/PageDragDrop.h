#pragma once
// A page's COM face and its part in OLE drag and drop (Page::m_dragDrop):
// the page's reference count and its answers for IUnknown, IDropTarget and
// IDropSource, the registration of the page window for drops (a top page,
// or a window page with its drop flag; other pages use their mother's), and
// the drags the page starts.  The drop target and source (PageDropObjects.h)
// are made on first use; the service holds one reference to each and
// detaches them when the page ends.  Page thread only.
#include "Platform/com/Unknown.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageDragDropState.h"

class Page;
struct IDataObject;

class PageDragDrop : public PageDragDropState {
public:
    explicit PageDragDrop(Page* page) : m_pPage(page) {}
    PageDragDrop(const PageDragDrop&) = delete;
    PageDragDrop& operator=(const PageDragDrop&) = delete;

    // The page's identity: the page's IUnknown, its drop target or its drop
    // source, with one more reference; E_NOINTERFACE for any other.
    HRESULT QueryInterface(REFIID iid, void** object);
    // Count the page's references; they never delete the page.
    ULONG AddRef();
    ULONG Release();

    // A top page, and a window page whose drop flag (byte 1 of window long
    // 12) is set, register the page window for drops once; any other page
    // asks its mother.  Returns 1.
    int Enable();
    // The page is left: a top or window page takes its window's drop
    // registration back (it registers again when it comes back).
    void Withdraw();
    // Runs an OLE drag with the page's drop source while the left button is
    // down; `top` is the top page's service, which counts the drag as
    // running meanwhile.  Without the left button no drag starts:
    // DRAGDROP_S_CANCEL and no effect.  The press that started the drag ends
    // (WM_LBUTTONUP to the page window) either way.
    DWORD DoDragDrop(PageDragDrop& top, IDataObject* data, DWORD okEffects, DWORD* effect);
    // As the page ends: the window's registration is revoked and the drop
    // target and source are detached and let go.
    void ReleaseObjects();

private:
    // Makes the drop target and source if the page has none yet.
    void MakeObjects();

    Page* m_pPage;
};
