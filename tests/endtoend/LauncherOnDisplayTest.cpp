// The launchers playing the compiled sample as processes on an X display
// with the SDL backend: ctest runs this program under support/on-a-display (a 24-bit
// screen larger than the launcher's frame).  The launcher of the build under test (OZMAR_ENDTOEND_BUILD) is
// started on the sample's archive; the test reads the launcher's window
// back from the X server (tests/support/XScreen.h) until the start page
// shows exactly as reviewed (the picture the headless runs of
// EngineLibraryTest.cpp also show), clicks the page's button with xdotool,
// waits for the 256-colour page as reviewed and for each of the walker's
// six stops on its way round as reviewed, and lets the sample end by
// itself: the launcher exits with code 0.  Another run clicks into the start
// page's name field and types into it with xdotool, and the field shows the
// text as the headless run typed it.  A third run watches the X server map
// the launcher's windows and checks that each shows its picture from the
// moment it is mapped, the frame the start page.  Where the screen does not show what
// is expected, both pictures are kept in display-differences/ beside the
// test program, and the failure names them.
//
// Without an X display (Xvfb missing) or without xdotool the tests
// skip; tools/setup-debian installs both.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/Processes.h"
#include "tests/endtoend/SampleRun.h"
#include "tests/support/DisplayWitness.h"
#include "tests/support/XScreen.h"

