// One turn of a page and its message pump: built next.  Until then the
// turn's members do nothing; the page lock and thread count are in
// PageLock.cpp.
#include "VodororDLL/runtime/pages/Page.h"

void Page::DuringRunLoop(DWORD) {}

void Page::DuringRunLoopHookBefore(DWORD time) {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->DuringRunLoopHookBefore(time);
    }
}

void Page::DuringRunLoopHookAfter(DWORD time) {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->DuringRunLoopHookAfter(time);
    }
}

void Page::ActualizeMousePosition() {}

void Page::CheckTransformMatrices() {}

void Page::AnimationCycle(DWORD) {}

bool Page::GetIdleState() { return false; }

LRESULT Page::OnSetCursor(WPARAM, LPARAM, bool& handled) {
    handled = true;
    return 0;
}

void Page::Destroy(WPARAM, LPARAM) {}

LRESULT Page::OnQueryNewPalette(bool& handled) {
    handled = true;
    Redraw();
    return 1;
}

void Page::OnPaint(bool& handled) { handled = true; }
