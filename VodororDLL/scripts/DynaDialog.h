#pragma once
// A dialog declaration of a page script.  The page scripts build the class;
// the members here are those the pages call (page buttons family).
class Page;

class DynaDialog {
public:
    // Shows the dialog's buttons and objects on the page, or takes them away.
    void Activate(Page* page);
    void Deactivate(Page* page);
};
