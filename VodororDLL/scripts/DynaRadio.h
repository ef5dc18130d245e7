#pragma once
// A radio group declaration of a page script.  The page scripts grow the
// class; the member here is the one buttons call.
class DynaButton;

class DynaRadio {
public:
    // Buttons: the member they call (buttons family).  Tells each member
    // button of the active group whether it is the clicked one.
    void Click(DynaButton* clicked);
};
