/*
 * Makes a rail that, while held, keeps asking the widget behind its notify id to page toward the
 * mouse. SetNotifyID subscribes the rail to its own trigger events with the first delay and repeat
 * interval; each one returns through HandleEvent to PageTowardMouse, which sends the mouse
 * position and the rail's axis on.
 */
#include "VodororDLL/widgets/scroll/CommonObjectScrollSchiene.h"

#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"

namespace {
// The window longs of a page's own window that hold the page's offsets
// inside it: x in the low word of the first, y in the high word of the
// second.
constexpr int kOffsetXLong = 4;
constexpr int kOffsetYLong = 8;
}  // namespace

CommonObjectScrollSchiene::CommonObjectScrollSchiene(CommonObjectEventManager* manager, bool horizontal,
                                                     WyString buttonName, LONG notifyID, const char* first1,
                                                     const char* middle1, const char* last1, const char* first2,
                                                     const char* middle2, const char* last2, const char* first3,
                                                     const char* middle3, const char* last3, int firstDelay,
                                                     int repeatInterval)
    : CommonObjectMultiButton(manager, horizontal, buttonName, 0, first1, middle1, last1, first2, middle2, last2,
                              first3, middle3, last3, true, false),
      m_nFirstDelay(firstDelay),
      m_nRepeatInterval(repeatInterval),
      m_bHorizontal(horizontal) {
    // The base is built with id 0 and the real one is set here, because a base constructor cannot
    // reach this class's SetNotifyID, which also makes the subscription.
    if (notifyID != 0) SetNotifyID(notifyID);
}

LONG CommonObjectScrollSchiene::SetNotifyID(LONG id) {
    const LONG previous = CommonObjectMultiButton::SetNotifyID(id);
    if (GetNotifyID() != 0)
        RequestTriggerEvents(GetID(), CommonObjectScroller::kRailHeld, GetID(), m_nFirstDelay, m_nRepeatInterval);
    return previous;
}

void CommonObjectScrollSchiene::PageTowardMouse() {
    Page* page = GetCurrentPage();
    if (page == nullptr) return;
    POINT mouse{0, 0};
    page->GetMousePos(&mouse);
    CommonObjectScroller::PageRequest request{static_cast<uint8_t>(m_bHorizontal ? 1 : 0),
                                              static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y)};
    HWND window = page->m_hWnd;
    if (IsPageWindow(window)) {
        // Each offset is a signed 16-bit half, so the cast keeps negative values: 0xFFF6 becomes
        // -10, and 1 is then added.
        request.x += static_cast<short>(GetWindowLongA(window, kOffsetXLong) & 0xFFFF) + 1;
        request.y += static_cast<short>((GetWindowLongA(window, kOffsetYLong) >> 16) & 0xFFFF) + 1;
    }
    // The request is a local variable, so its address is good only during the call.
    SendEvent(GetNotifyID(), CommonObjectScroller::kPageToward, &request, 0);
}

bool CommonObjectScrollSchiene::HandleEvent(COEvent* event) {
    if (event->message != CommonObjectScroller::kRailHeld) return CommonObject::HandleEvent(event);
    // Setting the notify id to 0 does not withdraw the subscription, so the id is tested again for
    // each event.
    if (GetNotifyID() != 0) PageTowardMouse();
    return true;
}
