#pragma once
// A page's buttons (Page::m_buttons): every button by z-order, the named
// ones, the ones retired during the turn, the declarations that went while
// their buttons ran, and the levels of DisableAllButtons.  `SavedState` is
// the page's saved-entry type (Page::OnButtonPlusSavedState), which the
// page declares itself.  The page owns the buttons of the map and those
// waiting for deletion; the names refer to buttons of the map.  Page thread
// only.
#include <list>
#include <map>
#include <set>

#include "Platform/mfc/String.h"

class DynaButton;
class OnButton;

template <class SavedState>
struct PageButtonState {
    // All buttons by z-order; among equal keys in order of insertion.
    std::multimap<short, OnButton*> m_Buttons;
    std::set<OnButton*> m_ButtonsToDelete;  // killed after the turn
    std::map<CString, OnButton*> m_NamedButtons;
    // Declarations deleted while their buttons ran: a hold-repeat that still
    // carries one runs nothing.
    std::set<const DynaButton*> m_GoneDeclarations;
    // The disable-all levels, the newest first.
    std::list<std::list<SavedState>> m_ButtonStateStack;
};
