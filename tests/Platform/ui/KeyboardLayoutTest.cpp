// The window layer's keyboard: scan codes in key messages, the sides of
// Shift, Ctrl and Alt in the key state, the US layout's translations and the
// double-click time.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/Window.h"

namespace {

using Input = platform::ui::WindowInput;

// A visible headless top-level window with the focus; its messages are taken
// one by one by the test.
struct KeyWindow {
    KeyWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "KeyLayoutTestClass";
        RegisterClassA(&windowClass);
        platform::ScopedWindowBackend headless("headless");
        window =
            CreateWindowExA(0, "KeyLayoutTestClass", "", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        // Creating, showing and focusing the window may queue messages of their own. The loop
        // below clears them, so that a test starts with an empty queue.
        SetFocus(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // The class can be unregistered just after its last window has gone. The key state is shared
    // beyond this object, and one test ends with Ctrl still down, so it is reset for the next one.
    ~KeyWindow() {
        DestroyWindow(window);
        UnregisterClassA("KeyLayoutTestClass", nullptr);
        platform::ResetKeyState();
    }
    // Injects a key message and takes it from the queue.
    MSG Key(UINT message, int key, LPARAM lParam = 1) {
        // An lParam of 1 is a repeat count of one with no scan code, which leaves the code to the
        // layout. The message is taken by its range, past any other kind, and returned without
        // being dispatched.
        EXPECT_TRUE(platform::InjectWindowInput(
            window, Input{0, message, static_cast<WPARAM>(key), lParam, 0, 0, false, false}));
        MSG msg{};
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        return msg;
    }
    HWND window = nullptr;
};

TEST(KeyboardLayout, InjectedKeysCarryTheLayoutsScanCodeUnlessTheyBringTheirOwn) {
    KeyWindow w;
    // Key, lParam injected, bits 16-24 of the message's lParam.
    const std::vector<std::tuple<int, LPARAM, DWORD>> cases = {
        {'A', 1, 0x1E},
        {VK_SHIFT, 1, 0x2A},                     // Shift without code: the left one
        {VK_SHIFT, 1 | (0x36 << 16), 0x36},      // right Shift as the test gives it
        {VK_CONTROL, 1 | (0x11D << 16), 0x11D},  // right Ctrl: extended
        {VK_MENU, 1, 0x38},                      //
        {VK_LEFT, 1, 0x14B},                     // the arrows are extended
        {VK_F1, 1, 0x3B},
    };
    for (const auto& [key, lParam, data] : cases) {
        const MSG down = w.Key(WM_KEYDOWN, key, lParam);
        // The mask keeps nine bits: the scan code and, as 0x100, the flag of an extended key.
        // Right Ctrl is thus 0x11D, the code 0x1D it shares with left Ctrl plus the flag.
        EXPECT_EQ(static_cast<DWORD>(down.lParam >> 16) & 0x1FF, data) << key;
        // Filling in the scan code must not disturb the repeat count in the low word.
        EXPECT_EQ(down.lParam & 0xFFFF, 1) << key;
        w.Key(WM_KEYUP, key, lParam);
    }
}

TEST(KeyboardLayout, ShiftCtrlAndAltMessagesMoveTheirSidesKeyState) {
    KeyWindow w;
    // Shift, Ctrl and Alt arrive under their general key codes; the scan data in the lParam tells
    // the side. 0x36 is right Shift, and 0x138 further down is right Alt, extended. GetKeyState is
    // negative while a key is down.
    w.Key(WM_KEYDOWN, VK_SHIFT, 1 | (0x36 << 16));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    w.Key(WM_KEYDOWN, VK_CONTROL);
    w.Key(WM_SYSKEYDOWN, VK_MENU, 1 | (0x138 << 16));
    // Ctrl came without a scan code, so it counts as the left one.
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RMENU), 0);
    EXPECT_GE(GetKeyState(VK_LMENU), 0);
    w.Key(WM_KEYUP, VK_SHIFT, 1 | (0x36 << 16));
    w.Key(WM_SYSKEYUP, VK_MENU, 1 | (0x138 << 16));
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RMENU), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Ctrl was never released, and letting go of the other two must not clear it.
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
}

TEST(KeyboardLayout, MapVirtualKeyTranslatesOnTheUsLayout) {
    // Kind, code, answer.
    const std::vector<std::tuple<UINT, UINT, UINT>> cases = {
        {MAPVK_VK_TO_CHAR, 'A', 'A'},
        {MAPVK_VK_TO_CHAR, '1', '1'},
        {MAPVK_VK_TO_CHAR, VK_OEM_1, ';'},
        {MAPVK_VK_TO_CHAR, VK_OEM_7, '\''},
        {MAPVK_VK_TO_CHAR, VK_SPACE, ' '},
        {MAPVK_VK_TO_CHAR, VK_MULTIPLY, '*'},
        {MAPVK_VK_TO_CHAR, VK_F1, 0},
        {MAPVK_VK_TO_CHAR, VK_SHIFT, 0},
        {MAPVK_VK_TO_CHAR, 0x1234, 0},
        {MAPVK_VK_TO_VSC, 'A', 0x1E},
        {MAPVK_VK_TO_VSC, VK_SHIFT, 0x2A},
        {MAPVK_VK_TO_VSC, VK_RSHIFT, 0x36},
        {MAPVK_VK_TO_VSC, VK_RCONTROL, 0x1D},
        {MAPVK_VK_TO_VSC, VK_LEFT, 0x4B},
        {MAPVK_VSC_TO_VK, 0x1E, 'A'},
        {MAPVK_VSC_TO_VK, 0x36, VK_SHIFT},
        {MAPVK_VSC_TO_VK_EX, 0x36, VK_RSHIFT},
        {MAPVK_VSC_TO_VK_EX, 0x2A, VK_LSHIFT},
        {MAPVK_VSC_TO_VK, 0x27, VK_OEM_1},
        {MAPVK_VSC_TO_VK, 0x47, VK_HOME},
        {MAPVK_VSC_TO_VK, 0x7F, 0},
        {7, 'A', 0},
    };
    for (const auto& [kind, code, answer] : cases) {
        // The table lists the kind first, whereas the function takes the code first. An unknown
        // kind, code or key without a character answers 0.
        EXPECT_EQ(MapVirtualKeyA(code, kind), answer) << kind << " " << code;
    }
    // With true, Return gives 0x1C plus the flag 0x100. The letter A has no extended form and
    // stays 0x1E, and a key the layout does not know gives 0.
    EXPECT_EQ(platform::ui::KeyScanData(VK_RETURN, true), 0x11Cu);
    EXPECT_EQ(platform::ui::KeyScanData(VK_MENU, true), 0x138u);
    EXPECT_EQ(platform::ui::KeyScanData('A', true), 0x1Eu);
    EXPECT_EQ(platform::ui::KeyScanData(0xFF, false), 0u);
}

TEST(KeyboardLayout, DoubleClickTimeIs500UntilSet) {
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_TRUE(SetDoubleClickTime(250));
    EXPECT_EQ(GetDoubleClickTime(), 250u);
    // Zero brings back the default of 500, which also leaves the setting as the test found it.
    EXPECT_TRUE(SetDoubleClickTime(0));
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

}  // namespace
