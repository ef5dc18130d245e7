/*
 * Checks the window records through the Win32 calls that read them, on a three-level chain of
 * windows whose middle one is destroyed, and then the screen size that GetSystemMetrics reports.
 */
#include "Platform/ui/Window.h"

#include <gtest/gtest.h>

#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

TEST(Window, RecordsParentsClientSizesAndTheActiveWindow) {
    HWND top = platform::CreateWindowRecord(nullptr, 640, 480);
    // The height of -5 is kept as 0, so the client rectangle read below is 320 wide and 0 high.
    HWND child = platform::CreateWindowRecord(top, 320, -5);
    HWND grandchild = platform::CreateWindowRecord(child, 10, 10);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetParent(grandchild), child);
    RECT rect{};
    ASSERT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 0);

    HWND before = GetActiveWindow();
    EXPECT_EQ(SetActiveWindow(grandchild), before);
    EXPECT_EQ(GetActiveWindow(), grandchild);
    EXPECT_TRUE(DestroyWindow(child));  // and its descendants
    EXPECT_FALSE(IsWindow(grandchild));
    // The active window went down with its parent, and the activation does not pass to the
    // surviving top.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(IsWindow(top));
    EXPECT_FALSE(GetClientRect(child, &rect));
    EXPECT_EQ(platform::CreateWindowRecord(child, 1, 1), nullptr);
    EXPECT_EQ(SetActiveWindow(child), nullptr);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST(Window, ScreenSizeOfTheHeadlessScreen) {
    // Also SDL's dummy video driver has a 1024 x 768 desktop.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    platform::ScopedWindowBackend headless("headless");
    platform::SetHeadlessScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    // Puts back the size the test began with, so that 800 x 600 does not carry over to a later
    // test.
    platform::SetHeadlessScreenSize(1024, 768);
}

}  // namespace
