#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "tests/Platform/ui/MessageQueueDrain.h"

namespace {

using Input = platform::ui::WindowInput;
using uitest::Drain;

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received>& Received_() {
    static std::vector<Received> log;
    return log;
}

// Answers WM_SETCURSOR with the handled flag when the window's user data says so.
LRESULT InputRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Received_().push_back(Received{window, message, wParam, lParam});
    if (message == WM_SETCURSOR && GetWindowLongPtrA(window, GWLP_USERDATA) != 0) return TRUE;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> MessagesOf(HWND window, UINT only = 0) {
    std::vector<UINT> messages;
    for (const Received& r : Received_()) {
        if (r.window == window && (only == 0 || r.message == only)) messages.push_back(r.message);
    }
    return messages;
}

// A headless top-level window 200 x 100 at (100, 50) with a child 30 x 40 at
// (10, 20), both of a class with a cursor.
struct Windows {
    explicit Windows(HCURSOR classCursor = nullptr) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = InputRecorder;
        windowClass.hCursor = classCursor;
        windowClass.lpszClassName = "PointerTestClass";
        RegisterClassA(&windowClass);
        platform::ScopedWindowBackend headless("headless");
        top = CreateWindowExA(0, "PointerTestClass", "", WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
        child = CreateWindowExA(0, "PointerTestClass", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, nullptr, nullptr,
                                nullptr);
        Drain();
        Received_().clear();
    }
    ~Windows() {
        DestroyWindow(top);
        UnregisterClassA("PointerTestClass", nullptr);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST(Cursors, SystemCursorsLoadOnceAndSetCursorShowsThemOnTheBackend) {
    platform::ScopedWindowBackend headless("headless");
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const HCURSOR none = LoadCursorA(nullptr, MAKEINTRESOURCE(32641));
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_NE(arrow, none);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ICON), none);
    EXPECT_EQ(platform::SystemCursorId(none), 32641);
    // Other ids and a module's cursors are not there.
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(32514)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, "arrow"), nullptr);

    SetCursor(arrow);
    EXPECT_EQ(SetCursor(none), arrow);
    EXPECT_EQ(GetCursor(), none);
    EXPECT_EQ(platform::HeadlessShownCursor(), 32641);
    EXPECT_EQ(SetCursor(nullptr), none);
    EXPECT_EQ(platform::HeadlessShownCursor(), 0);
    int unknown = 0;
    SetCursor(reinterpret_cast<HCURSOR>(&unknown));  // not a cursor of ours: the arrow
    EXPECT_EQ(platform::HeadlessShownCursor(), 32512);
    SetCursor(arrow);
}

// Backend mouse input asks the window under the pointer for its cursor
// before the mouse message arrives; the parent answers first, then the class
// cursor is shown.  With the mouse captured nothing is asked.
TEST(Cursors, PointerInputSendsSetCursorAndTheClassCursorIsShown) {
    Windows windows(LoadCursorA(nullptr, IDC_ICON));
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_MOUSEMOVE, 0, 0, 15, 25, false, false}));
    // Waiting for input only looks: the window is asked when messages are taken.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_TRUE(Received_().empty());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    ASSERT_EQ(MessagesOf(windows.child, WM_SETCURSOR).size(), 1u);
    const Received& asked = Received_().front();
    EXPECT_EQ(asked.window, windows.child);
    EXPECT_EQ(asked.wParam, reinterpret_cast<WPARAM>(windows.child));
    EXPECT_EQ(asked.lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(MessagesOf(windows.top, WM_SETCURSOR).size(), 1u);  // the parent was asked first
    EXPECT_EQ(platform::HeadlessShownCursor(), 32641);

    // A parent that handles it keeps the class cursor off.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SetWindowLongPtrA(windows.top, GWLP_USERDATA, 1);
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_MOUSEMOVE, 0, 0, 16, 25, false, false}));
    Drain();
    EXPECT_EQ(platform::HeadlessShownCursor(), 32512);

    Received_().clear();
    SetCapture(windows.top);
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_MOUSEMOVE, 0, 0, 17, 25, false, false}));
    Drain();
    ReleaseCapture();
    EXPECT_TRUE(MessagesOf(windows.top, WM_SETCURSOR).empty());
    EXPECT_TRUE(MessagesOf(windows.child, WM_SETCURSOR).empty());
}

