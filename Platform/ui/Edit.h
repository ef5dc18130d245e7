#pragma once
// The single-line edit control ("Edit"): a white field with a grey frame
// that shows its window text, the caret always at its end.  Typed
// characters (WM_CHAR, Windows-1252 from 0x20 up) are appended and
// Backspace removes the last one; each change, typed or set (WM_SETTEXT,
// SetWindowTextA through the control), sends WM_COMMAND (id, EN_CHANGE) to
// the parent.  With ES_READONLY (or EM_SETREADONLY) the field is grey and
// takes no typing; with ES_AUTOHSCROLL a text wider than the field shows
// its end.  Controls live on the thread that made them, as every window.
#include "Platform/ui/Window.h"

#define WC_EDITA "Edit"

#define ES_LEFT 0x0000u
#define ES_AUTOHSCROLL 0x0080u
#define ES_READONLY 0x0800u

#define EN_CHANGE 0x0300
#define EM_SETREADONLY 0x00CF

namespace platform::ui {
// Registers the class (once per process).
void RegisterEditClass();
}  // namespace platform::ui
