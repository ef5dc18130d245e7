/*
 * Answers a page's component calls from one shared set of maps and logs each call before looking
 * it up. CallFunction tells text calls from number calls by the size of the result buffer alone.
 * An unknown function still returns S_OK but leaves the status untouched, so the caller's initial
 * status shows that nobody answered.
 */
#include "tests/VodororDLL/doubles/ScriptedRunnableDouble.h"

#include <cstring>

#include "VodororDLL/runtime/pages/Page.h"

namespace doubles {

RunnableAnswers& Runnable() {
    static RunnableAnswers services;
    return services;
}

HRESULT STDMETHODCALLTYPE ScriptedRunnable::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IAnimRunnable)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IAnimRunnable*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE ScriptedRunnable::Release() {
    // Kept in a local because the member is gone after the delete.
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ScriptedRunnable::CallFunction(const char* function, const char* parameter, void* result,
                                                         int resultSize, int* status) {
    const std::string name = function != nullptr ? function : "";
    Runnable().offered.push_back(name + "(" + (parameter != nullptr ? parameter : "") + ")");
    // LONG has 4 bytes: a buffer of 256 is looked up among the texts, one of 4 among the numbers.
    if (resultSize > static_cast<int>(sizeof(LONG))) {
        const auto found = Runnable().textCalls.find(name);
        if (found == Runnable().textCalls.end()) return S_OK;
        std::strncpy(static_cast<char*>(result), found->second.c_str(), static_cast<size_t>(resultSize) - 1);
        *status = 0;
        return S_OK;
    }
    // A status set by the test wins over a number for the same function, and the result is then
    // not written.
    const auto answer = Runnable().statuses.find(name);
    if (answer != Runnable().statuses.end()) {
        *status = answer->second;
        return S_OK;
    }
    const auto found = Runnable().numberCalls.find(name);
    if (found == Runnable().numberCalls.end()) return S_OK;
    if (result != nullptr && resultSize >= static_cast<int>(sizeof(LONG))) {
        std::memcpy(result, &found->second, sizeof(LONG));
    }
    *status = 0;
    return S_OK;
}

void AddScriptedRunnable(Page& page) {
    auto* runnable = new ScriptedRunnable;
    // The count starts at zero, so this reference keeps the object alive during the hand-over;
    // after the Release it lives on only by references the page took.
    runnable->AddRef();
    page.COMAddAnimRunnable("Script", runnable);
    runnable->Release();
}

}  // namespace doubles
