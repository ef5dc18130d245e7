// The page's drop target and drop source.
#include "VodororDLL/runtime/pages/PageDropObjects.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"

// ---- CPageDropTarget ----------------------------------------------------------

CPageDropTarget::CPageDropTarget(Page* page) : m_pPage(page) { QVDebugMonitor("PageDropTarget", "ctor"); }

HRESULT STDMETHODCALLTYPE CPageDropTarget::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // These two identities are all the target answers for; the page's own interfaces cannot be
    // reached from it.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropTarget)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDropTarget*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPageDropTarget::AddRef() { return ++m_nCount; }

// The new count is held in a local because the member is gone once the object has deleted itself.
ULONG STDMETHODCALLTYPE CPageDropTarget::Release() {
    const ULONG left = --m_nCount;
    if (left == 0) delete this;
    return left;
}

// On entry *effect holds the effects the source allows; on return it holds the single one chosen,
// or none with false. With copy and link allowed (1 | 4 = 5), embeddable data and no keys, move
// (2) is not in 5, so copy is chosen. With Shift the answer is none, since an explicit wish has no
// fallback.
bool CPageDropTarget::QueryDrop(DWORD keyState, DWORD* effect) {
    m_dwKeyState = keyState;
    const DWORD allowed = *effect;
    if (!m_bCanEmbed && !m_bCanLink) {
        *effect = DROPEFFECT_NONE;
        return false;
    }
    DWORD wanted = DROPEFFECT_NONE;
    const bool control = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    // Both keys together must be tested first, or the control branch would take them as a copy.
    if (control && shift) {
        wanted = DROPEFFECT_LINK;
    } else if (control) {
        wanted = DROPEFFECT_COPY;
    } else if (shift) {
        wanted = DROPEFFECT_MOVE;
    }
    if (wanted == DROPEFFECT_NONE) {
        // The list order is the preference when no key asks for anything: move, then copy, then
        // link.
        for (DWORD candidate : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK}) {
            const bool possible = candidate == DROPEFFECT_LINK ? m_bCanLink : m_bCanEmbed;
            if ((allowed & candidate) != 0 && possible) {
                *effect = candidate;
                return true;
            }
        }
    } else if ((allowed & wanted) != 0 && (wanted == DROPEFFECT_LINK ? m_bCanLink : m_bCanEmbed)) {
        *effect = wanted;
        return true;
    }
    *effect = DROPEFFECT_NONE;
    return false;
}

void CPageDropTarget::StepPage() {
    if (m_pPage == nullptr) return;
    m_pPage->SetMaxWait(0);
    m_pPage->DuringRunLoop(0xFFFFFFFFu);
    // The page is tested again because the turn just run may have ended it and called Detach.
    if (m_pPage != nullptr && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        m_pPage->GetTopPage()->DuringRunLoop(0xFFFFFFFFu);
    }
}

HRESULT STDMETHODCALLTYPE CPageDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    m_pTrackedButton = nullptr;
    m_dwKeyState = keyState;
    // Only S_OK counts: other success codes, such as the one for data that gives just a static
    // picture, leave embedding off.
    m_bCanEmbed = data != nullptr && OleQueryCreateFromData(data) == S_OK;
    // With linking off for the whole drag, Control+Shift gets no effect from QueryDrop.
    m_bCanLink = false;
    DWORD ignored = DROPEFFECT_NONE;
    QueryDrop(keyState, effect != nullptr ? effect : &ignored);
    // DragOver is not handed the data, so the pointer is kept for the button functions. No
    // reference is added.
    m_pData = data;
    if (m_pPage == nullptr) return S_OK;
    // The page's hook runs after QueryDrop and so receives the effect already chosen.
    m_pPage->DragEnter(data, keyState, point, effect != nullptr ? effect : &ignored);
    StepPage();
    return S_OK;
}

// The effect starts as none and only the button under the mouse can raise it, so nothing can be
// dropped beside a button.
HRESULT STDMETHODCALLTYPE CPageDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    m_dwKeyState = keyState;
    DWORD ignored = DROPEFFECT_NONE;
    if (effect == nullptr) effect = &ignored;
    *effect = DROPEFFECT_NONE;
    if (m_pPage == nullptr) return S_OK;
    OnButton* current = m_pPage->GetButtonUnderMouse();
    // Moving from button A to B runs A's leave function before B's check function. Staying on B
    // repeats only the check.
    if (m_pTrackedButton != nullptr && m_pTrackedButton != current) m_pTrackedButton->ExecLeaveDragDropFunc();
    if (current != nullptr) {
        current->ExecCheckDragDropFunc(m_pData, keyState, point, effect);
        m_pTrackedButton = current;
    } else {
        m_pTrackedButton = nullptr;
    }
    StepPage();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPageDropTarget::DragLeave() {
    if (m_pPage != nullptr) {
        m_pPage->DragLeave();
        m_pPage->SetMaxWait(0);
        // Unlike StepPage, this turn depends on IsInDrag and does not include the top page.
        if (m_pPage->IsInDrag()) m_pPage->DuringRunLoop(0xFFFFFFFFu);
    }
    if (m_pTrackedButton != nullptr) {
        // The member is cleared before the call, so a nested drag callback finds no tracked button
        // and cannot run the leave function twice.
        OnButton* tracked = m_pTrackedButton;
        m_pTrackedButton = nullptr;
        tracked->ExecLeaveDragDropFunc();
    }
    m_bFeedbackDrawn = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPageDropTarget::Drop(IDataObject*, DWORD keyState, POINTL point, DWORD* effect) {
    DWORD ignored = DROPEFFECT_NONE;
    if (effect == nullptr) effect = &ignored;
    *effect = DROPEFFECT_NONE;
    if (m_pPage == nullptr) return S_OK;
    OnButton* button = m_pPage->GetButtonUnderMouse();
    if (button != nullptr) {
        // Leaves the mouse buttons that were just released. If the last state was left and right
        // (1 | 2 = 3) and right is still down at the drop (2), 3 ^ 2 = 1 names the left button.
        // Control and Shift keep their values from the last drag call.
        m_dwKeyState ^= keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
        button->ExecDoDragDropFunc(m_pData, m_dwKeyState, point, effect);
    }
    return S_OK;
}

// ---- CPageDropSource ----------------------------------------------------------

CPageDropSource::CPageDropSource(Page* page) : m_pPage(page) { QVDebugMonitor("PageDropSource", "ctor"); }

HRESULT STDMETHODCALLTYPE CPageDropSource::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropSource)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDropSource*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPageDropSource::AddRef() { return ++m_nCount; }

ULONG STDMETHODCALLTYPE CPageDropSource::Release() {
    const ULONG left = --m_nCount;
    if (left == 0) delete this;
    return left;
}

// Escape is tested first, so it cancels even if the left button went up at the same moment. Other
// mouse buttons have no say, matching DoDragDrop, which starts only with the left one down.
HRESULT STDMETHODCALLTYPE CPageDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

// Leaves the pointer during a drag to OLE's standard cursors for each effect.
HRESULT STDMETHODCALLTYPE CPageDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }
