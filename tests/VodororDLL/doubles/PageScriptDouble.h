#pragma once
// Stand-ins for the page services that script strings and values call, for
// the engine's tests: its component's answers, set by the test for every
// page alike.
#include <map>
#include <string>
#include <vector>

#include "Platform/win32/WinTypes.h"

namespace doubles {

struct PageScriptServices {
    std::map<std::string, std::string> textCalls{};  // component answers to text calls, by function
    std::map<std::string, LONG> numberCalls{};       // component answers to number calls, by function
    std::vector<std::string> offered{};              // "function(parameter)" of every call offered
};

PageScriptServices& PageScript();

// Sets the state for its lifetime, then empties it again.
class ScopedPageScript {
public:
    explicit ScopedPageScript(PageScriptServices services) { PageScript() = std::move(services); }
    ~ScopedPageScript() { PageScript() = PageScriptServices{}; }
    ScopedPageScript(const ScopedPageScript&) = delete;
    ScopedPageScript& operator=(const ScopedPageScript&) = delete;
};

}  // namespace doubles
