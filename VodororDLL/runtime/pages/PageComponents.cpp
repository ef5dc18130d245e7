/*
 * Connects a page with COM components: it creates the one its script names, keeps runnables by
 * name and passes calls, keys, timers and run-loop steps to them. Function calls go through Call,
 * which asks one runnable after another until one reports status 0; CallValue then falls back to
 * the functions of the page's class chain. The map stores void pointers, each put in as an
 * IAnimRunnable pointer and holding one reference, so each removal has to release it. Release ends
 * these ties when the page goes.
 */
#include "VodororDLL/runtime/pages/PageComponents.h"

#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// The text results of the components' calls, shared by all pages.
char g_PageComponentsTextResult[1024];

}  // namespace

// ---- The page's component -------------------------------------------------------

void PageComponents::Make() {
    // No script, no component name, an unreadable class id or a failed creation each leave the
    // page simply without a component.
    const DynaPage* script = m_pPage->GetDynaPage();
    if (script == nullptr) return;
    const CString classId = script->GetComponentName();
    if (classId.IsEmpty()) return;
    // Made from the registry of installed components, never from a path.
    const std::optional<GUID> clsid = platform::ParseGuid(std::string_view(classId, classId.GetLength()));
    if (!clsid) return;
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))) ||
        unknown == nullptr) {
        return;
    }
    // A component that links itself keeps the new component object only by
    // a reference of its own.
    IAnimLinkable* linkable = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IAnimLinkable, reinterpret_cast<void**>(&linkable))) &&
        linkable != nullptr) {
        auto* pageObject = new COAnimPage(nullptr, m_pPage, false);
        // The page's own reference holds the object through Link and is given back straight after.
        pageObject->AddRef();
        LONG result = 0;
        linkable->Link(pageObject, &result);
        pageObject->Release();
        linkable->Release();
    }
    IAnimComPage* comPage = nullptr;
    // Both interfaces are optional. A failed query becomes null, so later code needs only a null
    // test.
    if (FAILED(unknown->QueryInterface(IID_IAnimComPage, reinterpret_cast<void**>(&comPage)))) comPage = nullptr;
    IAnimRunnable* runnable = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IAnimRunnable, reinterpret_cast<void**>(&runnable)))) runnable = nullptr;
    // The creation reference goes only after the queries. From here the component lives by the
    // interfaces it offered.
    unknown->Release();
    m_pComPage = comPage;
    // The entry takes over the reference from QueryInterface, so there is no AddRef here, unlike
    // in AddRunnable.
    if (runnable != nullptr) m_Runnables[classId] = runnable;
}

void PageComponents::PageInitialized() {
    if (m_pComPage != nullptr) m_pComPage->PageInitialized();
}

void PageComponents::PageStarted() {
    if (m_pComPage != nullptr) m_pComPage->PageStarted();
}

void PageComponents::Release() {
    // Component objects that the component still holds answer E_UNEXPECTED
    // from now on; they must not reach the page, nor its event manager.
    for (COAnimPage* object : std::exchange(m_ComponentObjects, {})) object->PageGone();
    for (POSITION position = m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_Runnables.GetNextAssoc(position, name, runnable);
        static_cast<IAnimRunnable*>(runnable)->Release();
    }
    // RemoveAll drops only the pointers, so the references had to be released one by one before
    // it.
    m_Runnables.RemoveAll();
    if (m_pComPage != nullptr) m_pComPage->Release();
    m_pComPage = nullptr;
}

// ---- Components and page-class functions --------------------------------------

void PageComponents::Call(const char* function, const char* parameter, void* result, int size, int* status) {
    *status = -1;
    for (POSITION position = m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable == nullptr) continue;
        static_cast<IAnimRunnable*>(runnable)->CallFunction(function, parameter, result, size, status);
        if (*status == 0) return;
    }
}

// Callers should go by the return value: 0 means a runnable answered, and -1 covers both no
// runnables and no answer.
int PageComponents::CallForNumber(const char* function, const char* parameter, LONG* result) {
    *result = -1;
    if (m_Runnables.IsEmpty()) return -1;
    int status = -1;
    Call(function, parameter, result, static_cast<int>(sizeof(LONG)), &status);
    return status == 0 ? 0 : -1;
}

// The text lies in the shared buffer and holds at most 1023 characters; the next call from
// whichever page overwrites it, so callers must copy what they keep. Without runnables *result is
// not set at all.
int PageComponents::CallForText(const char* function, const char* parameter, char** result) {
    if (m_Runnables.IsEmpty()) return -1;
    // Cleared first and ended by force: a component that writes no end, or
    // the whole buffer, still leaves a text that ends within it.
    std::memset(g_PageComponentsTextResult, 0, sizeof g_PageComponentsTextResult);
    *result = g_PageComponentsTextResult;
    int status = -1;
    Call(function, parameter, g_PageComponentsTextResult, static_cast<int>(sizeof g_PageComponentsTextResult),
         &status);
    g_PageComponentsTextResult[sizeof g_PageComponentsTextResult - 1] = '\0';
    return status == 0 ? 0 : -1;
}

int PageComponents::CallWithoutResult(const char* function, const char* parameter) {
    int status = -1;
    Call(function, parameter, nullptr, 0, &status);
    return status == 0 ? 0 : -1;
}

