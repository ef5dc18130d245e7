// The test host on a display, a settings page shown and left to itself: its
// turns wait for events as a launcher's run loop does (in SDL's wait on the
// X connection), so nothing happens while nothing changes.  The test counts
// what the host does over the span (its turns, the waits they asked for, the
// frames presented) rather than the time it took: a loaded machine makes
// the host slower, never busier.  The processor share of an idle page is a
// benchmark figure (engine_bench, BM_IdlePageCpuSdl against SDL's own idle
// loop).  Runs under support/on-a-display with the SDL backend (CTest pagehost.display);
// on the headless backend it skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "tests/pagehost/PageHost.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kSpan = 3s;
// An idle page wakes at most ten times a second: its turns ask for waits of
// at least 100 ms (a settings page's asks 300 ms, the engine's longest is
// 1 s), and only the X server's events (focus, exposure, the pointer's
// crossing) may end a few of them early.
constexpr DWORD kShortestIdleWaitMs = 100;
constexpr int kEventTurns = 5;

std::string WaitList(const std::vector<DWORD>& waits) {
    std::string list;
    for (const DWORD wait : waits) list += (wait == INFINITE ? std::string("INFINITE") : std::to_string(wait)) + " ";
    return list;
}

TEST(HostOnADisplay, AShownPageLeftToItselfWaitsOutItsTurnsAndDrawsNothing) {
    pagehost::Host& host = pagehost::SharedHost();
    ASSERT_TRUE(host.Ready()) << host.Problem();
    if (!host.OnADisplay()) GTEST_SKIP() << "the host's window is headless (OZMAR_WINDOW_BACKEND=sdl on a display)";
    auto page = host.Open("Sepia");
    ASSERT_TRUE(page) << host.Problem();
    page->Show();
    page->Move(2, 2, false);
    page->Wait(100);
    page->Idle(1s);  // the last paints and the X server's answers

    const HWND window = host.Window()->GetHWnd();
    platform::TakeMessageWaits();
    const int presentedBefore = platform::WindowPresentCount(window);
    const int turns = page->Idle(kSpan);
    const std::vector<DWORD> waits = platform::TakeMessageWaits();
    const int presented = platform::WindowPresentCount(window) - presentedBefore;
    const std::string seen = std::to_string(turns) + " turns, " + std::to_string(presented) +
                             " frames presented, waits asked (ms): " + WaitList(waits);

    // A turn that does not wait asks for no wait at all: every turn waited.
    EXPECT_EQ(static_cast<int>(waits.size()), turns) << seen;
    // None asked for a short wait: no timer or moving thing keeps the page
    // awake.
    EXPECT_EQ(std::count_if(waits.begin(), waits.end(), [](DWORD wait) { return wait < kShortestIdleWaitMs; }), 0)
        << seen;
    // A loaded machine makes fewer turns, never more.
    EXPECT_LE(turns, static_cast<int>(kSpan / std::chrono::milliseconds(kShortestIdleWaitMs)) + kEventTurns) << seen;
    EXPECT_EQ(presented, 0) << seen;
    std::printf("the host left to itself for %lld s: %s\n", static_cast<long long>(kSpan / 1s), seen.c_str());
    page->Close();
}

}  // namespace
