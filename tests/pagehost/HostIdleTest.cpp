// The test host on a display, a settings page shown and left to itself: its
// turns wait for events as a launcher's run loop does (in SDL's wait on the
// X connection), so the process takes next to no processor time.  Runs
// under xvfb-run with the SDL backend (CTest pagehost.display); on the
// headless backend it skips.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/pagehost/PageHost.h"

namespace {

using namespace std::chrono_literals;

// The processor time the whole process (every thread) has taken so far.
std::chrono::microseconds ProcessorTimeOfHost() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    const auto micros = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
}

TEST(HostOnADisplay, AShownPageLeftToItselfTakesUnderOnePercentOfAProcessorOverTenSeconds) {
    pagehost::Host& host = pagehost::SharedHost();
    ASSERT_TRUE(host.Ready()) << host.Problem();
    if (!host.OnADisplay()) GTEST_SKIP() << "the host's window is headless (OZMAR_WINDOW_BACKEND=sdl on a display)";
    auto page = host.Open("Sepia");
    ASSERT_TRUE(page) << host.Problem();
    page->Show();
    page->Move(2, 2, false);
    page->Wait(100);
    page->Idle(1s);  // the last paints and the X server's answers

    const auto startedAt = std::chrono::steady_clock::now();
    const auto startedWith = ProcessorTimeOfHost();
    page->Idle(10s);
    const auto used = ProcessorTimeOfHost() - startedWith;
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - startedAt);
    EXPECT_LT(used.count() * 100, took.count())
        << used.count() / 1000 << " ms of processor time in " << took.count() / 1000 << " ms left to itself";
    std::printf("the host left to itself: %lld ms of processor time in %lld ms\n",
                static_cast<long long>(used.count() / 1000), static_cast<long long>(took.count() / 1000));
    page->Close();
}

}  // namespace