TEST(ScreenMetrics, VirtualScreenFollowsTheScreenUntilSetAndWindowsHaveNoCaption) {
    platform::ScopedWindowBackend headless("headless");
    platform::SetHeadlessScreenSize(1024, 768);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
    platform::SetHeadlessVirtualScreen(RECT{-1280, -200, 1024, 768});
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // the primary screen stays
    platform::SetHeadlessVirtualScreen(RECT{0, 0, 0, 0});
    platform::SetHeadlessScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
    platform::SetHeadlessScreenSize(1024, 768);
}

TEST(EnabledWindows, DisablingSendsEnableDropsInputAndTakesTheFocus) {
    Windows windows;
    EXPECT_TRUE(IsWindowEnabled(windows.child));
    SetFocus(windows.child);
    Received_().clear();
    EXPECT_FALSE(EnableWindow(windows.child, FALSE));  // it was enabled
    EXPECT_TRUE(EnableWindow(windows.child, FALSE));   // no change: no message
    EXPECT_FALSE(IsWindowEnabled(windows.child));
    EXPECT_NE(GetWindowLongA(windows.child, GWL_STYLE) & static_cast<LONG>(WS_DISABLED), 0);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(MessagesOf(windows.child), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(0x1234)));
    EXPECT_FALSE(EnableWindow(reinterpret_cast<HWND>(0x1234), TRUE));

    // A click over the disabled child goes to the window beneath it.
    Received_().clear();
    ASSERT_TRUE(
        platform::InjectWindowInput(windows.top, Input{0, WM_LBUTTONDOWN, MK_LBUTTON, 0, 15, 25, false, false}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, windows.top);
    EXPECT_EQ(msg.lParam, MAKELPARAM(15, 25));
    EXPECT_EQ(platform::WindowAtScreenPoint(POINT{115, 75}), windows.top);

    // A disabled top-level window takes nothing, and is under no point.
    EnableWindow(windows.child, TRUE);
    EnableWindow(windows.top, FALSE);
    EXPECT_EQ(platform::WindowAtScreenPoint(POINT{115, 75}), nullptr);
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_LBUTTONUP, 0, 0, 15, 25, false, false}));
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_KEYDOWN, 'A', 1, 0, 0, false, false}));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(EnableWindow(windows.top, TRUE));  // it was disabled
    platform::ResetKeyState();
}

