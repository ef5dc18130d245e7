// SetParent and windows of a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/gdi/Gdi.h"
#include "Platform/process/Process.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"

namespace {

TEST(WindowParent, ATopLevelWindowBecomesAChildAndTopLevelAgain) {
    HWND frame = platform::CreateWindowRecord(nullptr, 200, 100);
    HWND loose = platform::CreateWindowRecord(nullptr, 50, 40);
    ASSERT_TRUE(frame && loose);
    MoveWindow(loose, 20, 10, 50, 40, FALSE);

    EXPECT_EQ(SetParent(loose, frame), nullptr);  // it was top-level
    EXPECT_EQ(GetParent(loose), frame);
    EXPECT_NE(GetWindowLongPtrA(loose, GWL_STYLE) & WS_CHILD, 0);
    // Its pixels are the frame's now: what it draws shows at its place there.
    HDC dc = GetDC(loose);
    RECT all{0, 0, 50, 40};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ReleaseDC(loose, dc);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(frame);
    EXPECT_EQ(pixels.At(25, 15)[2], 255);
    EXPECT_EQ(pixels.At(5, 5)[2], 0);
    EXPECT_EQ(platform::WindowBackendName(loose), platform::WindowBackendName(frame));

    EXPECT_EQ(SetParent(loose, nullptr), frame);
    EXPECT_EQ(GetParent(loose), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(loose, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(platform::HeadlessWindowPixels(loose).width, 50);  // pixels of its own again
    EXPECT_FALSE(platform::WindowBackendName(loose).empty());
    DeleteObject(red);
    DestroyWindow(loose);
    DestroyWindow(frame);
}

TEST(WindowParent, AParentInsideTheWindowOrNoWindowIsRefused) {
    HWND top = platform::CreateWindowRecord(nullptr, 100, 100);
    HWND child = platform::CreateWindowRecord(top, 50, 50);
    HWND grandchild = platform::CreateWindowRecord(child, 10, 10);
    EXPECT_EQ(SetParent(top, grandchild), nullptr);
    EXPECT_EQ(SetParent(top, top), nullptr);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(SetParent(child, reinterpret_cast<HWND>(0x7777)), nullptr);
    EXPECT_EQ(GetParent(child), top);
    // Moving a child under another parent keeps its descendants.
    HWND other = platform::CreateWindowRecord(nullptr, 100, 100);
    EXPECT_EQ(SetParent(child, other), top);
    EXPECT_TRUE(IsChild(other, grandchild));
    DestroyWindow(top);
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(grandchild));
}

// A window made by a second thread takes its posted messages and paints on
// that thread's loop.  (Not in the run through SDL: SDL keeps thread-local
// data of a thread it did not start, which the leak check reports.)
std::atomic<DWORD> g_paintThread{0};
LRESULT SecondThreadProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        g_paintThread = GetCurrentThreadId();
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_USER + 3) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(SecondThreadWindow, RunsOnItsOwnThreadsLoop) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &SecondThreadProcedure;
    windowClass.lpszClassName = "SecondThreadWindow";
    RegisterClassA(&windowClass);
    std::atomic<HWND> made{nullptr};
    DWORD loopThread = 0;
    std::thread second([&] {
        loopThread = GetCurrentThreadId();
        HWND window = CreateWindowExA(0, "SecondThreadWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr,
                                      nullptr, nullptr, nullptr);
        made = window;
        MSG msg;
        while (GetMessageA(&msg, window, 0, 0) > 0) DispatchMessageA(&msg);
    });
    while (made.load() == nullptr) std::this_thread::yield();
    // Painted before it is told to go, or it goes unpainted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g_paintThread.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(PostMessageA(made.load(), WM_USER + 3, 0, 0));
    second.join();  // the loop ended with its window
    EXPECT_FALSE(IsWindow(made.load()));
    EXPECT_EQ(g_paintThread.load(), loopThread);
    UnregisterClassA("SecondThreadWindow", nullptr);
}

}  // namespace
