#pragma once
// A button widget placed and measured by the picture it shows: its position
// is that picture's pixel (0, 0), taken with the picture's original hot spot
// (the one SetOrigHotspot sets), and its size is the picture's.
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"

class CommonObjectHotSpotButton : public CommonObjectButton {
public:
    using CommonObjectButton::CommonObjectButton;

    // The object's position (its path's point now, through its matrix) less
    // the shown picture's original hot spot; (0, 0) without object.
    tagPOINT32 GetPos() override;
    using CommonObjectButton::SetPos;
    // Moves the object so that the shown picture's corner lands on (x, y),
    // making up once for an offset the object adds (matrix or path).
    void SetPos(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;

    // The object's current picture, else the one its sequence shows at the
    // engine clock's time; null for none.
    Picture* GetPicture();
};
