#pragma once
// Dispatches every message waiting in the thread's queue, for the window
// tests.
#include "Platform/ui/Messages.h"

namespace uitest {

inline void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace uitest
