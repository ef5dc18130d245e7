#pragma once
// What a page keeps in the window longs of its own window: the tag in
// GWL_USERDATA that marks the window as a page's, and the long with its
// flags.
#include "Platform/ui/Window.h"

// The tag in GWL_USERDATA of a page's own window.
inline constexpr LONG kPageWindowTag = static_cast<LONG>(0xCAFEBABEu);

// The window long of a page window with its flags: byte 0 set for a child
// window, the top byte set for the window of an "InlineEditorPage".
inline constexpr int kPageWindowFlagsLong = 12;

// True for a page's own window.
inline bool IsPageWindow(HWND window) {
    return window != nullptr && GetWindowLongA(window, GWL_USERDATA) == kPageWindowTag;
}
