#pragma once
// A stand-in for the drawing screens' life, for the engine's tests: every
// call on a screen is recorded in order, screens activate unless the test
// names them as failing, and a test screen takes its page and base objects
// from the test.
#include <set>
#include <string>
#include <vector>

#include "VodororDLL/runtime/BaseObject.h"
#include "VodororDLL/runtime/LiveScreen.h"

namespace doubles {

struct ScreenCall {
    const LiveScreen* screen;
    std::string call;  // "new256 640x480", "new16M ...", "activate <name>", "deactivate",
                       // "deactivate with sounds", "buffers from", "release buffers",
                       // "redraw", "cycle <time>", "load base objects", "unload base objects",
                       // "assert unused"
};

struct ScreenServices {
    std::vector<ScreenCall> calls;
    std::set<std::string> failing;  // screen names whose activation fails
    ActiveObject* objectAt = nullptr;
    TextObject* textAt = nullptr;
};

ScreenServices& Screens();

// Sets the state for its lifetime, then empties it again.
class ScopedScreens {
public:
    explicit ScopedScreens(ScreenServices services = {}) { Screens() = std::move(services); }
    ~ScopedScreens() { Screens() = ScreenServices{}; }
    ScopedScreens(const ScopedScreens&) = delete;
    ScopedScreens& operator=(const ScopedScreens&) = delete;
};

// The calls recorded for one screen, in order.
std::vector<std::string> CallsOf(const LiveScreen* screen);

// A screen of a page, with base objects the test loads on it.
class PageScreen : public LiveScreen {
public:
    explicit PageScreen(Page* page) { m_pPage = page; }
    void Load(BaseObject* object) { m_BaseObjects.AddTail(object); }
};

}  // namespace doubles
