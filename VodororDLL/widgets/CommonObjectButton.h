#pragma once
// A widget bound to an existing button.  The widget toolkit builds the class;
// the members here are those the pages call (page input family).
#include "Platform/win32/WinTypes.h"

class CommonObjectEventManager;
class OnButton;

class CommonObjectButton {
public:
    // Registers itself as the button's kill callback: it goes with the
    // button.
    CommonObjectButton(CommonObjectEventManager* manager, OnButton* button);
    virtual ~CommonObjectButton();
    CommonObjectButton(const CommonObjectButton&) = delete;
    CommonObjectButton& operator=(const CommonObjectButton&) = delete;

    // While the left (right) mouse button holds the button: `message` with
    // `data` goes to `target` after `delay` ms, then every `interval` ms.
    virtual bool RequestTriggerEvents(LONG target, UINT message, LONG_PTR data, int delay, int interval);
    virtual bool RequestRTriggerEvents(LONG target, UINT message, LONG_PTR data, int delay, int interval);
};
