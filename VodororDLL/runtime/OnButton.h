#pragma once
// A button riding on an active object.  The runtime grows the class; the
// member here is the one the active objects call.
class OnButton {
public:
    virtual ~OnButton() = default;
    // Marks the button as visible in this cycle.
    void SetIsVisible(bool visible);
};
