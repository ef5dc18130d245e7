/*
 * Answers COM identity requests for a page and handles its side of OLE drag and drop, both the
 * registration of its window as a target and the drags it starts. MakeObjects creates the target
 * and source on first need and holds one reference to each until ReleaseObjects. Enable pairs a
 * registration with an external lock and a flag; Withdraw and ReleaseObjects undo both only while
 * that flag is set, which keeps them balanced.
 */
#include "VodororDLL/runtime/pages/PageDragDrop.h"

#include "Platform/ole/DragDrop.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageDropObjects.h"

// ---- COM identity -------------------------------------------------------------

HRESULT PageDragDrop::QueryInterface(REFIID iid, void** object) {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::QueryInterface");
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        m_pPage->AddRef();
        *object = static_cast<IUnknown*>(m_pPage);
        return S_OK;
    }
    // The target and source are separate COM objects with their own counts, so a reference taken
    // here does not count for the page. Detach covers the case where such a reference outlasts it.
    if (IsEqualIID(iid, IID_IDropTarget)) {
        MakeObjects();
        m_pDropTarget->AddRef();
        *object = static_cast<IDropTarget*>(m_pDropTarget);
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IDropSource)) {
        MakeObjects();
        m_pDropSource->AddRef();
        *object = static_cast<IDropSource*>(m_pDropSource);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG PageDragDrop::AddRef() {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::AddRef");
    return static_cast<ULONG>(++m_nRefCount);
}

ULONG PageDragDrop::Release() {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::Release");
    return static_cast<ULONG>(--m_nRefCount);
}

// ---- Drag and drop ------------------------------------------------------------

void PageDragDrop::MakeObjects() {
    // A new object starts at count 0, so this AddRef makes it 1, the page's own reference. A
    // QueryInterface caller raises it to 2, and that caller's Release cannot destroy the object.
    if (m_pDropTarget == nullptr) {
        m_pDropTarget = new CPageDropTarget(m_pPage);
        m_pDropTarget->AddRef();
    }
    if (m_pDropSource == nullptr) {
        m_pDropSource = new CPageDropSource(m_pPage);
        m_pDropSource->AddRef();
    }
}

// The window registration is undone first, while the target still exists. Each object is detached
// before it is released, because Release may delete it, or may leave it alive in other hands.
void PageDragDrop::ReleaseObjects() {
    if (m_bDropTargetRegistered) {
        RevokeDragDrop(m_pPage->m_hWnd);
        // The last TRUE lets COM drop its remaining connections to the target with this final
        // lock. Withdraw passes FALSE there because it keeps the target for another registration.
        CoLockObjectExternal(static_cast<IDropTarget*>(m_pDropTarget), FALSE, TRUE);
        m_bDropTargetRegistered = 0;
    }
    if (m_pDropTarget != nullptr) {
        m_pDropTarget->Detach();
        m_pDropTarget->Release();
        m_pDropTarget = nullptr;
    }
    if (m_pDropSource != nullptr) {
        m_pDropSource->Detach();
        m_pDropSource->Release();
        m_pDropSource = nullptr;
    }
}

int PageDragDrop::Enable() {
    Page* mother = m_pPage->GetMotherPage();
    bool registers = mother == nullptr;
    if (!registers && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        // Only bits 8 to 15 count: a window long of 0x0100 gives 1 and registers, 0x00FF gives 0
        // and passes the request to the mother.
        registers = ((static_cast<DWORD>(GetWindowLongA(m_pPage->m_hWnd, 12)) >> 8) & 0xFF) != 0;
    }
    if (!registers) return mother->EnableDragAndDrop();
    if (m_bDropTargetRegistered) return 1;
    MakeObjects();
    // A page without a window (made by a host without one) takes no drops.
    if (SUCCEEDED(RegisterDragDrop(m_pPage->m_hWnd, m_pDropTarget))) {
        // The lock keeps the target connected while the window is registered. Lock and flag are
        // set only on success, so after a failed registration the next Enable tries again although
        // this call returned 1.
        CoLockObjectExternal(static_cast<IDropTarget*>(m_pDropTarget), TRUE, FALSE);
        m_bDropTargetRegistered = 1;
    }
    return 1;
}

void PageDragDrop::Withdraw() {
    const bool windowPage = m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr);
    if ((m_pPage->GetMotherPage() != nullptr && !windowPage) || !m_bDropTargetRegistered) return;
    CoLockObjectExternal(static_cast<IDropTarget*>(m_pDropTarget), FALSE, FALSE);
    RevokeDragDrop(m_pPage->m_hWnd);
    m_bDropTargetRegistered = 0;
}

DWORD PageDragDrop::DoDragDrop(PageDragDrop& top, IDataObject* data, DWORD okEffects, DWORD* effect) {
    top.m_bInDrag = 1;
    // Without the left button no drag starts: cancelled, nothing done.
    DWORD result = static_cast<DWORD>(DRAGDROP_S_CANCEL);
    if (effect != nullptr) *effect = DROPEFFECT_NONE;
    // A negative value means the key is down, as GetKeyState reports that in the high bit.
    if (GetKeyState(VK_LBUTTON) < 0) {
        MakeObjects();
        result = static_cast<DWORD>(::DoDragDrop(data, m_pDropSource, okEffects, effect));
    }
    // The press that started the drag ends.
    SendMessageA(m_pPage->m_hWnd, WM_LBUTTONUP, 0, 0);
    // SendMessageA returns only after the window has handled the button-up, so that handling still
    // sees the drag as running.
    top.m_bInDrag = 0;
    return result;
}
