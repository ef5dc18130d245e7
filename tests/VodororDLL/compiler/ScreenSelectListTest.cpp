// The selection dialog's list with more screens than it shows: a scroll bar
// brings the rest into view, and what the mouse selects there is compiled
// fully.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ui/Controls.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ModalDialog.h"
#include "VodororDLL/compiler/CompileScreen.h"
#include "VodororDLL/compiler/ScreenSelect.h"

namespace {

using Input = platform::ui::WindowInput;

// The list's scroll bar is 17 pixels high, inside its border.
constexpr int kBar = 17;

// Mouse input at a point of the list's client area, and the messages it
// leads to.
void Mouse(HWND dialog, HWND list, UINT message, int x, int y, WPARAM keys, bool doubleClick = false) {
    POINT point{x, y};
    ClientToScreen(list, &point);
    ScreenToClient(dialog, &point);
    ASSERT_TRUE(platform::InjectWindowInput(dialog, Input{0, message, keys, 0, point.x, point.y, doubleClick}));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &msg)) DispatchMessageA(&msg);
    }
}

COLORREF PixelOf(HWND dialog, HWND list, int x, int y) {
    UpdateWindow(list);
    POINT point{x, y};
    ClientToScreen(list, &point);
    ScreenToClient(dialog, &point);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(dialog);
    const BYTE* pixel = pixels.At(point.x, point.y);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

TEST(ScreenSelectList, TheScrollBarBringsTheLastScreensIntoReachOfTheMouse) {
    platform::ScopedWindowBackend headless("headless");
    constexpr int kScreens = 80;
    std::vector<std::unique_ptr<CompileScreen, void (*)(CompileScreen*)>> units;
    CScreenSelect::ScreenList screens, chosen, other;
    for (int i = 0; i < kScreens; ++i) {
        units.emplace_back(new CompileScreen, [](CompileScreen* s) { s->Kill(); });
        units.back()->SetName(("Screen " + std::to_string(i)).c_str());
        units.back()->SetFileName(std::to_string(i).c_str());
        screens.AddTail(units.back().get());
    }

    struct Seen {
        bool lastOutOfView = false;
        COLORREF scrollBoxAtStart = 0;
        bool lastInViewAfterDrag = false;
        bool openAfterDoubleClick = false;
    } seen;
    platform::ui::ScopedModalDialogHook hook([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, CScreenSelect::IDC_SCREENLIST);
        RECT client{}, last{};
        GetClientRect(list, &client);
        ListView_GetItemRect(list, kScreens - 1, &last, LVIR_BOUNDS);
        seen.lastOutOfView = last.left >= client.right;
        const int barY = client.bottom - 1 - kBar / 2;
        const int troughStart = 1 + kBar + 1;
        seen.scrollBoxAtStart = PixelOf(dialog, list, troughStart, barY);

        // The scroll box dragged to the far right.
        Mouse(dialog, list, WM_LBUTTONDOWN, troughStart, barY, MK_LBUTTON);
        Mouse(dialog, list, WM_MOUSEMOVE, client.right + 100, barY, MK_LBUTTON);
        Mouse(dialog, list, WM_LBUTTONUP, client.right + 100, barY, 0);
        ListView_GetItemRect(list, kScreens - 1, &last, LVIR_BOUNDS);
        seen.lastInViewAfterDrag = last.left >= 0 && last.right <= client.right;

        // A double click on the last screen selects it; the dialog has
        // nothing more to do with it and stays open.
        Mouse(dialog, list, WM_LBUTTONDOWN, last.left + 3, last.top + 3, MK_LBUTTON);
        Mouse(dialog, list, WM_LBUTTONUP, last.left + 3, last.top + 3, 0);
        Mouse(dialog, list, WM_LBUTTONDOWN, last.left + 3, last.top + 3, MK_LBUTTON, true);
        Mouse(dialog, list, WM_LBUTTONUP, last.left + 3, last.top + 3, 0);
        seen.openAfterDoubleClick = !platform::ui::IsDialogEnded(dialog, nullptr);
        platform::ui::PressDialogButton(dialog, IDOK);
    });
    CScreenSelect dialog(&screens, &chosen, &other, nullptr, nullptr, nullptr, CScreenSelect::kScreens);
    EXPECT_EQ(dialog.DoModal(), IDOK);

    EXPECT_TRUE(seen.lastOutOfView);
    EXPECT_EQ(seen.scrollBoxAtStart, GetSysColor(COLOR_BTNSHADOW)) << "a scroll bar along the list's bottom";
    EXPECT_TRUE(seen.lastInViewAfterDrag);
    EXPECT_TRUE(seen.openAfterDoubleClick);
    ASSERT_EQ(chosen.GetCount(), 1);
    EXPECT_EQ(std::string(chosen.GetHead()->GetFileName()), std::to_string(kScreens - 1));
    EXPECT_EQ(other.GetCount(), kScreens - 1);
}

}  // namespace
