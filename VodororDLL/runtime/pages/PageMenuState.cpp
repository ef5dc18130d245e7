#include "VodororDLL/runtime/pages/PageMenuState.h"

#include "VodororDLL/scripts/menus/ActiveMenu.h"

ActiveMenu* PageMenuState::Find(const char* name) const {
    const auto found = m_Menus.find(name != nullptr ? name : "");
    return found == m_Menus.end() ? nullptr : found->second;
}

void PageMenuState::Close(const char* name) {
    const auto found = m_Menus.find(name != nullptr ? name : "");
    if (found == m_Menus.end()) return;
    ActiveMenu* menu = found->second;
    m_Menus.erase(found);
    delete menu;
}

void PageMenuState::CloseAll() {
    for (auto& [name, menu] : m_Menus) delete menu;
    m_Menus.clear();
}
