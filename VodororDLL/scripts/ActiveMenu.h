#pragma once
// An open menu of a page, made by its menu declaration.  The page scripts
// build the class; the pages only delete the menus they close (page buttons
// family).
class ActiveMenu {
public:
    virtual ~ActiveMenu();
};
