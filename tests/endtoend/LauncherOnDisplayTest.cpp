// The launchers playing the compiled sample as processes on an X display
// with the SDL backend: ctest runs this program under xvfb-run (a 24-bit
// screen larger than the launcher's frame).  The launcher of the build under test (OZMAR_ENDTOEND_BUILD) is
// started on the sample's archive; the test takes screenshots of its window
// with xwd until the start page shows exactly as reviewed (the picture the
// headless runs of EngineLibraryTest.cpp also show), clicks the page's
// button with xdotool, waits for the 256-colour page as reviewed and for
// each of the walker's three stops on its way across as reviewed, and lets
// the sample end by itself: the launcher exits with code 0.
//
// Without an X display (xvfb-run missing) or without xwd and xdotool the
// tests skip; tools/setup-debian installs all three.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/Processes.h"
#include "tests/endtoend/SampleRun.h"

namespace endtoend {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
            GTEST_SKIP() << "no X display: xvfb-run is missing (tools/setup-debian installs it)";
        }
        if (FindProgram("xwd").empty() || FindProgram("xdotool").empty()) {
            GTEST_SKIP() << "xwd or xdotool is missing (tools/setup-debian installs them)";
        }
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
    // its own (none) and the SDL backend.
    void StartLauncher() {
        const std::string registry = (folder_ / "registry").string();
        launcher_ =
            Start({LauncherPath(), "OzmarSample", SampleArchive(), "Server=None"},
                  {"OZMAR_WINDOW_BACKEND=sdl", "SDL_AUDIODRIVER=dummy", "OZMAR_MACHINE_REGISTRY=" + registry,
                   "OZMAR_USER_REGISTRY=" + registry + "-user", "XDG_CONFIG_HOME=" + (folder_ / "config").string()});
        ASSERT_GT(launcher_, 0) << LauncherPath();
    }

    // The launcher's visible window, found within 60 s; 0 when none.
    std::string LauncherWindow() {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline) {
            const auto found = Output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(launcher_)},
                                      (folder_ / "search.txt").string());
            if (found && !found->empty()) return found->substr(0, found->find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    Picture Screenshot(const std::string& window) {
        const std::string dump = (folder_ / "window.xwd").string();
        if (!Output({"xwd", "-silent", "-id", window}, dump)) return {};
        std::ifstream in(dump, std::ios::binary);
        return ReadXwd(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }

    // Takes screenshots until `expected` shows in the window, for at most
    // `limit`; where it shows.
    std::optional<std::pair<int, int>> WaitFor(const std::string& window, const Picture& expected,
                                               std::chrono::milliseconds limit, Picture& last) {
        const auto deadline = Clock::now() + limit;
        do {
            last = Screenshot(window);
            if (auto at = Locate(last, expected)) return at;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

    static std::string LauncherPath() { return Authoring() ? OZMAR_LAUNCORIX_PROGRAM : OZMAR_LAUNCORA_PROGRAM; }

    std::filesystem::path folder_;
    pid_t launcher_ = -1;
};

TEST_F(LauncherOnDisplay, ShowsTheStartPageAsReviewedAndTheClickReachesThe256ColourPageAndItsWalker) {
    const Picture start = Reviewed(kStartPage);
    const Picture walk = Reviewed(kWalkPage);
    ASSERT_FALSE(start.Empty() || walk.Empty());
    // The start page draws its own pointer where the X pointer is: away
    // from the window (in the screen's far corner), as in the headless runs,
    // it draws none.
    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "10000", "10000"})), 0);
    StartLauncher();
    const std::string window = LauncherWindow();
    ASSERT_FALSE(window.empty()) << "the launcher showed no window";

    // The start page goes on by itself after ten seconds.
    Picture last;
    const auto page = WaitFor(window, start, 8s, last);
    if (!page) OfferForReview("display-" + std::string(kStartPage), last);
    ASSERT_TRUE(page) << "the start page as reviewed never showed in the window";

    ASSERT_EQ(Wait(Start({"xdotool", "mousemove", "--window", window, std::to_string(page->first + kGoX),
                          std::to_string(page->second + kGoY), "click", "1"})),
              0);
    // The walker comes out three seconds after the page shows.
    const auto walkPage = WaitFor(window, walk, 3s, last);
    if (!walkPage) OfferForReview("display-" + std::string(kWalkPage), last);
    EXPECT_EQ(walkPage, page) << "the 256-colour page as reviewed did not show after the click";

    // Then it walks across and stands still three times on its way, each
    // stop as reviewed, in order.
    for (const char* name : kWalkerPages) {
        const auto stop = WaitFor(window, Reviewed(name), 6s, last);
        if (!stop) OfferForReview("display-" + std::string(name), last);
        EXPECT_EQ(stop, page) << "the walker's stop as reviewed in " << name << " did not show";
    }

    // The sample ends by itself.
    EXPECT_EQ(Wait(launcher_), 0);
    launcher_ = -1;
}

}  // namespace
}  // namespace endtoend
