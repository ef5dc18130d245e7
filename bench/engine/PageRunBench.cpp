// A page's turn against SDL2's event loop, on the headless window backend:
// the turn of an empty page against a bare SDL_PollEvent pass; how late a
// 30 ms page timer fires (median and 99th percentile) against SDL_AddTimer;
// and the CPU time an idle page takes against a thread idling in
// SDL_WaitEventTimeout.  The timer and idle rounds run once more with the
// page's window shown through SDL (on the X display, else SDL's dummy
// driver), where the page sleeps in SDL's event wait.
//
// Before timing, each pair checks that both sides do the same work: for the
// turn and the idle loop, one turn of the page and one SDL poll pass each
// take every one of a few posted messages and leave the queue empty; for the
// timer, one round on each side fires the timer once, not early.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "bench/support/WorkMismatch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kTimerMs = 30;
constexpr int kTimerRounds = 100;
constexpr int kCheckedMessages = 8;
// Both sides count their timers in whole milliseconds, so a timer may fire
// up to a millisecond before 30 ms of the wall clock have passed.
constexpr double kTimerEarlyMs = 1.0;

// A started page without script in an engine window, whose timers the
// benchmark sets.
class BenchPage : public Page {
public:
    BenchPage(AniWindow* window, Project* project)
        : Page(window, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        m_nInitState = 2;
    }
    static void Fired(DWORD) {
        sm_Fired = Clock::now();
        ++sm_Fires;
    }
    // Sets a timer in the next turn, as a script does.
    void SetTimerNextTurn(DWORD ms) { m_dwPending = ms; }
    void DuringRunLoopHookBefore(DWORD time) override {
        Page::DuringRunLoopHookBefore(time);
        if (m_dwPending != 0) {
            AddTimer(m_dwPending);
            sm_Set = Clock::now();
        }
        m_dwPending = 0;
    }
    void AddTimer(DWORD ms) {
        if (m_timers.m_Timers.empty()) m_timers.m_dwLastTimerCheck = animTimeGetTime();
        auto* timer = new TimerCallback;
        timer->m_dwRemaining = ms;
        timer->m_pDirectCallback = &BenchPage::Fired;
        m_timers.m_Timers.push_back(timer);
    }
    bool HasTimers() const { return m_dwPending != 0 || !m_timers.m_Timers.empty(); }
    static Clock::time_point sm_Set;
    static Clock::time_point sm_Fired;
    static int sm_Fires;

private:
    DWORD m_dwPending = 0;
};

Clock::time_point BenchPage::sm_Set;
Clock::time_point BenchPage::sm_Fired;
int BenchPage::sm_Fires = 0;

// A project and an engine window on the backend (headless by default), and
// a page in it.
struct Scene {
    // A window shown through SDL lets SDL wait on the display's connection.
    explicit Scene(const char* backend = "headless") : chosen(backend) {
        if (std::string_view(backend) != "headless") ShowWindow(window.GetHWnd(), SW_SHOW);
    }
    platform::ScopedWindowBackend chosen;
    Project project;
    RECT rect{0, 0, 320, 240};
    AniWindow window{nullptr, WS_POPUP, &rect, nullptr, 0};
    BenchPage* page = new BenchPage(&window, &project);
    ~Scene() { page->Kill(); }
};

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Median and 99th percentile of the lateness, in milliseconds.
void ReportLateness(benchmark::State& state, std::vector<double> late) {
    std::sort(late.begin(), late.end());
    if (late.empty()) return;
    state.counters["late_median_ms"] = late[late.size() / 2];
    state.counters["late_p99_ms"] = late[std::min(late.size() - 1, late.size() * 99 / 100)];
}

// ---- The same work -------------------------------------------------------------------

// The SDL backend's window, on the X display when there is one, else on
// SDL's dummy video driver.
const char* SdlBackend() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') setenv("SDL_VIDEODRIVER", "dummy", 0);
    return "sdl";
}

