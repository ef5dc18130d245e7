/*
 * Checks how the colour picker's hook turns input into two static flags, one for a pick and one
 * for a cancel. The classifier tests hand messages straight to the hook procedure, while the
 * display test sends real input through the X server and waits for the flags to change.
 * Constructing a hook clears the flags and tries to grab the input; destroying it ends the grab
 * but leaves the flags readable. Because this state is static, it carries over from one test to
 * the next, so each test sets or clears what it relies on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "colorpick_hook/QVHook.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Runs one message through the hook procedure, which finds the MSG through its LPARAM and must
// answer 0. Both flags are cleared first, so what they hold afterwards comes from this message
// alone.
bool Classify(UINT message, WPARAM wParam = 0) {
    CQVHook::m_bClicked = false;
    CQVHook::m_bEscaped = false;
    MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    EXPECT_EQ(CQVHook::ColorpickHook(0, 0, reinterpret_cast<LPARAM>(&msg)), 0);
    return true;
}

TEST(QVHookClassifier, PicksOnButtonsAndSpaceCancelsOnEscape) {
    struct Case {
        UINT message;
        WPARAM key;
        bool clicked;
        bool escaped;
    };
    // The rows expecting two false values are near misses: another key, space as a system key,
    // releases and a double click. Both flags are compared for every row, so a pick that also set
    // the cancel flag would fail.
    const Case cases[] = {
        {WM_LBUTTONDOWN, 0, true, false},   {WM_RBUTTONDOWN, 0, true, false},
        {WM_MBUTTONDOWN, 0, true, false},   {WM_NCLBUTTONDOWN, 0, true, false},
        {WM_NCRBUTTONDOWN, 0, true, false}, {WM_NCMBUTTONDOWN, 0, true, false},
        {WM_KEYDOWN, VK_SPACE, true, false}, {WM_KEYDOWN, VK_ESCAPE, false, true},
        {WM_KEYDOWN, VK_RETURN, false, false}, {WM_SYSKEYDOWN, VK_SPACE, false, false},
        {WM_LBUTTONUP, 0, false, false},    {WM_RBUTTONUP, 0, false, false},
        {WM_LBUTTONDBLCLK, 0, false, false}, {WM_KEYUP, VK_ESCAPE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.key);
        Classify(c.message, c.key);
        EXPECT_EQ(CQVHook::m_bClicked.load(), c.clicked);
        EXPECT_EQ(CQVHook::m_bEscaped.load(), c.escaped);
    }
}

TEST(QVHookClassifier, FlagsOutliveTheObjectAndTheNextOneClearsThem) {
    {
        CQVHook hook;
        Classify(WM_KEYDOWN, VK_ESCAPE);
        // Set after Classify, which would otherwise clear it again.
        CQVHook::m_bClicked = true;
    }
    EXPECT_FALSE(CQVHook::m_bIsActive.load());
    EXPECT_TRUE(CQVHook::m_bClicked.load());
    EXPECT_TRUE(CQVHook::m_bEscaped.load());
    CQVHook next;
    EXPECT_FALSE(CQVHook::m_bClicked.load());
    EXPECT_FALSE(CQVHook::m_bEscaped.load());
}

TEST(QVHookClassifier, WithoutADisplayTheGrabFailsWithItsCode) {
    const char* display = std::getenv("DISPLAY");
    // Copied before the variable is removed, since the pointer from getenv may not stay valid once
    // the environment changes.
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    // Cleared so that the code checked below can only come from this construction.
    CQVHook::m_dwErrHook = 0;
    {
        CQVHook hook;
        EXPECT_FALSE(CQVHook::m_bIsActive.load());
        EXPECT_EQ(CQVHook::m_hColorpickHook.load(), nullptr);
        EXPECT_EQ(CQVHook::m_dwErrHook, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    }
    // Puts the display back for later tests in this process; a variable that was not set stays
    // unset.
    if (display != nullptr) ::setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(CQVHook::m_hCursorPipette, nullptr);
}

// Polls every 10 ms for up to 10 seconds, as the flag is set from another thread. The last load
// decides, so a flag raised just as the time runs out still counts.
bool WaitFor(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return flag.load();
}

// Under a virtual X display (support/on-a-display): input sent through XTest reaches the
// flags through the grab.
TEST(QVHookOnADisplay, AButtonPickAndEscapeCancel) {
    // A connection separate from the hook's, because the X server refuses a grab only when a
    // different client holds it.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) GTEST_SKIP() << "no X display";
    {
        CQVHook hook;
        ASSERT_TRUE(CQVHook::m_bIsActive.load()) << CQVHook::m_dwErrHook;
        // A second client cannot grab while the hook holds the pointer.
        EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime),
                  AlreadyGrabbed);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        // Xlib buffers requests, and WaitFor makes no Xlib call that would send them, so without
        // the flush the events could stay here until the wait expires.
        XFlush(display);
        EXPECT_TRUE(WaitFor(CQVHook::m_bClicked));
        EXPECT_FALSE(CQVHook::m_bEscaped.load());
        // Key codes depend on the server's keyboard mapping, so the code for Escape is looked up.
        const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, escape, True, CurrentTime);
        XTestFakeKeyEvent(display, escape, False, CurrentTime);
        XFlush(display);
        EXPECT_TRUE(WaitFor(CQVHook::m_bEscaped));
    }
    // The destructor ended the grab: another client may take it now.
    EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                           None, None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
}

}  // namespace
