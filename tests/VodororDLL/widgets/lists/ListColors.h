#pragma once
// A colour set of a scroll-list declaration: the inactive and the focus
// colour of its lines (the active colour is not used by the lists).
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"

namespace listtest {

inline DynaScrollList::Colors* MakeColors(LONG inactive, LONG focus) {
    auto* colors = new DynaScrollList::Colors;
    colors->SetInactColor(static_cast<DWORD>(inactive));
    colors->SetFocusColor(static_cast<DWORD>(focus));
    return colors;
}

}  // namespace listtest
