#pragma once
// A page component for the tests of script strings and values: its runnable
// answers the page's calls from answers the test sets for every page alike,
// and records every call offered to it.
#include <map>
#include <string>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/win32/WinTypes.h"

class Page;

namespace doubles {

struct RunnableAnswers {
    std::map<std::string, std::string> textCalls{};  // component answers to text calls, by function
    std::map<std::string, LONG> numberCalls{};       // component answers to number calls, by function
    std::vector<std::string> offered{};              // "function(parameter)" of every call offered
    std::map<std::string, int> statuses{};           // the status a number call answers, by function
};

RunnableAnswers& Runnable();

// Sets the state for its lifetime, then empties it again.
class ScopedRunnableAnswers {
public:
    explicit ScopedRunnableAnswers(RunnableAnswers services) { Runnable() = std::move(services); }
    ~ScopedRunnableAnswers() { Runnable() = RunnableAnswers{}; }
    ScopedRunnableAnswers(const ScopedRunnableAnswers&) = delete;
    ScopedRunnableAnswers& operator=(const ScopedRunnableAnswers&) = delete;
};

// The runnable: a text answer goes to a result buffer of more than 4 bytes,
// a number answer to one of 4.  Counted; deleted by its last Release.
class ScriptedRunnable : public IAnimRunnable {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EventKey(UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CallFunction(const char* function, const char* parameter, void* result, int resultSize,
                                           int* status) override;

private:
    virtual ~ScriptedRunnable() = default;
    ULONG count_ = 0;
};

// Gives the page a ScriptedRunnable under the name "Script".
void AddScriptedRunnable(Page& page);

}  // namespace doubles
