#pragma once
// Stand-ins for the page members that the callback serializers and
// conditions call, for the engine's tests: each page's serializers live in
// a CallBackSerializerList the test binds to the page; node callbacks are
// recorded so that a test can fire them.
#include <map>
#include <string>

#include "Platform/mfc/String.h"

class CallBackSerializerList;
class Page;

namespace doubles {

// Binds the page's serializer list for the binding's lifetime.
class ScopedPageCallbacks {
public:
    ScopedPageCallbacks(Page& page, CallBackSerializerList& list);
    ~ScopedPageCallbacks();
    ScopedPageCallbacks(const ScopedPageCallbacks&) = delete;
    ScopedPageCallbacks& operator=(const ScopedPageCallbacks&) = delete;

private:
    Page* page_;
};

// Calls the page's node callback of that name, as a callback node does;
// false when none is set.  Any thread.
bool ReachNode(Page& page, const std::string& name, short number);
// Whether the page has a node callback of that name.
bool HasNodeCallback(Page& page, const std::string& name);

// Forgets the page's records.
void ForgetSeams(Page* page);

}  // namespace doubles
