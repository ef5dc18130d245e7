/*
 * Anchors a button by the corner of its picture instead of by its object's position: reading the
 * position subtracts the picture's original hot spot, setting it adds the hot spot back. Object
 * and picture are looked up on each call, so position and size follow whatever picture is shown at
 * that moment.
 */
#include "VodororDLL/widgets/buttons/CommonObjectHotSpotButton.h"

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

Picture* CommonObjectHotSpotButton::GetPicture() {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return nullptr;
    if (Picture* current = object->GetCurrentPic()) return current;
    Sequence* sequence = object->GetSequence();
    return sequence != nullptr ? sequence->PicAt(animTimeGetTime(), 0) : nullptr;
}

tagPOINT32 CommonObjectHotSpotButton::GetPos() {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return {0, 0};
    const CPoint32 at = object->GetNextPosition(0);
    const Picture* picture = GetPicture();
    if (picture == nullptr) return {at.x, at.y};
    return {at.x - picture->GetOrigHotX(), at.y - picture->GetOrigHotY()};
}

void CommonObjectHotSpotButton::SetPos(int x, int y) {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return;
    const Picture* picture = GetPicture();
    const CPoint32 target(x + (picture != nullptr ? picture->GetOrigHotX() : 0),
                          y + (picture != nullptr ? picture->GetOrigHotY() : 0));
    object->MoveTo(target, 0);
    const CPoint32 reported = object->GetNextPosition(0);
    // The object may report another place than it was sent to. For x 100 and hot spot 10 the
    // target is 110; if 113 is reported, the second move goes to 107, which a constant offset of 3
    // brings to 110.
    const int dx = reported.x - target.x;
    const int dy = reported.y - target.y;
    if (dx != 0 || dy != 0) object->MoveTo(CPoint32(target.x - dx, target.y - dy), 0);
}

int CommonObjectHotSpotButton::GetWidth() {
    const Picture* picture = GetPicture();
    return picture != nullptr ? picture->GetXSize() : CommonObjectButton::GetWidth();
}

int CommonObjectHotSpotButton::GetHeight() {
    const Picture* picture = GetPicture();
    return picture != nullptr ? picture->GetYSize() : CommonObjectButton::GetHeight();
}
