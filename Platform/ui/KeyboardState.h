#pragma once
// Setting the key state table that GetKeyState reads (Messages.h).
#include "Platform/win32/WinTypes.h"

// Replaces the state of all 256 virtual keys and mouse buttons, as
// GetKeyState answers it until the next input message moves a key: per key
// 0x80 while down, 0x01 toggled.  The table is the process's (Windows keeps
// one per thread).  FALSE for a null table.
BOOL SetKeyboardState(const BYTE* keyState);
