#pragma once
// A button riding on an active object.  The runtime grows the class; the
// members here are those the active objects and the pages call.
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

class ActiveObject;
class TransformMatrix;
struct IDataObject;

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

    // Drop target: the members it calls (drag-and-drop family).  A drag over
    // the button: it sets the effect it accepts; a drop on it; the drag has
    // left it.
    int ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    void ExecLeaveDragDropFunc();
};
