// The SDL backend's pointer on an X display, moved and pressed through
// xdotool (XTest) as a person's mouse would: ctest runs these tests under
// support/on-a-display and sets OZMAR_DISPLAY_POINTER_TESTS, since they take the
// display's pointer.  Elsewhere they skip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Platform/ui/Messages.h"
#include "Platform/ui/WindowBackend.h"
#include "Platform/ui/sdl/SdlWindowBackend.h"
#include "tests/support/DisplayWitness.h"

namespace {

using platform::ui::WindowInput;
using SdlPointerClock = std::chrono::steady_clock;

constexpr int kSdlPointerWindowLeft = 100;
constexpr int kSdlPointerWindowTop = 80;

class SdlPointerOnADisplay : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (std::getenv("OZMAR_DISPLAY_POINTER_TESTS") == nullptr || display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "runs only on a display of its own (ctest's SdlPointerOnADisplay entry)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
        // The pointer starts away from where the window will be.
        ASSERT_EQ(std::system("xdotool mousemove 20 20"), 0);
        backend_ = platform::ui::WindowBackendNamed("sdl");
        ASSERT_NE(backend_, nullptr);
        window_ = backend_->Open(kSdlPointerWindowLeft, kSdlPointerWindowTop, 240, 160, "pointer", true);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(platform::ui::SdlWindowBackend::VideoShowsWindows());
        // Shown once the display exposes it.
        ASSERT_TRUE(PumpUntil([](const WindowInput& input) { return input.expose; }))
            << "the window never showed within 10 s; " << testsupport::WhatTheDisplayShows("sdl-pointer-window");
        // The pointer enters the window, which without a window manager
        // gives it the focus; SDL drops a click within 10 ms of that, so
        // the focus change is pumped before anything is pressed.
        ASSERT_TRUE(Xdotool("mousemove 150 120", WM_MOUSEMOVE))
            << testsupport::WhatTheDisplayShows("sdl-pointer-enter");
        const auto settled = SdlPointerClock::now() + std::chrono::milliseconds(200);
        while (SdlPointerClock::now() < settled) {
            backend_->PumpEvents([](const WindowInput&) {});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Pumps the backend's events until one is `wanted`, for at most 10 s.
    template <typename Wanted>
    bool PumpUntil(Wanted wanted) {
        const auto deadline = SdlPointerClock::now() + std::chrono::seconds(10);
        bool seen = false;
        while (!seen && SdlPointerClock::now() < deadline) {
            backend_->PumpEvents([&](const WindowInput& input) { seen = seen || wanted(input); });
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return seen;
    }

    // Runs `xdotool <arguments>` and pumps until the window receives `message`.
    bool Xdotool(const std::string& arguments, UINT message) {
        if (std::system(("xdotool " + arguments).c_str()) != 0) return false;
        return PumpUntil([message](const WindowInput& input) { return input.message == message; });
    }

    platform::ui::WindowBackend* backend_ = nullptr;
    std::unique_ptr<platform::ui::NativeWindow> window_;
};

// While the left button is held the position follows every move, and after
// the release it is the latest move's, not the one before: the window's
// position on the screen plus the event's position in it.
TEST_F(SdlPointerOnADisplay, PositionAndLeftButtonFollowADrag) {
    struct Step {
        const char* xdotool;
        UINT arrives;
        POINT at;  // on the screen
        bool leftDown;
    };
    const Step steps[] = {
        {"mousemove 160 125", WM_MOUSEMOVE, {160, 125}, false},
        {"mousedown 1", WM_LBUTTONDOWN, {160, 125}, true},
        {"mousemove 220 170", WM_MOUSEMOVE, {220, 170}, true},
        {"mousemove 260 200", WM_MOUSEMOVE, {260, 200}, true},
        {"mouseup 1", WM_LBUTTONUP, {260, 200}, false},
        {"mousemove 180 140", WM_MOUSEMOVE, {180, 140}, false},
        {"mousemove 190 150", WM_MOUSEMOVE, {190, 150}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.xdotool);
        ASSERT_TRUE(Xdotool(step.xdotool, step.arrives)) << testsupport::WhatTheDisplayShows("sdl-pointer-drag");
        const POINT at = backend_->CursorPosition();
        EXPECT_EQ(at.x, step.at.x);
        EXPECT_EQ(at.y, step.at.y);
        EXPECT_EQ(backend_->KeyIsDown(VK_LBUTTON), step.leftDown);
    }
}

// SetCursorPos over the window answers at once; once the pointer has left
// the window, the display's own state answers again.
TEST_F(SdlPointerOnADisplay, AWarpAnswersAtOnceAndLeavingHandsBackToTheDisplay) {
    backend_->MovePointer(POINT{200, 130});
    POINT at = backend_->CursorPosition();
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 130);

    ASSERT_EQ(std::system("xdotool mousemove 600 500"), 0);
    const auto deadline = SdlPointerClock::now() + std::chrono::seconds(5);
    do {
        backend_->PumpEvents([](const WindowInput&) {});
        at = backend_->CursorPosition();
        if (at.x == 600 && at.y == 500) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (SdlPointerClock::now() < deadline);
    EXPECT_EQ(at.x, 600);
    EXPECT_EQ(at.y, 500);
}

}  // namespace
