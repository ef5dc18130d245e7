#pragma once
// A radio group declaration of a page script.  The page scripts grow the
// class; the member here is the one buttons call.
class DynaButton;
class Page;

class DynaRadio {
public:
    // Buttons: the member they call (buttons family).  Tells each member
    // button of the active group whether it is the clicked one.
    void Click(DynaButton* clicked);

    // Page buttons: the members they call (page buttons family).  Shows or
    // takes away the group's buttons on the page.
    void Activate(Page* page);
    void Deactivate(Page* page);
};