namespace endtoend {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a test waits for the next picture it expects.  On a quiet
// machine each comes within a second; a loaded one draws late, and each
// picture still stays its own time (the start page ten seconds, the
// 256-colour page two before the walker comes out, each stop two), which
// the screenshots, 50 ms apart, catch.  Only a picture that never shows
// takes the whole wait.
constexpr auto kPictureDeadline = 60s;

// Where `part` shows inside `whole` exactly; nullopt when nowhere.
std::optional<std::pair<int, int>> Locate(const Picture& whole, const Picture& part) {
    if (part.Empty()) return std::nullopt;
    const size_t row = static_cast<size_t>(part.width) * 3;
    for (int top = 0; top + part.height <= whole.height; ++top) {
        for (int left = 0; left + part.width <= whole.width; ++left) {
            bool same = true;
            for (int y = 0; y < part.height && same; ++y) {
                same = std::memcmp(whole.At(left, top + y), part.At(0, y), row) == 0;
            }
            if (same) return std::make_pair(left, top);
        }
    }
    return std::nullopt;
}

class LauncherOnDisplay : public testing::Test {
protected:
    void SetUp() override {
        if (LauncherPath().empty()) GTEST_SKIP() << "the launchers are not part of this build";
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            GTEST_SKIP() << "no X display: Xvfb is missing (tools/setup-debian installs it)";
        }
        if (FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is missing (tools/setup-debian installs it)";
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-endtoend-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        if (launcher_ > 0) {
            kill(launcher_, SIGKILL);
            Wait(launcher_);
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // Starts the build's launcher on the sample's archive, with settings of
    // its own (none) and the SDL backend, and `more` arguments.
    void StartLauncher(const std::vector<std::string>& more = {}) {
        const std::string registry = (folder_ / "registry").string();
        std::vector<std::string> arguments{LauncherPath(), "OzmarSample", SampleArchive(), "Server=None"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        launcher_ =
            Start(arguments,
                  {"OZMAR_WINDOW_BACKEND=sdl", "SDL_AUDIODRIVER=dummy", "OZMAR_MACHINE_REGISTRY=" + registry,
                   "OZMAR_USER_REGISTRY=" + registry + "-user", "XDG_CONFIG_HOME=" + (folder_ / "config").string()});
        ASSERT_GT(launcher_, 0) << LauncherPath();
    }

    // The launcher's visible window large enough for a page (not the
    // product's picture that shows while the sample loads), found within
    // 60 s; empty when none.
    std::string LauncherWindow() {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline) {
            const auto found = Output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(launcher_)},
                                      (folder_ / "search.txt").string());
            for (size_t at = 0; found && at < found->size();) {
                const size_t end = std::min(found->find('\n', at), found->size());
                const std::string window = found->substr(at, end - at);
                int left = 0, top = 0, width = 0, height = 0;
                if (testsupport::XWindowBox(std::strtoul(window.c_str(), nullptr, 10), &left, &top, &width, &height) &&
                    width >= kPageWidth && height >= kPageHeight)
                    return window;
                at = end + 1;
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The launcher's window as the X server shows it now; empty when it
    // cannot be read.
    static Picture Screenshot(const std::string& window) {
        int left = 0, top = 0, width = 0, height = 0;
        if (!testsupport::XWindowBox(std::strtoul(window.c_str(), nullptr, 10), &left, &top, &width, &height))
            return {};
        return testsupport::XScreenBlock(left, top, width, height);
    }

    // Takes screenshots until `expected` shows in the window, for at most
    // `limit`; where it shows.  When it does not, the last screenshot (the
    // block where the page was, or the window's corner) and the expected
    // picture are kept, the failure message in `failure`.
    std::optional<std::pair<int, int>> WaitFor(const std::string& window, const std::string& name,
                                               const Picture& expected, std::chrono::milliseconds limit,
                                               std::string& failure, std::pair<int, int> pageAt = {0, 0}) {
        const auto deadline = Clock::now() + limit;
        failure.clear();
        Picture last;
        do {
            last = Screenshot(window);
            if (auto at = Locate(last, expected)) return at;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        OfferForReview("display-" + name, last);
        Picture shown = last.Crop(pageAt.first, pageAt.second, expected.width, expected.height);
        if (shown.Empty()) shown = last;
        std::string stem = Build() + "-" + name;
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
        failure = testsupport::KeepDifference(OZMAR_DISPLAY_DIFFERENCES, stem, shown, expected) + "\n" +
                  testsupport::WhatTheDisplayShows("endtoend-" + stem);
        return std::nullopt;
    }

    static std::string LauncherPath() { return Authoring() ? OZMAR_LAUNCORIX_PROGRAM : OZMAR_LAUNCORA_PROGRAM; }

    std::filesystem::path folder_;
    pid_t launcher_ = -1;
};

// As play-sample starts it, with the product "sample": the launcher shows
// the product's picture (out/sample.png) on a thread of its own while the
// sample loads, and closes it there.
TEST_F(LauncherOnDisplay, ShowsTheStartPageAsReviewedAndTheClickReachesThe256ColourPageAndItsWalker) {
    const Picture start = Reviewed(kStartPage);
    const Picture walk = Reviewed(kWalkPage);
    ASSERT_FALSE(start.Empty() || walk.Empty());
    // The start page draws its own pointer where the X pointer is: away
    // from the window (in the screen's far corner), as in the headless runs,
    // it draws none.
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "10000", "10000"})), 0);
    StartLauncher({"product=sample"});
    const std::string window = LauncherWindow();
    ASSERT_FALSE(window.empty()) << "the launcher showed no window within 60 s; "
                                 << testsupport::WhatTheDisplayShows("endtoend-" + Build() + "-no-window");

    // The start page goes on by itself after ten seconds.
    std::string failure;
    const auto page = WaitFor(window, kStartPage, start, kPictureDeadline, failure);
    ASSERT_TRUE(page) << "the start page as reviewed never showed in the window: " << failure;

    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "--window", window, std::to_string(page->first + kGoX),
                          std::to_string(page->second + kGoY), "click", "1"})),
              0);
    // The walker comes out two seconds after the page shows.
    const auto walkPage = WaitFor(window, kWalkPage, walk, kPictureDeadline, failure, *page);
    EXPECT_EQ(walkPage, page) << "the 256-colour page as reviewed did not show after the click: " << failure;

    // Then it walks round and stands still six times on its way, facing a
    // way of each quarter of the compass, each stop as reviewed, in order.
    for (const char* name : kWalkerPages) {
        const auto stop = WaitFor(window, name, Reviewed(name), kPictureDeadline, failure, *page);
        EXPECT_EQ(stop, page) << "the walker's stop as reviewed in " << name << " did not show: " << failure;
    }

    // The sample ends by itself.
    EXPECT_EQ(Wait(launcher_), 0);
    launcher_ = -1;
}

