#pragma once
// A group declaration of a page script: a named transform matrix with
// sequences for its changes.  The page scripts build the class; the members
// here are those the pages call (page objects family).
class DynaSeq;
class Page;
class TransformMatrix;

class DynaGroup {
public:
    // A new matrix of the group's name and placement for the page.
    TransformMatrix* CreateTransformMatrix(Page* page);
    // The sequences run when the matrix changes, or changes by a drag; null
    // for none.
    DynaSeq* GetChangedSeq();
    DynaSeq* GetDragChangedSeq();
};
