#pragma once
// A menu declaration of a page script.  The page scripts build the class;
// the member here is the one the pages call (page buttons family).
class ActiveMenu;
class Page;

class DynaMenu {
public:
    // Opens the menu on the page; `menu` is the caller's menu object, which
    // the declaration may use.  The open menu, or null.
    ActiveMenu* Activate(Page* page, ActiveMenu* menu);
};
