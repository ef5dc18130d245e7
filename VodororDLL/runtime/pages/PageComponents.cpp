// A page's components and page-class functions, its COM identity, its part
// in OLE drag and drop, and its child pages by name.
#include <cstring>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageDragDrop.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// The text results of COMFunktionsAufruf, shared by all pages.
char g_TextResult[1024];

}  // namespace

// ---- Components and page-class functions --------------------------------------

void Page::COMCallFunction(const char* function, const char* parameter, void* result, int size, int* status) {
    *status = -1;
    for (POSITION position = m_components.m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_components.m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable == nullptr) continue;
        static_cast<IAnimRunnable*>(runnable)->CallFunction(function, parameter, result, size, status);
        if (*status == 0) return;
    }
}

int Page::COMFunktionsAufruf(const char* function, const char* parameter, LONG* result) {
    *result = -1;
    if (m_components.m_Runnables.IsEmpty()) return -1;
    int status = -1;
    COMCallFunction(function, parameter, result, static_cast<int>(sizeof(LONG)), &status);
    return status == 0 ? 0 : -1;
}

int Page::COMFunktionsAufruf(const char* function, const char* parameter, char** result) {
    if (m_components.m_Runnables.IsEmpty()) return -1;
    // Cleared first and ended by force: a component that writes no end, or
    // the whole buffer, still leaves a text that ends within it.
    std::memset(g_TextResult, 0, sizeof g_TextResult);
    *result = g_TextResult;
    int status = -1;
    COMCallFunction(function, parameter, g_TextResult, static_cast<int>(sizeof g_TextResult), &status);
    g_TextResult[sizeof g_TextResult - 1] = '\0';
    return status == 0 ? 0 : -1;
}

int Page::COMFunktionsAufruf(const char* function, const char* parameter, int) {
    int status = -1;
    COMCallFunction(function, parameter, nullptr, 0, &status);
    return status == 0 ? 0 : -1;
}

int Page::CallValueFunc(const char* function, const char* parameter) {
    LONG result = -1;
    if (!m_components.m_Runnables.IsEmpty()) {
        int status = -1;
        COMCallFunction(function, parameter, &result, static_cast<int>(sizeof result), &status);
        if (status == 0) return result;
    }
    const char* wanted = function != nullptr ? function : "";
    for (PageListNode* node = GetPageListNode(); node != nullptr; node = node->m_pBase) {
        for (PageValueFuncNode* entry = node->m_pValueFuncs; entry != nullptr; entry = entry->m_pNext) {
            if (entry->m_pszName == nullptr || std::strcmp(entry->m_pszName, wanted) != 0) continue;
            if (entry->m_pFunction == nullptr) return 0;
            return CallPageFunction(PtrUmbastler2(), entry->m_pFunction, parameter);
        }
    }
    QVDebugMonitor("VodororDLL_Error", "Page::CallValueFunc: Function %s not found, call ignored", wanted);
    return 0;
}

void Page::COMAddAnimRunnable(const char* name, IAnimRunnable* runnable) {
    if (runnable == nullptr) return;
    runnable->AddRef();
    const char* key = name != nullptr ? name : "";
    void* earlier = nullptr;
    // The earlier runnable of that name gives back the reference the page
    // held; overwriting the entry alone would leak it.
    if (m_components.m_Runnables.Lookup(key, earlier) && earlier != nullptr)
        static_cast<IAnimRunnable*>(earlier)->Release();
    m_components.m_Runnables[key] = runnable;
}

void Page::COMRemoveAnimRunnable(const char* name) {
    const char* key = name != nullptr ? name : "";
    void* runnable = nullptr;
    if (!m_components.m_Runnables.Lookup(key, runnable)) return;
    m_components.m_Runnables.RemoveKey(key);
    if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->Release();
}

void Page::AddComponentObject(COAnimPage* object) { m_components.m_ComponentObjects.push_back(object); }

void Page::RemoveComponentObject(COAnimPage* object) { std::erase(m_components.m_ComponentObjects, object); }

void Page::COMDuringRunLoopBefore(DWORD time) {
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->COMDuringRunLoopBefore(time);
    }
    for (POSITION position = m_components.m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_components.m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->DuringRunLoopBefore(time);
    }
}

void Page::COMDuringRunLoopAfter(DWORD time) {
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->COMDuringRunLoopAfter(time);
    }
    for (POSITION position = m_components.m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_components.m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->DuringRunLoopAfter(time);
    }
}

void Page::COMEventKey(UINT key) {
    for (POSITION position = m_components.m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_components.m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->EventKey(key);
    }
}

void Page::COMTimerCallback(DWORD data) {
    if (m_components.m_Runnables.IsEmpty()) return;
    // The component's datum travels as the parameter pointer, as it was
    // given to the timer (a 32-bit word).
    int status = -1;
    COMCallFunction("TimerCallback", reinterpret_cast<const char*>(static_cast<uintptr_t>(data)), &data,
                    static_cast<int>(sizeof data), &status);
}

