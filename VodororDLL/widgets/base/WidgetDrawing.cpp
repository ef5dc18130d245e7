/*
 * Blits a picture with its hot spot lent as (-x, -y), so that drawing at (0, 0) starts at (x, y),
 * then restores it.
 */
#include "VodororDLL/widgets/base/WidgetDrawing.h"

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/base/Picture.h"

void BlitWithHotspot(BitmapPicture* target, Picture* picture, int x, int y) {
    if (picture == nullptr) return;
    const int32_t hotX = picture->GetHotX();
    const int32_t hotY = picture->GetHotY();
    picture->SetHotspot(-x, -y);
    picture->Blit(target, 0, 0, nullptr);
    picture->SetHotspot(hotX, hotY);
}
