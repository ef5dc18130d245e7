#pragma once
// A page made directly, without window, script or mother, for tests of the
// services that call into a page.  A screen the test gives it stays the
// test's.
#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace testing_pages {

class BarePage : public Page {
public:
    explicit BarePage(Project* project = nullptr)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    ~BarePage() override { m_pScreen = nullptr; }

    // The wait the page's next idle turn may take, which SetMaxWait lowers.
    DWORD MaxWait() const { return m_dwMaxWait; }
    void SetMaxWaitTo(DWORD ms) { m_dwMaxWait = ms; }
    // Sets the page's mouse position (page coordinates).
    void SetMouse(int x, int y) {
        m_input.m_nMouseX = static_cast<short>(x);
        m_input.m_nMouseY = static_cast<short>(y);
    }

    // Delivers the test's serializer list as the page's turn delivers its
    // own: when some serializer told the page it is triggered.
    void DeliverCallbacks(CallBackSerializerList& list) {
        if (m_timers.m_bCallbackTriggered.exchange(false)) list.SetTriggered();
        list.Deliver();
    }
};

}  // namespace testing_pages
