// The compiled sample presentation played through an engine library as a
// launcher plays it: the library (OZMAR_ENDTOEND_BUILD names it, CMake gives
// its absolute path) opened with dlopen, its C interface found by name, the
// sample's archive for that build loaded and run in an engine window of the
// headless backend with the clock held, so that nothing moves but what the
// test does.  The program links no engine code and no test double: the
// engine window comes from the library's exported class, through its
// linker names.  One engine library per process; ctest runs the program
// once for each.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "tests/endtoend/SampleRun.h"

namespace endtoend {
namespace {

struct Project;
using LoadFunction = Project* (*)(const char*, const char*, int);
using RunFunction = int (*)(Project*, AniWindow*, const char*, const char*);
using UnloadFunction = void (*)(Project*);
using WindowConstructor = void (*)(AniWindow*, HWND, DWORD, RECT*, const char*, DWORD);
using WindowDestructor = void (*)(AniWindow*);
// The engine window's complete-object constructor and destructor.
const char kWindowConstructor[] = "_ZN9AniWindowC1EP6HWND__jP4RECTPKcj";
const char kWindowDestructor[] = "_ZN9AniWindowD1Ev";

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Picture Pixels(HWND window) {
    platform::WindowPixels shown = platform::HeadlessWindowPixels(window);
    return Picture{shown.width, shown.height, std::move(shown.bgr)};
}

// Whether `a` and `b` differ in size or in a pixel outside the 32-pixel
// square round `pointer`.
bool DiffersAwayFrom(const Picture& a, const Picture& b, POINT pointer) {
    if (a.width != b.width || a.height != b.height) return true;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::abs(x - pointer.x) < 16 && std::abs(y - pointer.y) < 16) continue;
            if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) return true;
        }
    }
    return false;
}

// The message waits of the thread that runs the project, counted by an
// observer in front of the test library's own (which keeps the waits short):
// a page waits for messages only in a turn after two that drew nothing.
std::atomic<std::thread::id> g_pageThread{};
std::atomic<int> g_pageWaits{0};
platform::MessageWaitObserver g_libraryObserver = nullptr;

DWORD CountPageWaits(DWORD milliseconds) {
    if (std::this_thread::get_id() == g_pageThread.load()) g_pageWaits.fetch_add(1);
    return g_libraryObserver != nullptr ? g_libraryObserver(milliseconds) : milliseconds;
}

// The clock a walk holds (installed in place of the test time's while the
// driver moves it), counting the page thread's readings.
std::atomic<DWORD> g_walkTime{0};
std::atomic<long> g_pageReadings{0};

bool WalkClock(DWORD* milliseconds) {
    *milliseconds = g_walkTime.load();
    if (std::this_thread::get_id() == g_pageThread.load()) g_pageReadings.fetch_add(1);
    return true;
}

// Counts the calling thread's message waits while the object lives.
class PageWaitsCounted {
public:
    PageWaitsCounted() {
        g_pageThread = std::this_thread::get_id();
        g_libraryObserver = platform::InstallMessageWaitObserver(&CountPageWaits);
    }
    ~PageWaitsCounted() {
        platform::InstallMessageWaitObserver(g_libraryObserver);
        g_pageThread = std::thread::id();
    }
    PageWaitsCounted(const PageWaitsCounted&) = delete;
    PageWaitsCounted& operator=(const PageWaitsCounted&) = delete;
};

// Drives a run from a thread of its own while the page thread runs the
// project: it waits for what the window shows to settle, clicks, and at the
// end moves the held clock on until the run has ended.  It keeps pace with
// the page thread, never with real time: however seldom that thread runs,
// it sees every moment the driver sets.
class RunDriver {
public:
    explicit RunDriver(HWND window) : window_(window) {}

