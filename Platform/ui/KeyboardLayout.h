#pragma once
// The one keyboard layout of the window layer: US English, with the scan
// codes of a PC keyboard (set 1) that Windows puts in bits 16 to 23 of a key
// message's lParam, and the extended-key flag in bit 24 for the keys of the
// second block (right Ctrl and Alt, the arrow and editing keys, numeric-pad
// Enter and /, the Windows and Applications keys).
#include "Platform/win32/WinTypes.h"

// MapVirtualKeyA's kinds of translation.
#define MAPVK_VK_TO_VSC 0u
#define MAPVK_VSC_TO_VK 1u
#define MAPVK_VK_TO_CHAR 2u
#define MAPVK_VSC_TO_VK_EX 3u

// VK_TO_VSC: the key's scan code (left Shift, Ctrl and Alt for the keys of
// both sides; the side keys VK_LSHIFT..VK_RMENU their own); VSC_TO_VK: the
// key of a scan code (Shift, Ctrl and Alt without side); VSC_TO_VK_EX: the
// same, with the side keys for Shift (0x2A left, 0x36 right); VK_TO_CHAR:
// the character the key types without Shift, letters in upper case.  0 for
// a key or code the layout does not have, and for an unknown kind.
UINT MapVirtualKeyA(UINT code, UINT mapType);

namespace platform::ui {

// Bits 16 to 24 of a key message's lParam for the virtual key, shifted
// down: the scan code, and 0x100 for an extended key.  secondKey picks the
// right-hand one of Shift, Ctrl and Alt and the numeric pad's Enter.  0 for
// a key the layout does not have.
DWORD KeyScanData(int virtualKey, bool secondKey);

// The character the key types on the layout with that Shift and Caps Lock
// state: letters, digits and punctuation, the numeric pad's digits and
// operators, and Space, Return (\r), Backspace (\b), Tab (\t) and Escape
// (0x1B); 0 for a key that types none.
int KeyCharacter(int virtualKey, bool shift, bool capsLock);

}  // namespace platform::ui
