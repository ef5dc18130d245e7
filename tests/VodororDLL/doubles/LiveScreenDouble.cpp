/*
 * Logs calls on screens, in order and with the screen's address, into one shared state that tests
 * set up and read. Nothing is drawn or loaded; activation results and hit tests come from what the
 * test put into that state.
 */
#include "tests/VodororDLL/doubles/LiveScreenDouble.h"

namespace doubles {

ScreenServices& Screens() {
    static ScreenServices services;
    return services;
}

// Returns copies, so the result stays valid when the log grows or is emptied.
std::vector<std::string> CallsOf(const LiveScreen* screen) {
    std::vector<std::string> calls;
    for (const auto& call : Screens().calls) {
        if (call.screen == screen) calls.push_back(call.call);
    }
    return calls;
}

}  // namespace doubles

namespace {

void Record(const LiveScreen* screen, std::string call) { doubles::Screens().calls.push_back({screen, std::move(call)}); }

std::string Size(long width, long height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

// Size and page are really stored, since code that uses the screen may read these fields; the
// project is ignored.
LiveScreen256::LiveScreen256(Project*, long width, long height, Page* page) {
    m_nSizeX = width;
    m_nSizeY = height;
    m_pPage = page;
    Record(this, "new256 " + Size(width, height));
}

LiveScreen16M::LiveScreen16M(Project*, long width, long height, Page* page) {
    m_nSizeX = width;
    m_nSizeY = height;
    m_pPage = page;
    Record(this, "new16M " + Size(width, height));
}

int LiveScreen::Activate(CObList*, const char* name, SoundServer*) {
    const std::string screenName = name != nullptr ? name : "";
    Record(this, "activate " + screenName);
    // The call is logged before the outcome is decided, so failed activations appear too. A screen
    // named in failing gives 1, any other 0.
    return doubles::Screens().failing.count(screenName) != 0 ? 1 : 0;
}

void LiveScreen::Deactivate(SoundServer* sounds) { Record(this, sounds != nullptr ? "deactivate with sounds" : "deactivate"); }

void LiveScreen::GetBuffersFrom(LiveScreen*) { Record(this, "buffers from"); }

void LiveScreen::ReleaseBuffers() { Record(this, "release buffers"); }

void LiveScreen::Redraw(HWND) { Record(this, "redraw"); }

void LiveScreen::AnimationCycle(HWND, DWORD time) { Record(this, "cycle " + std::to_string(time)); }

void LiveScreen::LoadBaseObjects(BaseObject*, CObList*, Project*, SoundServer*) { Record(this, "load base objects"); }

void LiveScreen::UnloadBaseObjects(BaseObject*, CObList*, SoundServer*) { Record(this, "unload base objects"); }

// The point is ignored and no call is logged: the test's object is the answer everywhere, or null
// by default.
ActiveObject* LiveScreen::GetObjectAt(CPoint32) { return doubles::Screens().objectAt; }

TextObject* LiveScreen::GetTextAt(int, int) { return doubles::Screens().textAt; }

void LiveScreen::AssertPictureIsUnused(Picture*) { Record(this, "assert unused"); }
