#pragma once
// The mask widget: a button over an invisible hit area of a given size that
// reports clicks, mouse moves, double clicks and drag-and-drop to itself,
// and can be dragged inside a range.
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"

class EmptyPicture;

class CommonObjectMask : public CommonObjectButton {
public:
    explicit CommonObjectMask(CommonObjectEventManager* manager);
    // A hit area of width x height at (x, y) on the page, sending the chosen
    // kinds of events to this widget.
    CommonObjectMask(CommonObjectEventManager* manager, short zOrder, bool draggable, bool clickEvents,
                     bool mouseEvents, bool dragDropEvents, int x, int y, int width, int height,
                     bool doubleClickEvents);
    // The page removes the button; the hit area goes.
    ~CommonObjectMask() override;

    bool IsObjectType(int type) override;
    bool HasFixedWidth() override;
    bool HasFixedHeight() override;
    // Re-size the hit area, keeping the other dimension.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    // Clicks (4) and right clicks (15) go to this widget; false without
    // button.
    bool RequestClickEvents() override;
    // Drags over (11), drops (12) and a beginning drag (13).
    bool RequestDragNDropEvents() override;
    // Mouse moves, downs and ups (5-10).
    bool RequestMouseEvents();
    // Double clicks (16) and right double clicks (17).
    bool RequestDoubleClickEvents();
    void SetKeepIn(bool keepIn);

protected:
    bool IsDragable() override;
    // A matrix at (0, 0), registered with the page, that dragging moves
    // within the limits.
    virtual void EnableDrag(int minX, int minY, int maxX, int maxY);
    virtual EmptyPicture* GetEmptyPicture();
    virtual TransformMatrix* GetTransformMatrix();

private:
    class OnButtonWithClick* ClickButton();

    EmptyPicture* m_pHitPicture = nullptr;
    bool m_bDraggable = false;
    TransformMatrix* m_pDragMatrix = nullptr;
};
