#pragma once
// The button widget: a widget over a page button, given or found by name
// (with dumped additional data after a "|"), reading the button's state and
// posting a message while the button is held (auto-repeat).
#include "VodororDLL/widgets/views/CommonObjectObject.h"

class OnButton;

class CommonObjectButton : public CommonObjectObject {
public:
    // An auto-repeat record (stored under "bTrIn" for the left button,
    // "bRTrI" for the right one): the data is a pointer-sized word, so that
    // a pointer survives the record.
    struct TriggerRecord {
        LONG target;
        UINT message;
        LONG_PTR data;
        int32_t firstDelay;
        int32_t interval;
        DWORD nextTime;  // engine clock ms; 0: not running
    };

    explicit CommonObjectButton(CommonObjectEventManager* manager);
    // "name" or "name|dump": the page button of that name (the name stays
    // empty when there is none), the dump read as additional data.
    CommonObjectButton(CommonObjectEventManager* manager, WyString name);
    CommonObjectButton(CommonObjectEventManager* manager, OnButton* button);
    // A new button on the page at (x, y) showing the inactive, focus and
    // active pictures.
    CommonObjectButton(CommonObjectEventManager* manager, int zOrder, Picture* inactive, Picture* focus,
                       Picture* active, int x, int y);
    // The page removes the button.
    ~CommonObjectButton() override;

    void ExportObject() override;
    bool IsObjectType(int type) override;
    // Runs the auto-repeat records; true.
    bool OnIdle(DWORD time) override;
    // Hidden: clipped away, button state 1; unhidden: no clip, 0xC010, state 4.
    void Hide() override;
    void Unhide() override;
    void SetTransformMatrix(TransformMatrix* matrix) override;
    int AddZOrder(int delta) override;
    void SetZOrder(int zOrder) override;
    int GetZOrder() override;
    bool RequestKilledEvents(OnButton* button) override;
    using CommonObjectObject::RequestKilledEvents;
    void KillObject() override;
    // The script command that makes the widget again: null without name or
    // when the given buffer is too short (with a severe-error line); with a
    // null buffer a new[] one (the caller frees it).
    char* DumpSequence(bool withData, char* buffer, int bufferLength) override;
    // The button's current active object.
    ActiveObject* GetActiveObject() override;

    // Appended operations.
    // Dragging the button moves its current active object's matrix within
    // the limits.
    void SetDragData(short minX, short minY, short maxX, short maxY);

    virtual OnButton* GetOnButton();
    virtual bool HasFocus();
    virtual bool IsActive();
    virtual bool WasActive();
    virtual bool IsRActive();
    virtual bool WasRActive();
    // While the left (right) mouse button holds the button: `message` with
    // `data` goes to `target` at once, after `firstDelay` ms, then every
    // `interval` ms.
    virtual bool RequestTriggerEvents(LONG target, UINT message, LONG_PTR data, int firstDelay, int interval);
    virtual bool RequestRTriggerEvents(LONG target, UINT message, LONG_PTR data, int firstDelay, int interval);

protected:
    virtual bool IsDragable();
    virtual bool IsRDragable();
    virtual void InitButton(OnButton* button);

private:
    // One record's turn; false when it is not stored.
    void RunTrigger(const char* key, bool held, DWORD time, bool left);
    int State() const;

    OnButton* m_pButton = nullptr;
};

// A button widget that measures 0 x 0, so layouts and bounds pass it by.
class CommonObjectZeroSizeButton : public CommonObjectButton {
public:
    using CommonObjectButton::CommonObjectButton;
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
};
