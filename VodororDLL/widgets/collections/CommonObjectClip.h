#pragma once
// A collection that owns a clip rectangle (a one-colour tiled object) and,
// when asked, clips every child to it.  Lists put their lines and scroll
// bars into a clip.  Its place and size are those of the clip rectangle;
// its own position fields are the content's origin, which moves with it.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class ActiveObject;
class CommonObjectTiledObject;

class CommonObjectClip : public CommonObjectCollection {
public:
    // The clip rectangle (z-order 1, black, mask value 255) at (x, y), and
    // the collection's own rectangle the same.
    CommonObjectClip(CommonObjectEventManager* manager, int x, int y, int width, int height, bool clipChildren);
    // Deletes the clip object while its id still names it.
    ~CommonObjectClip() override;

    // Clips only (10).
    bool IsObjectType(int type) override;
    // Clipped before it is added when clipping children.
    ICommonObject* AddChild(ICommonObject* child, ICommonObject* after) override;

    using CommonObjectCollection::SetPos;
    tagPOINT32 GetPos() override;
    // The content moves by as much as the clip rectangle.
    void SetPos(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    bool HasFixedWidth() override;
    bool HasFixedHeight() override;
    // A new size goes to the layout and the clip rectangle.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetTransformMatrix(TransformMatrix* matrix) override;
    // A clip is never clipped itself.
    void SetClipRect(ActiveObject* clip) override;
    void SetClipRect(CRect2* clip) override;

    // Only the clip rectangle's size.
    void SetClipWidth(int width);
    void SetClipHeight(int height);
    void RedrawClip();
    CommonObjectTiledObject* GetClipObject();
    ActiveObject* GetClipAO();

protected:
    // A child that reports itself added (shown again) is clipped again.
    bool OnChildAdded(LONG child) override;

private:
    CommonObjectTiledObject* m_pClipObject = nullptr;
    LONG m_lClipObjectID = 0;
    bool m_bClipChildren = false;
};