// True when one turn of the page on the backend takes every posted message
// and one SDL poll pass every pushed event, both leaving their queues empty;
// otherwise the benchmark stops with what was taken and left.
bool SameMessagesTaken(benchmark::State& state, const char* backend) {
    int pageLeft = 0;
    {
        Scene scene(backend);
        platform::ScopedMessageWaitLimit noWaiting(0);
        scene.page->Run();  // whatever the window's making queued
        for (int i = 0; i < kCheckedMessages; ++i) PostMessageA(scene.window.GetHWnd(), WM_USER, i, 0);
        scene.page->Run();
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ++pageLeft;
    }
    int sdlTaken = 0, sdlLeft = 0;
    SDL_Init(SDL_INIT_EVENTS);
    SDL_Event event{};
    while (SDL_PollEvent(&event)) {}
    for (int i = 0; i < kCheckedMessages; ++i) {
        SDL_Event user{};
        user.type = SDL_USEREVENT;
        user.user.code = i;
        SDL_PushEvent(&user);
    }
    while (SDL_PollEvent(&event)) sdlTaken += event.type == SDL_USEREVENT;
    while (SDL_PollEvent(&event)) ++sdlLeft;
    SDL_Quit();
    if (pageLeft == 0 && sdlTaken == kCheckedMessages && sdlLeft == 0) return true;
    benchsupport::StopOnMismatch(state, std::to_string(kCheckedMessages) + " messages posted: the page's turn left " +
                                            std::to_string(pageLeft) + " in the queue; SDL's poll pass took " +
                                            std::to_string(sdlTaken) + " and left " + std::to_string(sdlLeft));
    return false;
}

// One round of a 30 ms timer on the page: an input message wakes the idle
// page, whose turn sets the timer (as a script does on a click); then
// nothing moves until it fires.  Answers how late it fired, in ms.
double PageTimerRound(Scene& scene) {
    PostMessageA(scene.window.GetHWnd(), WM_USER, 0, 0);
    scene.page->SetTimerNextTurn(kTimerMs);
    while (scene.page->HasTimers()) scene.page->Run();
    return std::chrono::duration<double, std::milli>(BenchPage::sm_Fired - BenchPage::sm_Set).count() - kTimerMs;
}

struct SdlTimerRound {
    std::mutex mutex;
    std::condition_variable fired;
    int fires = 0;
    Clock::time_point at;
};

Uint32 SdlTimerFired(Uint32, void* data) {
    auto* round = static_cast<SdlTimerRound*>(data);
    std::lock_guard<std::mutex> hold(round->mutex);
    round->at = Clock::now();
    ++round->fires;
    round->fired.notify_one();
    return 0;
}

// One round of a 30 ms SDL timer (SDL's timers initialised); how late it
// fired, in ms, and how often.
double SdlTimerLateness(int& fires) {
    SdlTimerRound round;
    const Clock::time_point start = Clock::now();
    SDL_AddTimer(kTimerMs, &SdlTimerFired, &round);
    std::unique_lock<std::mutex> hold(round.mutex);
    round.fired.wait(hold, [&] { return round.fires > 0; });
    fires = round.fires;
    return std::chrono::duration<double, std::milli>(round.at - start).count() - kTimerMs;
}

// True when one round on each side fires its timer once and not early;
// otherwise the benchmark stops with the firings and the lateness.
bool SameTimerFired(benchmark::State& state, const char* backend) {
    double pageLate = 0;
    int pageFires = 0;
    {
        Scene scene(backend);
        BenchPage::sm_Fires = 0;
        pageLate = PageTimerRound(scene);
        pageFires = BenchPage::sm_Fires;
    }
    SDL_Init(SDL_INIT_TIMER);
    int sdlFires = 0;
    const double sdlLate = SdlTimerLateness(sdlFires);
    SDL_Quit();
    if (pageFires == 1 && sdlFires == 1 && pageLate >= -kTimerEarlyMs && sdlLate >= -kTimerEarlyMs) return true;
    benchsupport::StopOnMismatch(state, "a 30 ms timer fired " + std::to_string(pageFires) + " times on the page, " +
                                            std::to_string(pageLate) + " ms late; " + std::to_string(sdlFires) +
                                            " times through SDL, " + std::to_string(sdlLate) + " ms late");
    return false;
}

