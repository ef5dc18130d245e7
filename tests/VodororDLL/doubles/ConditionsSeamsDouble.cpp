// Pages are not built yet: the members the callback
// serializers call, over per-page and per-object records of this file.
#include "tests/VodororDLL/doubles/ConditionsSeamsDouble.h"

#include <mutex>
#include <utility>
#include <vector>

#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace {

struct NodeCallback {
    void (*callback)(void*, short);
    void* data;
};

// One lock guards both maps, since nodes may be reached from any thread.
struct SeamState {
    std::mutex lock;
    std::map<Page*, CallBackSerializerList*> lists;
    std::map<Page*, std::map<std::string, NodeCallback>> nodeCallbacks;
};

SeamState& State() {
    static SeamState state;
    return state;
}

// The lock is released on return, so ClearCallback runs Remove without holding it. The list itself
// belongs to the test and must outlive its binding.
CallBackSerializerList* ListOf(Page* page) {
    std::lock_guard guard(State().lock);
    const auto found = State().lists.find(page);
    return found == State().lists.end() ? nullptr : found->second;
}

}  // namespace

void Page::ClearCallback(CallBackSerializer* serializer) {
    if (CallBackSerializerList* list = ListOf(this)) list->Remove(serializer);
}

// A second call with the same name replaces the first. A null callback is stored but counts as
// none set, and a null name is kept as an empty one.
void Page::SetNodeCallback(const char* name, void (*callback)(void*, short), void* data) {
    std::lock_guard guard(State().lock);
    State().nodeCallbacks[this][name != nullptr ? name : ""] = {callback, data};
}

namespace doubles {

ScopedPageCallbacks::ScopedPageCallbacks(Page& page, CallBackSerializerList& list) : page_(&page) {
    std::lock_guard guard(State().lock);
    State().lists[page_] = &list;
}

// Ending the binding also drops the page's node callbacks, so a later page at the same address
// starts without them.
ScopedPageCallbacks::~ScopedPageCallbacks() {
    std::lock_guard guard(State().lock);
    State().lists.erase(page_);
    State().nodeCallbacks.erase(page_);
}

bool ReachNode(Page& page, const std::string& name, short number) {
    NodeCallback found{};
    {
        std::lock_guard guard(State().lock);
        const auto& callbacks = State().nodeCallbacks[&page];
        const auto it = callbacks.find(name);
        if (it == callbacks.end() || it->second.callback == nullptr) return false;
        // The callback is copied out and called after the lock is released, because the mutex is
        // not recursive and a callback that sets a node callback would otherwise block on it.
        found = it->second;
    }
    found.callback(found.data, number);
    return true;
}

bool HasNodeCallback(Page& page, const std::string& name) {
    std::lock_guard guard(State().lock);
    const auto& callbacks = State().nodeCallbacks[&page];
    const auto it = callbacks.find(name);
    return it != callbacks.end() && it->second.callback != nullptr;
}

// Only the node callbacks go; a bound serializer list stays until its ScopedPageCallbacks ends.
void ForgetSeams(Page* page) {
    std::lock_guard guard(State().lock);
    State().nodeCallbacks.erase(page);
}

}  // namespace doubles
