#pragma once
// The rail of a scroll bar: a stretchable button behind the thumb.  While it
// is held, its button's auto-repeat asks the thumb (its notify id) to page
// toward the mouse: at once, after the first delay, then every repeat
// interval.
#include "VodororDLL/widgets/buttons/CommonObjectMultiButton.h"

class CommonObjectScrollSchiene : public CommonObjectMultiButton {
public:
    // A multi-button of fixed position without drag data (the nine names as
    // the multi-button takes them); a non-zero notify id is set at once.
    CommonObjectScrollSchiene(CommonObjectEventManager* manager, bool horizontal, WyString buttonName, LONG notifyID,
                              const char* first1, const char* middle1, const char* last1, const char* first2,
                              const char* middle2, const char* last2, const char* first3, const char* middle3,
                              const char* last3, int firstDelay, int repeatInterval);

    // Stores the thumb's id; with one, the held button triggers the rail.
    LONG SetNotifyID(LONG id) override;

protected:
    // The trigger sends the thumb a request to page toward the mouse.
    bool HandleEvent(COEvent* event) override;

private:
    void PageTowardMouse();

    int32_t m_nFirstDelay;
    int32_t m_nRepeatInterval;
    bool m_bHorizontal;
};