// The close box arrives as WM_SYSCOMMAND SC_CLOSE at the top-level window
// (not the focus); DefWindowProc turns it into WM_CLOSE, which a window may
// refuse by not passing it on.
TEST(CloseRequests, TheCloseBoxAsksThroughASystemCommand) {
    Windows windows;
    SetFocus(windows.child);
    ASSERT_TRUE(platform::InjectWindowInput(windows.top, Input{0, WM_SYSCOMMAND, SC_CLOSE, 0, 0, 0, false, false}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, windows.top);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    DispatchMessageA(&msg);
    EXPECT_EQ(MessagesOf(windows.top, WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(windows.top));  // DefWindowProc's WM_CLOSE destroys it
    EXPECT_FALSE(IsZoomed(windows.top));
}

TEST(PumpWaits, TheTimeoutAskedIsRecordedAndALimitShortensTheWait) {
    platform::TakeMessageWaits();
    {
        // Waits of ten minutes and for ever: with nothing posted, a wait for
        // ever that comes back at all shows that the limit held (one that did
        // not would stop the run at CTest's hang guard).
        platform::ScopedMessageWaitLimit instant(0);
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 600000, QS_ALLINPUT), WAIT_TIMEOUT);
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_TIMEOUT);
        PostMessageA(nullptr, WM_USER, 0, 0);
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_OBJECT_0);
        Drain();
    }
    EXPECT_EQ(platform::TakeMessageWaits(), (std::vector<DWORD>{600000, INFINITE, 30}));
    EXPECT_TRUE(platform::TakeMessageWaits().empty());

    // Without a limit the wait is as long as asked.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(platform::TakeMessageWaits(), (std::vector<DWORD>{30}));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 30, QS_ALLINPUT), 0xFFFFFFFFu);  // not asked to wait
    EXPECT_TRUE(platform::TakeMessageWaits().empty());

    // The log keeps the latest 256.
    platform::ScopedMessageWaitLimit instant(0);
    for (DWORD i = 0; i < 300; ++i) MsgWaitForMultipleObjects(0, nullptr, FALSE, i, QS_ALLINPUT);
    const std::vector<DWORD> waits = platform::TakeMessageWaits();
    ASSERT_EQ(waits.size(), 256u);
    EXPECT_EQ(waits.front(), 44u);
    EXPECT_EQ(waits.back(), 299u);
}

TEST(MessageWindows, TakeMessagesButShowNothingAndLieUnderNoPoint) {
    EXPECT_EQ(platform::CreateMessageWindow(nullptr), nullptr);
    HWND window = platform::CreateMessageWindow(InputRecorder);
    ASSERT_NE(window, nullptr);
    Received_().clear();
    EXPECT_TRUE(PostMessageA(window, WM_USER + 3, 7, 0));
    Drain();
    EXPECT_EQ(MessagesOf(window), (std::vector<UINT>{WM_USER + 3}));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(platform::HeadlessWindowPixels(window).width, 0);
    EXPECT_EQ(platform::WindowBackendName(window), "");
    EXPECT_EQ(platform::WindowAtScreenPoint(POINT{0, 0}), nullptr);
    HDC dc = GetDC(window);
    ReleaseDC(window, dc);
    EXPECT_TRUE(DestroyWindow(window));
}

// Through SDL (its dummy video driver): cursors are set on the video thread
// and the virtual screen is the displays' box.
TEST(WindowPointer, SdlBackendTakesCursorsAndAnswersTheVirtualScreen) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::ScopedWindowBackend sdl("sdl");
    ASSERT_TRUE(sdl.Selected());
    HWND window = platform::CreateWindowRecord(nullptr, 64, 48);
    for (LPCSTR id : {IDC_ICON, IDC_NO, IDC_ARROW}) {
        SetCursor(LoadCursorA(nullptr, id));
        Drain();
    }
    SetCursor(nullptr);
    Drain();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_GT(GetSystemMetrics(SM_CXVIRTUALSCREEN), 0);
    EXPECT_LE(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    // SDL's keys are those its events left down: none yet; its beep is a
    // tone on the audio backend (AlertToneTest).
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_TRUE(MessageBeep(MB_OK));
    DestroyWindow(window);
}

// The key state at this moment is the backend's, not that of the messages
// taken: a key set down reads down before any message, and a key message
// taken moves GetKeyState only.
TEST(AsyncKeyState, TheBackendsKeysNotTheQueuesAndBeepsAreCounted) {
    platform::ResetKeyState();
    HWND window = platform::CreateWindowRecord(nullptr, 64, 48);
    platform::SetHeadlessKeyDown(VK_SHIFT, true);
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_SHIFT)), 0x8000u);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    platform::SetHeadlessKeyDown(VK_SHIFT, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    platform::SetHeadlessKeyDown(VK_LBUTTON, true);
    platform::ResetKeyState();
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    const int before = platform::HeadlessBeepCount();
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    MessageBeep(0xFFFFFFFFu);
    EXPECT_EQ(platform::HeadlessBeepCount(), before + 2);
    DestroyWindow(window);
}

}  // namespace
