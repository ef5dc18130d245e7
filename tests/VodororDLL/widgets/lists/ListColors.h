#pragma once
// The colours of the list tests' lines, and a colour set of a scroll-list
// declaration: the inactive and the focus colour of its lines (the active
// colour is not used by the lists).
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/widgets/base/WidgetColors.h"

namespace listtest {

// A line, a selected line and a highlighted line.
constexpr LONG kLineColour = RGBA(10, 20, 30, 0);
constexpr LONG kSelectedColour = RGBA(200, 100, 50, 0);
constexpr LONG kHighlightColour = RGBA(0, 250, 0, 0);

inline DynaScrollList::Colors* MakeColors(LONG inactive, LONG focus) {
    auto* colors = new DynaScrollList::Colors;
    colors->SetInactColor(static_cast<DWORD>(inactive));
    colors->SetFocusColor(static_cast<DWORD>(focus));
    return colors;
}

}  // namespace listtest
