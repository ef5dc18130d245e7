#pragma once
// A bare page whose callback list and node callbacks a test reaches: the
// page's own serializer list, and the node callbacks that node sequences
// would call.  A derived page that records calls clears the list in its own
// destructor (Clear), while what the bindings call still exists.
#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"
#include "tests/VodororDLL/support/BarePage.h"

namespace testing_pages {

class CallbackPage : public BarePage {
public:
    using BarePage::BarePage;

    CallBackSerializerList& callbacks = m_timers.m_Callbacks;

    // Whether the page has a node callback of that name.
    bool HasNodeCallback(const char* name) const {
        void* record = nullptr;
        return m_script.m_NodeCallbacks.Lookup(name, record) && record != nullptr &&
               static_cast<const NCB*>(record)->m_pCallback != nullptr;
    }
    // Calls the page's node callback of that name, as a callback node does;
    // false when none is set.  Any thread.
    bool ReachNode(const char* name, short number) {
        if (!HasNodeCallback(name)) return false;
        NodeCallback(name, number);
        return true;
    }
};

}  // namespace testing_pages