// A window is mapped only with its picture: the X server shows each of the
// launcher's windows (the product's picture while the sample loads, then
// the frame) with its content from the moment it maps it, so the frame
// first shows the start page, never a black one.  Each window is read back
// as its map is seen (tests/support/XScreen.h).  The product's picture lasts
// only as long as the load: on a loaded machine it can be gone before its
// map is read, or the load can end before its thread maps it, so the frame
// is the window that must be seen.
TEST_F(LauncherOnDisplay, EveryWindowIsFirstSeenWithItsPictureAndTheFrameWithTheStartPage) {
    const Picture start = Reviewed(kStartPage);
    ASSERT_FALSE(start.Empty());
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "10000", "10000"})), 0);
    testsupport::XMapWatcher watcher;
    ASSERT_TRUE(watcher.Watching());
    StartLauncher({"product=sample"});
    int windows = 0;
    for (;;) {
        unsigned long window = 0;
        const Picture first = watcher.NextMapped(2, 2, 60000, &window);
        ASSERT_FALSE(first.Empty()) << "no further window was mapped after " << windows;
        ++windows;
        const bool black = std::all_of(first.bgr.begin(), first.bgr.end(), [](uint8_t v) { return v == 0; });
        EXPECT_FALSE(black) << "window " << window << " (" << first.width << " x " << first.height
                            << ") was mapped all black";
        if (first.width < kPageWidth || first.height < kPageHeight) continue;  // the product's picture
        if (!Locate(first, start)) {
            OfferForReview("display-first-map", first);
            ADD_FAILURE() << "the frame was mapped without the start page as reviewed: "
                          << testsupport::KeepDifference(OZMAR_DISPLAY_DIFFERENCES, Build() + "-first-map",
                                                         first.Crop(0, 0, start.width, start.height), start);
        }
        break;
    }
}

// Keys typed with xdotool, as a person types them after a click into the
// start page's name field, reach the field through SDL's key events: the
// page shows the text (and its pointer where it clicked) as the headless
// run (EngineLibraryTest.cpp) shows it; the button then leads to the
// 256-colour page, which greets the typed name (the sample's page-class
// library, loaded beside the archive by either engine build).
TEST_F(LauncherOnDisplay, TypedKeysShowInTheStartPagesNameFieldAndTheWalkPageGreetsThemAsInTheHeadlessRun) {
    const Picture start = Reviewed(kStartPage);
    const Picture typed = Reviewed(kTypedPage);
    const Picture greeted = Reviewed(kGreetedPage);
    ASSERT_FALSE(start.Empty() || typed.Empty() || greeted.Empty());
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "10000", "10000"})), 0);
    StartLauncher();
    const std::string window = LauncherWindow();
    ASSERT_FALSE(window.empty()) << "the launcher showed no window within 60 s; "
                                 << testsupport::WhatTheDisplayShows("endtoend-" + Build() + "-no-window");
    std::string failure;
    // Typed within the ten seconds the start page stays.
    const auto page = WaitFor(window, kStartPage, start, kPictureDeadline, failure);
    ASSERT_TRUE(page) << "the start page as reviewed never showed in the window: " << failure;
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "--window", window, std::to_string(page->first + kNameX),
                          std::to_string(page->second + kNameY), "click", "1"})),
              0);
    ASSERT_EQ(Wait(Start({"xdotool", "windowfocus", "--sync", window})), 0);
    ASSERT_EQ(Wait(Start({"xdotool", "type", kTypedName})), 0);
    const auto shown = WaitFor(window, kTypedPage, typed, kPictureDeadline, failure, *page);
    ASSERT_EQ(shown, page) << "the name field did not show \"" << kTypedName << "\" as the headless run: " << failure;
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "--window", window, std::to_string(page->first + kGoX),
                          std::to_string(page->second + kGoY), "click", "1"})),
              0);
    const auto greets = WaitFor(window, kGreetedPage, greeted, kPictureDeadline, failure, *page);
    EXPECT_EQ(greets, page) << "the 256-colour page did not greet \"" << kTypedName << "\" as the headless run: "
                            << failure;
}

}  // namespace
}  // namespace endtoend
