// What the host test asks of the stand-in library: the page class "HostPage"
// that the test project's main page "Main" names, served by the stand-in
// page-class library.  A host page is an engine page in the engine window it
// is given, with the engine's own start (its screen from the project, its
// size from its compiled script); it ends with a given code at the end of
// the first turn after which its window has presented a frame since the
// page was made, and remembers when that was.  Loaded before the engine
// library under test, which it links.
#include <chrono>
#include <cstdint>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"

namespace {

// Turns without a frame after which a host page gives up.
constexpr int kMaxTurns = 1000;
// The code a host page ends with when no frame came.
constexpr int kNoFrame = -2;

struct HostRun {
    int code = 0;
    int64_t firstFrame = 0;  // steady clock, nanoseconds; 0 until a frame
};

HostRun& Runs() {
    static HostRun run;
    return run;
}

class HostPage : public Page {
public:
    HostPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
             const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag)
        : Page(window, project, mother, x, y, z, script, param, slot, opener, placement, drag),
          presentsBefore_(platform::WindowPresentCount(m_hWnd)) {}

    // A host page always moves on: its turns never wait for input.  Its
    // first turn asks for its whole window to be painted, as a window shown
    // for the page would, so a window that showed a page before shows this
    // one too.
    void DuringRunLoopHookBefore(DWORD time) override {
        Page::DuringRunLoopHookBefore(time);
        SetMaxWait(0);
        if (m_nInitState == 2 && !painted_) {
            painted_ = true;
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
    }

    void DuringRunLoopHookAfter(DWORD time) override {
        Page::DuringRunLoopHookAfter(time);
        if (m_nInitState != 2 || ended_) return;
        if (platform::WindowPresentCount(m_hWnd) > presentsBefore_) {
            if (Runs().firstFrame == 0) {
                Runs().firstFrame = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();
            }
            End(Runs().code);
        } else if (++turns_ >= kMaxTurns) {
            End(kNoFrame);
        }
    }

private:
    void End(int code) {
        ended_ = true;
        Abort(code);
    }

    const int presentsBefore_;  // what the window showed before the page
    int turns_ = 0;
    bool painted_ = false;
    bool ended_ = false;
};

Page* MakeHostPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                   const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag) {
    return new HostPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

}  // namespace

extern "C" {

// Gives the project the library of the class "HostPage"; its pages end with
// `code`.
__attribute__((visibility("default"))) void HostServePages(Project* project, int code) {
    Runs() = HostRun{code, 0};
    project->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"HostPage", &MakeHostPage}}));
}

// When a host page first saw its window presented (steady clock,
// nanoseconds), 0 when none did since HostServePages.
__attribute__((visibility("default"))) int64_t HostFirstFrame() { return Runs().firstFrame; }

}  // extern "C"
