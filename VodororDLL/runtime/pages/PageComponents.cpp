// Page components, the page's COM identity, drag and drop and scripts: built
// next.  Until then a page has no runnables and takes no drops.
#include "VodororDLL/runtime/pages/Page.h"

HRESULT STDMETHODCALLTYPE Page::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Page::AddRef() { return static_cast<ULONG>(++m_nRefCount); }

ULONG STDMETHODCALLTYPE Page::Release() { return static_cast<ULONG>(--m_nRefCount); }

int Page::CallValueFunc(const char*, const char*) { return 0; }

void Page::COMAddAnimRunnable(const char*, IAnimRunnable*) {}

void Page::COMRemoveAnimRunnable(const char*) {}

void Page::COMDuringRunLoopBefore(DWORD) {}

void Page::COMDuringRunLoopAfter(DWORD) {}

void Page::COMEventKey(UINT) {}

int Page::EnableDragAndDrop() { return 1; }

DWORD Page::DoDragDrop(IDataObject*, DWORD, DWORD* effect) {
    if (effect != nullptr) *effect = 0;
    return 0;
}

DWORD Page::DragEnter(IDataObject*, DWORD, POINTL, DWORD*) { return 1; }

DWORD Page::DragLeave() { return 1; }

int Page::IsInDrag() { return m_bInDrag; }