    // What the window shows once it has presented a frame after `before`
    // presents and the page has gone idle on it (two message waits and no
    // present since), differing from `unlike` outside the 32-pixel square
    // round `pointer` (where a click leaves the page's own pointer drawn
    // while the next page loads); empty after 60 s.
    Picture Settled(int before, const Picture& unlike, POINT pointer = {-100, -100}) {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline && !ended_) {
            const int presents = platform::WindowPresentCount(window_);
            const int waits = g_pageWaits.load();
            if (presents <= before || !Waited(waits + 2, deadline)) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            if (platform::WindowPresentCount(window_) != presents) continue;
            Picture now = Pixels(window_);
            if (!now.Empty() && DiffersAwayFrom(now, unlike, pointer)) return now;
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    // Moves the held clock from `from` to `until` in steps of 10 ms, each
    // once the page thread has taken a turn at the step before, and counts
    // how many of `stops` the window showed, in order.  Answers what it
    // showed for at least 600 ms of that time, in order (the moments the
    // walker stands still), for review.
    std::vector<Picture> Walk(DWORD from, DWORD until, const std::vector<Picture>& stops, size_t& seen) {
        constexpr DWORD kStep = 10;
        constexpr DWORD kStill = 600;
        std::vector<Picture> stills;
        Picture shown;
        DWORD since = from;
        int presents = -1;
        seen = 0;
        g_walkTime = from;
        platform::InstallMillisecondClock(&WalkClock);
        for (DWORD now = from; now <= until && !ended_; now += kStep) {
            const long readingsBefore = g_pageReadings.load();
            g_walkTime = now;
            // Each turn of the page reads the time once, as it begins (a
            // reading elsewhere is rare): after three readings since the
            // clock moved, a turn that began at this time has ended.
            constexpr long kTurnReadings = 3;
            const auto deadline = Clock::now() + 60s;
            while (!ended_ && g_pageReadings.load() - readingsBefore < kTurnReadings) {
                if (Clock::now() >= deadline) {
                    ADD_FAILURE() << "the page thread took no turn within 60 s at " << now;
                    break;
                }
                std::this_thread::sleep_for(1ms);
            }
            const int count = platform::WindowPresentCount(window_);
            if (count == presents) continue;
            presents = count;
            Picture picture = Pixels(window_);
            if (picture.bgr == shown.bgr) continue;
            if (seen < stops.size() && picture.bgr == stops[seen].bgr) ++seen;
            if (now - since >= kStill && !shown.Empty()) stills.push_back(std::move(shown));
            shown = std::move(picture);
            since = now;
        }
        if (until - since >= kStill && !shown.Empty()) stills.push_back(std::move(shown));
        platform::SetTestTime(g_walkTime.load());  // the test time's own clock again
        return stills;
    }

    void Click(int x, int y) {
        using Input = platform::ui::WindowInput;
        platform::InjectWindowInput(window_, Input{0, WM_MOUSEMOVE, 0, 0, x, y, false, false});
        platform::InjectWindowInput(window_, Input{0, WM_LBUTTONDOWN, MK_LBUTTON, 0, x, y, false, false});
        platform::InjectWindowInput(window_, Input{0, WM_LBUTTONUP, 0, 0, x, y, false, false});
    }

    // Types letters as a keyboard does and a window backend delivers it:
    // key messages only (Shift held for a capital), whose characters the
    // page's message loop makes with the US layout.
    void Type(const std::string& letters) {
        using Input = platform::ui::WindowInput;
        auto key = [&](UINT message, int virtualKey) {
            const LPARAM data = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
            platform::InjectWindowInput(window_,
                                        Input{0, message, static_cast<WPARAM>(virtualKey), data, 0, 0, false, false});
        };
        for (const char letter : letters) {
            const bool capital = letter >= 'A' && letter <= 'Z';
            const int virtualKey = capital ? letter : letter - 'a' + 'A';
            if (capital) key(WM_KEYDOWN, VK_SHIFT);
            key(WM_KEYDOWN, virtualKey);
            key(WM_KEYUP, virtualKey);
            if (capital) key(WM_KEYUP, VK_SHIFT);
        }
    }

    // Moves the clock on in steps of a second until the run has ended; after
    // two minutes of that, closes the engine window.
    void FinishRun() {
        const auto deadline = Clock::now() + 120s;
        DWORD now = timeGetTime();
        while (!ended_ && Clock::now() < deadline) {
            now += 1000;
            platform::SetTestTime(now);
            std::this_thread::sleep_for(20ms);
        }
        if (!ended_) PostMessageA(window_, WM_CLOSE, 0, 0);
    }

    void Ended() { ended_ = true; }

private:
    // Whether the page thread has waited for messages `waits` times in all
    // before `deadline` (false once the run has ended).
    bool Waited(int waits, Clock::time_point deadline) const {
        while (g_pageWaits.load() < waits) {
            if (ended_ || Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    HWND window_;
    std::atomic<bool> ended_{false};
};

class EngineLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Build() == "Pelmorix" || Build() == "Pelmora") << "OZMAR_ENDTOEND_BUILD: " << Build();
        engine_ = dlopen(EngineLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engine_, nullptr) << dlerror();
    }

public:
    template <typename Function>
    static Function Resolve(const char* name) {
        return reinterpret_cast<Function>(dlsym(engine_, name));
    }

private:
    static inline void* engine_ = nullptr;
};

// One run of the sample in a headless engine window with the clock held at
// kStart; `drive` runs on a thread of its own meanwhile.  Answers the run's
// code.
constexpr DWORD kStart = 100000;

int RunSample(const std::function<void(RunDriver&, HWND)>& drive) {
    auto load = EngineLibrary::Resolve<LoadFunction>("VodororLoad");
    auto run = EngineLibrary::Resolve<RunFunction>("VodororRun");
    auto unload = EngineLibrary::Resolve<UnloadFunction>("VodororUnload");
    auto makeWindow = EngineLibrary::Resolve<WindowConstructor>(kWindowConstructor);
    auto killWindow = EngineLibrary::Resolve<WindowDestructor>(kWindowDestructor);
    EXPECT_TRUE(load && run && unload && makeWindow && killWindow);
    if (!(load && run && unload && makeWindow && killWindow)) return -100;

    platform::ScopedTestTime clock(kStart);
    // The page thread looks for messages at least every 2 ms of real time,
    // so that it keeps up with a clock the driver moves.
    platform::ScopedMessageWaitLimit looking(2);
    PageWaitsCounted counted;
    platform::ScopedWindowBackend headless("headless");
    EXPECT_TRUE(headless.Selected());
    auto* window = static_cast<AniWindow*>(::operator new(sizeof(AniWindow)));
    makeWindow(window, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, 0);
    const HWND shown = window->GetHWnd();

    int code = -100;
    Project* project = load(nullptr, SampleArchive().c_str(), 1);
    EXPECT_NE(project, nullptr) << SampleArchive();
    if (project != nullptr) {
        RunDriver driver(shown);
        std::thread thread([&] {
            drive(driver, shown);
            driver.FinishRun();
        });
        code = run(project, window, nullptr, nullptr);
        driver.Ended();
        thread.join();
        unload(project);
    }
    killWindow(window);
    ::operator delete(window);
    return code;
}

// The start page, the click, the 256-colour page, and the walker going round
// it: it sets out two seconds after the page shows and stands still six
// times on its way, each time as reviewed.
TEST_F(EngineLibrary, PlaysTheSampleFromItsStartPageThroughTheClickAndTheWalkToTheEnd) {
    std::vector<Picture> stops;
    for (const char* name : kWalkerPages) stops.push_back(Reviewed(name));
    Picture start;
    Picture walk;
    std::vector<Picture> stills;
    size_t seen = 0;
    const int code = RunSample([&](RunDriver& driver, HWND shown) {
        start = driver.Settled(0, {});
        if (start.Empty()) return;
        const int presents = platform::WindowPresentCount(shown);
        driver.Click(kGoX, kGoY);
        walk = driver.Settled(presents, start, POINT{kGoX, kGoY});
        if (walk.Empty()) return;
        stills = driver.Walk(kStart, kStart + kWalkerOut + kWalkerPastStops + 500, stops, seen);
    });
    EXPECT_EQ(code, 0);
    OfferForReview(kStartPage, start);
    OfferForReview(kWalkPage, walk);
    // The first still is the page before the walker sets out.
    for (size_t i = 1; i < stills.size() && i <= std::size(kWalkerPages); ++i) {
        OfferForReview(kWalkerPages[i - 1], stills[i]);
    }
    ASSERT_FALSE(start.Empty()) << "the start page never settled";
    EXPECT_EQ(Difference(Reviewed(kStartPage), start), "") << "the start page";
    ASSERT_FALSE(walk.Empty()) << "the click did not lead to a settled page";
    EXPECT_EQ(Difference(Reviewed(kWalkPage), walk), "") << "the 256-colour page";
    EXPECT_EQ(seen, std::size(kWalkerPages)) << "the walker's stops as reviewed that showed, in order";
}

// Keys typed after a click into the start page's name field show in it;
// the pointer stays where it clicked, and the page draws it there.  The
// button then leads to the 256-colour page, which greets the typed name.
TEST_F(EngineLibrary, KeysTypedAfterAClickIntoTheNameFieldShowInItAndTheWalkPageGreetsThem) {
    Picture start;
    Picture typed;
    Picture greeted;
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    const int code = RunSample([&](RunDriver& driver, HWND shown) {
        start = driver.Settled(0, {});
        if (start.Empty()) return;
        const int presents = platform::WindowPresentCount(shown);
        POINT field{kNameX, kNameY};
        ClientToScreen(shown, &field);
        platform::SetHeadlessCursorPos(field.x, field.y);
        driver.Click(kNameX, kNameY);
        driver.Type(kTypedName);
        typed = driver.Settled(presents, start);
        if (typed.Empty()) return;
        const int typedPresents = platform::WindowPresentCount(shown);
        driver.Click(kGoX, kGoY);
        greeted = driver.Settled(typedPresents, typed, POINT{kGoX, kGoY});
    });
    platform::SetHeadlessCursorPos(pointer.x, pointer.y);
    EXPECT_EQ(code, 0);
    OfferForReview(kTypedPage, typed);
    OfferForReview(kGreetedPage, greeted);
    ASSERT_FALSE(typed.Empty()) << "nothing typed showed";
    EXPECT_EQ(Difference(Reviewed(kTypedPage), typed), "") << "the name field after typing " << kTypedName;
    ASSERT_FALSE(greeted.Empty()) << "the click did not lead to a settled page";
    EXPECT_EQ(Difference(Reviewed(kGreetedPage), greeted), "") << "the 256-colour page greeting " << kTypedName;
}

// Without a click the start page's timer leads to the 256-colour page, whose
// own timer ends the run: the sample ends by itself.
TEST_F(EngineLibrary, TheSampleEndsByItselfThroughItsPageTimers) {
    Picture start;
    Picture walk;
    const int code = RunSample([&](RunDriver& driver, HWND shown) {
        start = driver.Settled(0, {});
        if (start.Empty()) return;
        const int presents = platform::WindowPresentCount(shown);
        platform::SetTestTime(kStart + 10000);
        walk = driver.Settled(presents, start);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Difference(Reviewed(kStartPage), start), "") << "the start page";
    EXPECT_EQ(Difference(Reviewed(kWalkPage), walk), "") << "the 256-colour page after ten seconds";
}

}  // namespace
}  // namespace endtoend
