/*
 * Keeps a page's open menus in a map by name and deletes each one when it is closed, so Open
 * clears the name through Close before it stores a new menu there.
 */
#include "VodororDLL/runtime/pages/PageMenuState.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"

ActiveMenu* PageMenuState::Open(Page* page, DynaMenu* declaration, const char* name, ActiveMenu* menu) {
    const char* key = name != nullptr ? name : "";
    Close(key);
    ActiveMenu* open = menu;
    if (declaration != nullptr) {
        open = declaration->Activate(page, menu);
    } else {
        QVDebugMonitor("VodororDLL_Page", "Menu %s not found!", key);
    }
    m_Menus[key] = open;
    return open;
}

ActiveMenu* PageMenuState::Find(const char* name) const {
    const auto found = m_Menus.find(name != nullptr ? name : "");
    return found == m_Menus.end() ? nullptr : found->second;
}

void PageMenuState::Close(const char* name) {
    const auto found = m_Menus.find(name != nullptr ? name : "");
    if (found == m_Menus.end()) return;
    ActiveMenu* menu = found->second;
    // The entry goes before the menu is deleted, so a Find made while the menu is being destroyed
    // gets null, not a dying menu.
    m_Menus.erase(found);
    delete menu;
}

void PageMenuState::CloseAll() {
    for (auto& [name, menu] : m_Menus) delete menu;
    m_Menus.clear();
}
