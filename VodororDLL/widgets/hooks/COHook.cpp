#include "VodororDLL/widgets/hooks/COHook.h"

#include <cstring>

COHook::~COHook() {
    // Destroy the hooks behind this one without recursing once per hook.
    COHook* next = m_pNext;
    m_pNext = nullptr;
    while (next != nullptr) {
        COHook* after = next->m_pNext;
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

bool COHook::Init(ICommonObject*) { return true; }

bool COHook::HandleEvent(CommonObjectBase*, COEvent*) { return false; }

bool COHook::IsObjectType(const char* name) { return name != nullptr && std::strcmp(name, "COHook") == 0; }
