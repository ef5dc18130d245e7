#pragma once
// A page's mouse-input service (Page::m_input): it turns the page's mouse
// messages into page positions, finds the button a press hits, carries out
// presses and releases, tracks the buttons under the mouse with their
// cursors once a turn, repeats and drags the held buttons, and moves the
// input focus between pages through the top page.  The service's page owns
// it; the buttons and pages it points at are not owned.  Page thread only.
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageInputState.h"

class OnButton;
class Page;

class PageInput : public PageInputState {
public:
    explicit PageInput(Page* page) : m_pPage(page) {}
    PageInput(const PageInput&) = delete;
    PageInput& operator=(const PageInput&) = delete;

    // The mouse position in page coordinates.
    POINT MousePosition() const { return POINT{m_nMouseX, m_nMouseY}; }
    // A page shown through a child-page button with an object: its mouse
    // position from its mother's (false for any other page).
    bool PositionFromMother(int* x, int* y) const;
    // The rows of page coordinates: the screen's height, else the client
    // area's.
    long RowsHeight() const;

    // The mouse-button messages: 1 when the page took the message, 0 when
    // not.  lParam 0xCAFEBABE uses the stored mouse position.
    LRESULT LButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT LButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT RButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT RButtonUp(WPARAM wParam, LPARAM lParam);

    // Enters the button into the buttons under the mouse; exclusive: checks
    // every other one out first.  A button without page is left out.
    void SetButtonIsIn(OnButton* button, bool exclusive);
    // Counts the button as drawn in this animation cycle.
    void SetButtonIsVisible(OnButton* button);
    // Mouse in and out of the page's buttons, the cursor they ask for, and
    // the held buttons, once a turn (child pages in windows of their own
    // first).
    void CheckInOut();
    // The button leaves the pressed, last-press, under-mouse and visible
    // records.
    void ForgetButton(OnButton* button);

    // The top page's page with the input focus.
    Page* ActivePage() const;
    // Moves the input focus to the page (null: to none; 0xDEADBABE clears it
    // without running focus sequences), with the edit field that goes with it.
    void SetActivePage(Page* page);
    // Moves the input focus to the page (null: to none) without running
    // focus sequences or moving the edit field.
    void SetActivePageQuietly(Page* page);

private:
    // Held buttons: the repeat of a held left press and the drag starts,
    // child pages first.
    void CheckHeld();
    // The mouse position of a left (right) button message, from lParam or
    // the stored position.
    void LButtonPosition(LPARAM lParam, int* x, int* y) const;
    void RButtonPosition(LPARAM lParam, int* x, int* y) const;
    // The first button under the point in hit order that is enabled there and
    // takes the left (right) press; null for none.
    OnButton* HitButton(int x, int y, bool right) const;

    Page* m_pPage;
};