// ---- An empty turn ----------------------------------------------------------------

void BM_EmptyPageTurn(benchmark::State& state) {
    if (!SameMessagesTaken(state, "headless")) return;
    Scene scene;
    // The turn only looks for messages: an idle page would otherwise wait.
    platform::ScopedMessageWaitLimit noWaiting(0);
    for (auto _ : state) benchmark::DoNotOptimize(scene.page->Run());
}
BENCHMARK(BM_EmptyPageTurn);

void BM_Peer_SdlPollEventPass(benchmark::State& state) {
    if (!SameMessagesTaken(state, "headless")) return;
    SDL_Init(SDL_INIT_EVENTS);
    SDL_Event event;
    for (auto _ : state) {
        while (SDL_PollEvent(&event)) benchmark::DoNotOptimize(event.type);
    }
    SDL_Quit();
}
BENCHMARK(BM_Peer_SdlPollEventPass);

// ---- A 30 ms timer ----------------------------------------------------------------

void PageTimerLateness(benchmark::State& state, const char* backend) {
    if (!SameTimerFired(state, backend)) return;
    Scene scene(backend);
    std::vector<double> late;
    for (auto _ : state) late.push_back(PageTimerRound(scene));
    ReportLateness(state, late);
}
void BM_PageTimerLateness(benchmark::State& state) { PageTimerLateness(state, "headless"); }
BENCHMARK(BM_PageTimerLateness)->Iterations(kTimerRounds)->Unit(benchmark::kMillisecond);

void BM_PageTimerLatenessSdl(benchmark::State& state) { PageTimerLateness(state, SdlBackend()); }
BENCHMARK(BM_PageTimerLatenessSdl)->Iterations(kTimerRounds)->Unit(benchmark::kMillisecond);

void BM_Peer_SdlAddTimerLateness(benchmark::State& state) {
    if (!SameTimerFired(state, "headless")) return;
    SDL_Init(SDL_INIT_TIMER);
    std::vector<double> late;
    int fires = 0;
    for (auto _ : state) late.push_back(SdlTimerLateness(fires));
    ReportLateness(state, late);
    SDL_Quit();
}
BENCHMARK(BM_Peer_SdlAddTimerLateness)->Iterations(kTimerRounds)->Unit(benchmark::kMillisecond);

// ---- Idling -------------------------------------------------------------------------

// CPU milliseconds per second of wall time while the loop idles for 3 s.
constexpr auto kIdleTime = std::chrono::seconds(3);

void IdlePageCpu(benchmark::State& state, const char* backend) {
    if (!SameMessagesTaken(state, backend)) return;
    Scene scene(backend);
    for (auto _ : state) {
        const double cpu = CpuMs();
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < kIdleTime) scene.page->Run();
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.counters["cpu_ms_per_s"] = (CpuMs() - cpu) / wall * 1e3;
    }
}
void BM_IdlePageCpu(benchmark::State& state) { IdlePageCpu(state, "headless"); }
BENCHMARK(BM_IdlePageCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdlePageCpuSdl(benchmark::State& state) { IdlePageCpu(state, SdlBackend()); }
BENCHMARK(BM_IdlePageCpuSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_SdlIdleLoopCpu(benchmark::State& state) {
    if (!SameMessagesTaken(state, "headless")) return;
    SDL_Init(SDL_INIT_EVENTS);
    SDL_Event event;
    for (auto _ : state) {
        const double cpu = CpuMs();
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < kIdleTime) {
            if (SDL_WaitEventTimeout(&event, 1000)) benchmark::DoNotOptimize(event.type);
        }
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.counters["cpu_ms_per_s"] = (CpuMs() - cpu) / wall * 1e3;
    }
    SDL_Quit();
}
BENCHMARK(BM_Peer_SdlIdleLoopCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
