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

    // Page timers: the members they call (timers family).  The click, double
    // click and cancelled click sequences, left and right; null for none.
    DynaSeq* GetClickSeq();
    DynaSeq* GetDoubleClickSeq();
    DynaSeq* GetCancelClickSeq();
    DynaSeq* GetRClickSeq();
    DynaSeq* GetRDoubleClickSeq();
    DynaSeq* GetCancelRClickSeq();
};
