#pragma once
// The page services that buttons use and that the page does not offer yet:
// its record of the last press per mouse button (for double clicks), its
// button under the mouse, its visible-button list, taking a dying button out
// of its lists, and offering a call to its components.  Each stands for the
// page member named beside it; page input builds those members and these
// forwarders go.
#include "Platform/win32/WinTypes.h"

class OnButton;
class Page;

namespace buttonpage {

// The page's last left (right) press: its button, position and
// timeGetTime() (m_pLastLButton, m_nLastLX/Y, m_dwLastLTime and the right
// side's).
struct LastPress {
    OnButton* button = nullptr;
    int x = 0;
    int y = 0;
    DWORD time = 0;
};
LastPress GetLastPress(Page* page, bool right);

// Records the button as the page's button under the mouse, or forgets it.
void AddButtonUnderMouse(Page* page, OnButton* button);
void ForgetButtonUnderMouse(Page* page, OnButton* button);

// Page::SetButtonIsVisible.
void SetButtonIsVisible(Page* page, OnButton* button);

// Page::RemoveOnButton: the page takes the button out of its lists.
void RemoveOnButton(Page* page, OnButton* button);

// Page::COMCallFunction: offers the call to the page's components; *status
// 0 when one handled it, else as the component left it (-1: none did).
void COMCallFunction(Page* page, const char* function, const char* parameter, void* result, int size, int* status);

}  // namespace buttonpage