// Runnables are asked first; the page class's own functions serve only when none of them answers
// with status 0.
int PageComponents::CallValue(const char* function, const char* parameter) {
    LONG result = -1;
    if (!m_Runnables.IsEmpty()) {
        int status = -1;
        Call(function, parameter, &result, static_cast<int>(sizeof result), &status);
        if (status == 0) return result;
    }
    const char* wanted = function != nullptr ? function : "";
    // The walk goes from the page's own class to its bases, so a derived entry hides a base entry
    // of the same name. One with a null function ends the search with 0 and does not fall through
    // to the base.
    for (PageListNode* node = m_pPage->GetPageListNode(); node != nullptr; node = node->m_pBase) {
        for (PageValueFuncNode* entry = node->m_pValueFuncs; entry != nullptr; entry = entry->m_pNext) {
            if (entry->m_pszName == nullptr || std::strcmp(entry->m_pszName, wanted) != 0) continue;
            if (entry->m_pFunction == nullptr) return 0;
            return CallPageFunction(m_pPage->PtrUmbastler2(), entry->m_pFunction, parameter);
        }
    }
    QVDebugMonitor("VodororDLL_Error", "Page::CallValueFunc: Function %s not found, call ignored", wanted);
    return 0;
}

void PageComponents::AddRunnable(const char* name, IAnimRunnable* runnable) {
    if (runnable == nullptr) return;
    // The new reference is taken before the earlier one is released. If the same object is
    // registered again under its name, it would otherwise lose its last reference in between.
    runnable->AddRef();
    const char* key = name != nullptr ? name : "";
    void* earlier = nullptr;
    // The earlier runnable of that name gives back the reference the page
    // held; overwriting the entry alone would leak it.
    if (m_Runnables.Lookup(key, earlier) && earlier != nullptr) static_cast<IAnimRunnable*>(earlier)->Release();
    m_Runnables[key] = runnable;
}

void PageComponents::RemoveRunnable(const char* name) {
    const char* key = name != nullptr ? name : "";
    void* runnable = nullptr;
    if (!m_Runnables.Lookup(key, runnable)) return;
    // The entry leaves the map before the release, so code run by the release no longer finds it.
    m_Runnables.RemoveKey(key);
    if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->Release();
}

// Stored without a reference: the object has to be taken out with RemoveObject before it is
// destroyed, or Release would call PageGone on a dead pointer.
void PageComponents::AddObject(COAnimPage* object) { m_ComponentObjects.push_back(object); }

void PageComponents::RemoveObject(COAnimPage* object) { std::erase(m_ComponentObjects, object); }

void PageComponents::RunLoopBefore(DWORD time) {
    // Child pages go before this page's runnables. The copied list keeps the iteration valid if a
    // component adds or removes a child page.
    for (Page* child : std::list<Page*>(m_pPage->GetChildPages())) {
        if (child != nullptr) child->COMDuringRunLoopBefore(time);
    }
    for (POSITION position = m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->DuringRunLoopBefore(time);
    }
}

void PageComponents::RunLoopAfter(DWORD time) {
    // The same order as before the run loop: children first, from a copy.
    for (Page* child : std::list<Page*>(m_pPage->GetChildPages())) {
        if (child != nullptr) child->COMDuringRunLoopAfter(time);
    }
    for (POSITION position = m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->DuringRunLoopAfter(time);
    }
}

void PageComponents::EventKey(UINT key) {
    // Every runnable of this page gets the key, with no stop at the first; child pages are not
    // visited.
    for (POSITION position = m_Runnables.GetStartPosition(); position != nullptr;) {
        CString name;
        void* runnable = nullptr;
        m_Runnables.GetNextAssoc(position, name, runnable);
        if (runnable != nullptr) static_cast<IAnimRunnable*>(runnable)->EventKey(key);
    }
}

void PageComponents::TimerCallback(DWORD data) {
    if (m_Runnables.IsEmpty()) return;
    // The component's datum travels as the parameter pointer, as it was
    // given to the timer (a 32-bit word).
    int status = -1;
    // The result buffer is the local copy of the datum, so what a component writes there is
    // dropped. Call stops at the first runnable that answers with status 0.
    Call("TimerCallback", reinterpret_cast<const char*>(static_cast<uintptr_t>(data)), &data,
         static_cast<int>(sizeof data), &status);
}

// ---- Child pages --------------------------------------------------------------

Page* PageComponents::FindChildPage(const char* name, Page* after) const {
    // The last hit serves as cursor: with children A, B, C and a null name, passing null gives A,
    // passing A gives B, and passing C gives null. A page that is not in the list ends the search
    // at once.
    const std::list<Page*>& children = m_pPage->GetChildPages();
    auto next = children.begin();
    if (after != nullptr) {
        while (next != children.end() && *next != after) ++next;
        if (next == children.end()) return nullptr;
        ++next;
    }
    for (; next != children.end(); ++next) {
        Page* child = *next;
        if (child == nullptr) continue;
        if (name == nullptr) return child;
        // A child without a script or page name can be found only by a null name.
        const DynaPage* script = child->GetDynaPage();
        const char* childName = script != nullptr ? script->GetPageName() : nullptr;
        if (childName != nullptr && std::strcmp(childName, name) == 0) return child;
    }
    return nullptr;
}
