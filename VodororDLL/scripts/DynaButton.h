#pragma once
// A button declaration of a page script.  The page scripts grow the class;
// the members here are those the pages call.
class DynaSeq;

class DynaButton {
public:
    // Pages: the members they call (pages family).  The sequences run while
    // the left, the right mouse button is held on the button; null for none.
    DynaSeq* GetDownSeq();
    DynaSeq* GetRDownSeq();
};
