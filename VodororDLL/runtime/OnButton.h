#pragma once
// A button riding on an active object.  The runtime grows the class; the
// members here are those the active objects and the pages call.
class ActiveObject;
class TransformMatrix;

class OnButton {
public:
    virtual ~OnButton() = default;
    // Marks the button as visible in this cycle.
    void SetIsVisible(bool visible);

    // Pages: the members they call (pages family).
    // How a button may be dragged: the matrix it moves, the limits of the
    // move and the step.
    struct DragData {
        DragData(TransformMatrix* matrix, int minX, int minY, int maxX, int maxY, int step);
        TransformMatrix* m_pMatrix;
    };
    // The button's object; null when it shows none.
    ActiveObject* GetActObj() const;
    void SetDragData(DragData* data);
    // The state 0 (hidden) to 13.
    void SetState(int state);
    // Presses the button.
    void Down();
    // The button no longer belongs to a page; true when it belonged to one.
    bool ClearPagePtr();
    // Ends and deletes the button.
    void Kill();
    // A child page's button forgets its page.
    void ForgetChildPage();

    // Page turn and navigation: the members they call (page run family).
    int GetState() const;
    // The button's place on its page and its z-order.
    void GetXY(int* x, int* y) const;
    short GetZOrder() const;
    // How the button may be dragged; null when it may not.
    DragData* GetDragData() const;
};
