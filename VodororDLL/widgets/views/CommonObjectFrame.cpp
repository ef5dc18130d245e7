/*
 * Builds the frame from six children and keeps them aligned while the user drags it. The two
 * handles ask for position reports, which arrive in OnChildPosChanged; that either moves the whole
 * collection or has SetFrame lay out a new rectangle. SetFrame tells the children apart by their
 * place in the sibling chain, so its cases must match the order in which the constructor adds
 * them.
 */
#include "VodororDLL/widgets/views/CommonObjectFrame.h"

#include "VodororDLL/widgets/layout/COLayoutWhole.h"
#include "VodororDLL/widgets/collections/CommonObjectClip.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"

namespace {

constexpr int kBorder = 5;
constexpr int kHandle = 5;

// The face and the content's clip: the frame less its border.
struct Inner {
    int x, y, width, height;
    // A frame at (100, 50) of 200 x 120 gives an inner rectangle at (105, 55) of 190 x 110.
    Inner(int frameX, int frameY, int frameWidth, int frameHeight)
        : x(frameX + kBorder), y(frameY + kBorder), width(frameWidth - 2 * kBorder), height(frameHeight - 2 * kBorder) {}
};

void PlaceChild(ICommonObject* child, int x, int y, int width, int height) {
    child->SetPos(x, y);
    child->SetWidth(width);
    child->SetHeight(height);
}

// Whether the handle is held by the mouse.
bool Held(ICommonObject* handle) {
    // A child that is no button counts as not held. The test keeps position changes made by the
    // program from being taken for a drag.
    auto* button = dynamic_cast<CommonObjectButton*>(handle);
    return button != nullptr && button->IsActive();
}

}  // namespace

CommonObjectFrame::CommonObjectFrame(CommonObjectEventManager* manager, ICommonObject* content, int x, int y, int width,
                                     int height)
    : CommonObjectCollection(manager) {
    // The rectangle is set before the first child is added, so there is nothing to carry along
    // yet.
    CommonObjectCollection::SetPos(x, y);
    SetViewWidth(width);
    SetViewHeight(height);
    const Inner inner(x, y, width, height);

    AddObject(new CommonObjectTiledObject(manager, 1, inner.x, inner.y, inner.width, inner.height, 230, 220, 210, 0));
    AddObject(
        new CommonObjectMask(manager, 1, false, false, false, true, inner.x, inner.y, inner.width, inner.height, false));
    AddObject(new CommonObjectTiledObject(manager, 0, x, y, width, height, 128, 128, 128, 0));
    auto* move = new CommonObjectMask(manager, 0, true, true, false, false, x, y, width, height, false);
    move->RequestPosChangedEvents();
    AddObject(move);
    m_pMoveHandle = move;
    auto* size =
        new CommonObjectMask(manager, 0, true, true, false, false, x + width - kHandle, y, kHandle, kHandle, false);
    size->RequestPosChangedEvents();
    AddObject(size);
    m_pSizeHandle = size;
    auto* clip = new CommonObjectClip(manager, inner.x, inner.y, inner.width, inner.height, true);
    clip->SetLayout(new CONoLayout(inner.x, inner.y, inner.width, inner.height));
    clip->AddObject(content);
    AddObject(clip);
    clip->Arrange();
}

bool CommonObjectFrame::IsObjectType(int type) { return type == kFrame; }

void CommonObjectFrame::Recalc() {}

void CommonObjectFrame::SetFrame(int x, int y, int width, int height) {
    // The frame's own rectangle first: moving it moves every child, which
    // then takes its exact place.
    CommonObjectCollection::SetPos(x, y);
    SetViewWidth(width);
    SetViewHeight(height);
    const Inner inner(x, y, width, height);
    int index = 0;
    for (ICommonObject* child = GetChild(); child != nullptr; child = child->GetSibling(), ++index) {
        switch (index) {
            case 0:
            case 1: PlaceChild(child, inner.x, inner.y, inner.width, inner.height); break;
            case 2:
            case 3: PlaceChild(child, x, y, width, height); break;
            case 4: PlaceChild(child, x + width - kHandle, y, kHandle, kHandle); break;
            // The clip needs its new rectangle before Arrange places the content in it.
            case 5:
                PlaceChild(child, inner.x, inner.y, inner.width, inner.height);
                child->Arrange();
                break;
            default: break;
        }
    }
}

// With the frame at (100, 50) of 200 x 120 the size handle sits at (295, 50). Dragged to (315,
// 40), it gives width 315 - 100 + 5 = 220 and height 50 + 120 - 40 = 130; the top becomes 40 and
// the bottom stays at 170.
bool CommonObjectFrame::OnChildPosChanged(LONG child, int x, int y) {
    const tagPOINT32 frame = CommonObjectCollection::GetPos();
    if (m_pSizeHandle != nullptr && child == m_pSizeHandle->GetID() && Held(m_pSizeHandle)) {
        const int width = x - frame.x + kHandle;
        const int height = frame.y + GetHeight() - y;
        // A report that yields the present size is dropped, so putting the handle back on its spot
        // starts no further resize.
        if (width != GetWidth() || height != GetHeight()) {
            SetFrame(frame.x, y, width, height);
            m_pSizeHandle->SetPos(x, y);
        }
    } else if (m_pMoveHandle != nullptr && child == m_pMoveHandle->GetID() && Held(m_pMoveHandle)) {
        if (x != frame.x || y != frame.y) {
            // Moving the collection carries the move handle along, although the drag has already
            // brought it to (x, y); the next call pins it there again.
            CommonObjectCollection::SetPos(x, y);
            m_pMoveHandle->SetPos(x, y);
        }
    }
    return true;
}
