#pragma once
// A movable, resizable frame around one widget: a grey border, a light
// inner face, a clip for the content, a handle over the whole frame that
// moves it and a 5 x 5 corner at (x + width - 5, y) that resizes it (the
// edge at y + height stays).  The collection's own rectangle is the frame.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectFrame : public CommonObjectCollection {
public:
    // The children, in this order: the face and an invisible button that
    // takes drag and drop over the inner rectangle (5 pixels in), the border
    // and the move handle over the whole rectangle, the size handle, and a
    // clip of the inner rectangle holding the content.
    CommonObjectFrame(CommonObjectEventManager* manager, ICommonObject* content, int x, int y, int width, int height);

    // Frames only (9).
    bool IsObjectType(int type) override;
    // The frame rectangle stays what was set.
    void Recalc() override;

    // Sets the children to the rectangles of the new frame (the clip is
    // arranged again) and keeps it.
    void SetFrame(int x, int y, int width, int height);

protected:
    // Dragging the size handle resizes the frame, dragging the move handle
    // moves it; true.
    bool OnChildPosChanged(LONG child, int x, int y) override;

private:
    ICommonObject* m_pMoveHandle = nullptr;
    ICommonObject* m_pSizeHandle = nullptr;
};
