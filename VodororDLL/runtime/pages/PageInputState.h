#pragma once
// A page's input state (Page::m_input): its mouse position, the presses it
// received and holds, the buttons drawn in the last animation cycle and
// those under the mouse and the page with the input focus.  The page owns
// the struct; the buttons and pages it points at are not owned.  Page thread
// only.
#include <vector>

#include "Platform/win32/WinTypes.h"

class OnButton;
class Page;

struct PageInputState {
    // Mouse position in page coordinates (x from the left, y from the bottom).
    short m_nMouseX = 0;
    short m_nMouseY = 0;
    int m_nNumberOfLDowns = 0;  // left presses received
    int m_nNumberOfRDowns = 0;  // right presses received
    int m_bLDragBegun = 0;      // an OLE drag started for the held left press
    int m_bRDragBegun = 0;      // and for the held right press
    // The buttons drawn in the last animation cycle, in drawing order, and
    // those whose check-in succeeded and that no check-out took out.
    std::vector<OnButton*> m_VisibleButtons;
    std::vector<OnButton*> m_ButtonsUnderMouse;
    // On the top page: the page with the input focus.
    Page* m_pActivePage = nullptr;
    // The buttons pressed now and the last presses.
    OnButton* m_pLPressedButton = nullptr;
    OnButton* m_pRPressedButton = nullptr;
    OnButton* m_pLastLButton = nullptr;
    OnButton* m_pLastRButton = nullptr;
    DWORD m_dwLastLTime = 0;
    DWORD m_dwLastRTime = 0;
    int m_nLastLX = 0;
    int m_nLastLY = 0;
    int m_nLastRX = 0;
    int m_nLastRY = 0;
    OnButton* m_pButtonUnderMouse = nullptr;  // set by OnButton::CheckIn
};

// Removes the button from one of the struct's button lists, the last entry
// taking its place; nothing when the list lacks it.
inline void DropButtonEntry(std::vector<OnButton*>& list, OnButton* button) {
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        if (*entry == button) {
            *entry = list.back();
            list.pop_back();
            return;
        }
    }
}
