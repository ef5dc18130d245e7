#pragma once
// Inside Platform/ui: what the built-in controls (buttons, statics, edits,
// list boxes, list views, drop-down lists) keep in and read from their
// windows alike.
#include "Platform/ui/Window.h"

namespace platform::ui {

// The window data slot where a built-in control keeps the font its parent
// gave it (WM_SETFONT).
inline constexpr int kControlFontSlot = 0;

// The height of a built-in control's horizontal scroll bar.
inline constexpr int kControlScrollBarHeight = 17;

// The window's style bits (GWL_STYLE).
inline DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

}  // namespace platform::ui
