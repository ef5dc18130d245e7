/*
 * Builds the progress dialog's template in memory and registers it as a resource, so that the
 * dialog can be created by its number. The module function has to run before the creation looks
 * the template up; passing its result as the module argument sees to that.
 */
#include "Tools/Ordavest/maintenance/RepairProgressWindow.h"

#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/ui/Controls.h"

namespace {

// The window's size once it is placed, in pixels.
constexpr int kWidth = 370;
constexpr int kHeight = 90;

platform::ui::DialogTemplate ProgressTemplate() {
    platform::ui::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFOREGROUND |
                   DS_SETFONT;
    dialog.cx = 186;
    dialog.cy = 58;
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    platform::ui::DialogItem status;
    status.classOrdinal = DLG_CLASS_STATIC;
    status.text = "Static";
    status.id = IDC_REPAIR_STATUS;
    status.style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
    status.x = 18;
    status.y = 7;
    status.cx = 161;
    status.cy = 13;
    dialog.items.push_back(status);
    return dialog;
}

}  // namespace

HINSTANCE RepairProgressModule() {
    static const bool registered = [] {
        // Static, so that the registered pointer still holds after the lambda has returned.
        static const std::vector<uint8_t> bytes = platform::ui::EncodeDialogTemplate(ProgressTemplate());
        platform::RegisterResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_REPAIR_PROGRESS), bytes.data(), bytes.size());
        return true;
    }();
    (void)registered;
    // Null is also the module the template was registered under; the two must agree.
    return nullptr;
}

INT_PTR ProgressDialogProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    // Centred by the template's size; the final size comes after.
    RECT rect{};
    GetWindowRect(window, &rect);
    // On a screen 1920 pixels wide, a template window of 290 goes to x = 815 and then reaches
    // kWidth further, to 1185.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, HWND_TOPMOST, x, y, kWidth, kHeight, SWP_SHOWWINDOW);
    return TRUE;
}