// ---- COM identity -------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Page::QueryInterface(REFIID iid, void** object) {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::QueryInterface");
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IDropTarget)) {
        MakeDropObjects();
        m_components.m_pDropTarget->AddRef();
        *object = static_cast<IDropTarget*>(m_components.m_pDropTarget);
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IDropSource)) {
        MakeDropObjects();
        m_components.m_pDropSource->AddRef();
        *object = static_cast<IDropSource*>(m_components.m_pDropSource);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Page::AddRef() {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::AddRef");
    return static_cast<ULONG>(++m_components.m_nRefCount);
}

ULONG STDMETHODCALLTYPE Page::Release() {
    QVDebugMonitor("VodororDLL_Page_IUNK", "In Page::Release");
    return static_cast<ULONG>(--m_components.m_nRefCount);
}

// ---- Drag and drop ------------------------------------------------------------

void Page::MakeDropObjects() {
    if (m_components.m_pDropTarget == nullptr) {
        m_components.m_pDropTarget = new CPageDropTarget(this);
        m_components.m_pDropTarget->AddRef();
    }
    if (m_components.m_pDropSource == nullptr) {
        m_components.m_pDropSource = new CPageDropSource(this);
        m_components.m_pDropSource->AddRef();
    }
}

void Page::ReleaseDragAndDrop() {
    if (m_components.m_bDropTargetRegistered) {
        RevokeDragDrop(m_hWnd);
        CoLockObjectExternal(static_cast<IDropTarget*>(m_components.m_pDropTarget), FALSE, TRUE);
        m_components.m_bDropTargetRegistered = 0;
    }
    if (m_components.m_pDropTarget != nullptr) {
        m_components.m_pDropTarget->Detach();
        m_components.m_pDropTarget->Release();
        m_components.m_pDropTarget = nullptr;
    }
    if (m_components.m_pDropSource != nullptr) {
        m_components.m_pDropSource->Detach();
        m_components.m_pDropSource->Release();
        m_components.m_pDropSource = nullptr;
    }
}

int Page::EnableDragAndDrop() {
    bool registers = m_pMotherPage == nullptr;
    if (!registers && IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        registers = ((static_cast<DWORD>(GetWindowLongA(m_hWnd, 12)) >> 8) & 0xFF) != 0;
    }
    if (!registers) return m_pMotherPage->EnableDragAndDrop();
    if (m_components.m_bDropTargetRegistered) return 1;
    MakeDropObjects();
    // A page without a window (made by a host without one) takes no drops.
    if (SUCCEEDED(RegisterDragDrop(m_hWnd, m_components.m_pDropTarget))) {
        CoLockObjectExternal(static_cast<IDropTarget*>(m_components.m_pDropTarget), TRUE, FALSE);
        m_components.m_bDropTargetRegistered = 1;
    }
    return 1;
}

DWORD Page::DoDragDrop(IDataObject* data, DWORD okEffects, DWORD* effect) {
    Page* top = GetTopPage();
    top->m_components.m_bInDrag = 1;
    // Without the left button no drag starts: cancelled, nothing done.
    DWORD result = static_cast<DWORD>(DRAGDROP_S_CANCEL);
    if (effect != nullptr) *effect = DROPEFFECT_NONE;
    if (GetKeyState(VK_LBUTTON) < 0) {
        MakeDropObjects();
        result = static_cast<DWORD>(::DoDragDrop(data, m_components.m_pDropSource, okEffects, effect));
    }
    // The press that started the drag ends.
    SendMessageA(m_hWnd, WM_LBUTTONUP, 0, 0);
    top->m_components.m_bInDrag = 0;
    return result;
}

DWORD Page::DragEnter(IDataObject*, DWORD, POINTL, DWORD*) { return 1; }

DWORD Page::DragLeave() { return 1; }

int Page::IsInDrag() { return GetTopPage()->m_components.m_bInDrag; }

// ---- Child pages --------------------------------------------------------------

Page* Page::FindChildPage(const char* name, Page* after) {
    auto next = m_ChildPages.begin();
    if (after != nullptr) {
        while (next != m_ChildPages.end() && *next != after) ++next;
        if (next == m_ChildPages.end()) return nullptr;
        ++next;
    }
    for (; next != m_ChildPages.end(); ++next) {
        Page* child = *next;
        if (child == nullptr) continue;
        if (name == nullptr) return child;
        const DynaPage* script = child->GetDynaPage();
        const char* childName = script != nullptr ? script->GetPageName() : nullptr;
        if (childName != nullptr && std::strcmp(childName, name) == 0) return child;
    }
    return nullptr;
}
