#pragma once
// A page's script-binding service (Page::m_script): the values the page's
// script enters by name (owned ones die with the page or when replaced),
// the functions called when a node sequence reaches a callback node of a
// name, the script command being executed, and the single-step
// continuation.  Page thread only.
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageScriptState.h"

class Page;
class Value;

class PageScriptBindings : public PageScriptState {
public:
    explicit PageScriptBindings(Page* page) : m_pPage(page) {}
    PageScriptBindings(const PageScriptBindings&) = delete;
    PageScriptBindings& operator=(const PageScriptBindings&) = delete;

    // The value of that name evaluated for the page; 0 (with a trace line)
    // when there is none.
    LONG GetValue(const char* name) const;
    // Enters the value under the name; an owned value replaces and kills an
    // earlier owned one of that name.
    void SetValue(const char* name, Value* value, int owned);
    // Sets the function and datum of the callback node name; null and null
    // clear them.
    void SetNodeCallback(const char* name, void (*callback)(void* data, short number), void* data);
    // Calls the node callback of that name, if it has a function.
    void NodeCallback(const char* name, short value) const;
    void SetSingleStepper(void (*stepper)(void*), void (*cancel)(void*), void* data);
    // Calls and clears the continuation, if one is set.
    void PerformSingleStep();
    // The continuation's cancel function is called (as the page ends).
    void CancelSingleStep() const;
    // As the page ends: the owned values and the node callbacks go.
    void Release();

private:
    Page* m_pPage;
};
