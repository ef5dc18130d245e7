#pragma once
// A page's open menus (Page::m_menus) by name, which it owns: a menu goes
// when it is closed, replaced by one of the same name, or with the page.
// Names compare exactly; a null name is "".  Page thread only.
#include <map>

#include "Platform/mfc/String.h"

class ActiveMenu;

struct PageMenuState {
    std::map<CString, ActiveMenu*> m_Menus;

    // The open menu of that name; null when none is open.
    ActiveMenu* Find(const char* name) const;
    // Closes (deletes) the open menu of that name, if any.
    void Close(const char* name);
    // Closes every open menu, as the page ends.
    void CloseAll();
};
