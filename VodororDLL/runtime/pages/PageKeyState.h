#pragma once
// A page's key bindings (Page::m_keys): the one-key bindings of its script
// buttons' clicks and right clicks, and whether its script has key
// sequences.  The declarations the bindings point at are not owned.  Page
// thread only.
#include "Platform/mfc/MapStringToPtr.h"

struct PageKeyState {
    // One-character key string -> DynaButton* of the click (right-click) key.
    CMapStringToPtr m_ClickKeys;
    CMapStringToPtr m_RClickKeys;
    bool m_bHasKeySequence = false;  // the script or a super page has key sequences
};
