#pragma once
// A page's menu service (Page::m_menus): its open menus by name, which it
// owns, opened from the page script's declarations; a menu goes when it is
// closed, replaced by one of the same name, or with the page.
// Names compare exactly; a null name is "".  Page thread only.
#include <map>

#include "Platform/mfc/String.h"

class ActiveMenu;
class DynaMenu;
class Page;

struct PageMenuState {
    std::map<CString, ActiveMenu*> m_Menus;

    // Opens the menu of that name on the page, closing an open one of that
    // name first: the declaration's, activated with `menu`; without a
    // declaration (a trace line) `menu` itself is kept under the name.
    ActiveMenu* Open(Page* page, DynaMenu* declaration, const char* name, ActiveMenu* menu);
    // The open menu of that name; null when none is open.
    ActiveMenu* Find(const char* name) const;
    // Closes (deletes) the open menu of that name, if any.
    void Close(const char* name);
    // Closes every open menu, as the page ends.
    void CloseAll();
};
