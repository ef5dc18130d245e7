#pragma once
// A dialog on the headless backend holding one list view in list style
// (control id 1001), the MFC object attached to it, and the message pump the
// list-view tests drive it with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ListCtrl.h"
#include "Platform/ui/ListView.h"

namespace listviewtest {

class ListViewDialog : public testing::Test {
protected:
    // Opens the dialog with a 150-unit wide list of the height, in list
    // style with a border and the extra styles.
    void OpenList(DWORD style, int height) {
        platform::ScopedWindowBackend headless("headless");
        platform::ui::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
        dialog.cx = 200;
        dialog.cy = 100;
        dialog.pointSize = 8;
        dialog.faceName = "MS Sans Serif";
        platform::ui::DialogItem list;
        list.className = WC_LISTVIEWA;
        list.id = 1001;
        list.style = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_LIST | style;
        list.x = 10;
        list.y = 10;
        list.cx = 150;
        list.cy = static_cast<short>(height);
        dialog.items.push_back(list);
        bytes = platform::ui::EncodeDialogTemplate(dialog);
        window = CreateDialogIndirectParamA(nullptr, bytes.data(), bytes.size(), nullptr, nullptr, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(control.Attach(GetDlgItem(window, 1001)));
    }
    void TearDown() override {
        control.Detach();
        if (window != nullptr) DestroyWindow(window);
    }

    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(window, &msg)) DispatchMessageA(&msg);
        }
    }

    std::vector<uint8_t> bytes;
    HWND window = nullptr;
    CListCtrl control;
};

}  // namespace listviewtest
