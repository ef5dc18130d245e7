#pragma once
// A collection whose content is larger than its visible window: a scroll
// position moves the content inside the window.  Scrollers and scroll
// buttons talk to it only by messages.  It is also a keyboard field, so
// that a page can give it the focus, route keys and the wheel to it and step
// from it to other fields with Tab.
//
// Coordinates: y grows upward; the window's top edge is at y + height.  The
// content's size is the collection's own size fields (the view width and
// height), its origin the collection's own position; scroll y 0 shows the
// content's top, scroll x 0 its left edge.
#include <cstdint>

#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/scroll/ScrollMessages.h"

class CommonObjectButton;

class CommonObjectScrollCollection : public CommonObjectCollection, public TextEdit {
public:
    // Messages between the collection, its scrollers and its report
    // receiver.
    using enum scrolling::Message;

    // At (x, y) with a visible window of width x height; line step 10.
    CommonObjectScrollCollection(CommonObjectEventManager* manager, int x, int y, int width, int height);
    // Leaves the page's keyboard fields (the page may still hold it as one).
    ~CommonObjectScrollCollection() override;

    // The window's place and size.
    using CommonObjectCollection::SetPos;
    // The stored position through the group matrix (when grouped).
    tagPOINT32 GetPos() override;
    // Stores (x, y) passed back through the group matrix, then places the
    // content unless disabled.
    void SetPos(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    bool HasFixedWidth() override;
    bool HasFixedHeight() override;
    // A new window size, also given to the layout.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    // The collection's own arrangement, then (as arranging) the content is
    // placed unless disabled and both scroll positions are clamped to the
    // new sizes and reported.
    void ArrangeSelf() override;

    // Appended operations.
    // Clamp the position to 0 .. view size - window size, store it and move
    // the content (unless disabled); with `report` send the scroller the
    // scroll information; the scroll buttons' states follow.
    virtual void ScrollToX(int x, bool report);
    virtual void ScrollToY(int y, bool report);
    // The line (1-based) at the window's top, lines of the line step.
    virtual void ScrollTo(int line);
    // The fields Tab (Shift+Tab) moves to: by name, else the field given.
    virtual void SetNextField(TextEdit* field);
    virtual void SetNextField(CString name);
    virtual void SetPrevField(TextEdit* field);
    virtual void SetPrevField(CString name);

    // The content: its size (the collection's own size fields) and origin.
    void SetViewWidth(int width);
    void SetViewHeight(int height);
    int GetViewWidth();
    int GetViewHeight();
    tagPOINT32 GetViewPos();
    int GetScrollPosX() const { return m_nScrollX; }
    int GetScrollPosY() const { return m_nScrollY; }
    // Pixels per line for the arrow keys, the wheel, ScrollTo and page
    // overlaps; at least 1.
    int GetLineStep() const { return m_nLineStep; }
    void SetLineStep(int step);

    // The scroll buttons (not owned) whose page buttons are disabled (state
    // 1) at the matching end of the content and enabled (4) elsewhere.
    void SetScrollButtonYUp(CommonObjectButton* button);
    void SetScrollButtonYDown(CommonObjectButton* button);
    void SetScrollButtonXLeft(CommonObjectButton* button);
    void SetScrollButtonXRight(CommonObjectButton* button);

    // Disabled, the collection keeps its scroll positions and reports up to
    // date but leaves the content where it is; enabling places it.
    void DisableScrolling();
    void EnableScrolling();
    // Places the content unless disabled.
    void Scroll();
    // The widget that gets the key, focus and line reports ("nLiNo"); true.
    bool RequestListEvents(LONG id);

    // The keyboard field.
    // Nothing: the collection belongs to its parent collection.
    void Kill() override;
    // Tab and Shift+Tab move the focus; characters and the keys that lists
    // use are reported; the arrows, Page Up and Down, Home and End scroll.
    // Always handled, 1.
    int DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) override;
    // Whole lines of about 70 pixels per notch.  Always handled, 1.
    int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) override;
    CString GetText() override;
    // Reported to the receiver (0x300B, 0x300C).
    void SetActive() override;
    void SetInactive() override;
    void SetText(const char* text) override;
    Page* GetPage() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    CString GetNextField() override;
    CString GetPrevField() override;
    // A collection has no text to edit: each answers false.
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool SelectAll(bool select) override;
    bool Split() override;
    bool ToggleCase() override;
    void RunNoFocusSequence() override;

    // The report receiver's id (RequestListEvents), 0 when none.
    LONG Receiver();

protected:
    // The scroll messages (see ScrollMessage); others go to CommonObject.
    bool HandleEvent(COEvent* event) override;

private:
    // A scroll button and the id that still names it while it lives.
    struct ScrollButton {
        CommonObjectButton* button = nullptr;
        LONG id = 0;
    };

    // Moves the content's origin to match the window and the scroll
    // position; a clip around the collection is redrawn.
    void PlaceContent();
    // The page button's state: disabled at the end, else enabled.
    static void SetButtonState(const ScrollButton& button, bool atEnd);
    static ScrollButton Remember(CommonObjectButton* button);
    // Pages by one window less the overlap in the direction.
    void PageBy(int direction, int overlap);

    CString m_strNextField;
    CString m_strPrevField;
    TextEdit* m_pNextField = nullptr;
    TextEdit* m_pPrevField = nullptr;
    int32_t m_nLineStep = 10;
    int32_t m_nPosX = 0;
    int32_t m_nPosY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;
    LONG m_lScrollerX = 0;
    LONG m_lScrollerY = 0;
    ScrollButton m_ButtonUp;
    ScrollButton m_ButtonDown;
    ScrollButton m_ButtonLeft;
    ScrollButton m_ButtonRight;
    bool m_bDisabled = false;
};
