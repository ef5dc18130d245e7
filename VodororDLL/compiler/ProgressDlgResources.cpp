// The engine's resources of the progress dialog: dialog 103 and string 1,
// registered under the engine's own module when it loads.
#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/ProgressBar.h"
#include "VodororDLL/compiler/CompilerDialogItems.h"
#include "VodororDLL/compiler/ProgressDlg.h"

namespace {

// A byte of the engine, so that the module is the engine's own.
const char s_progressDlgModuleMarker = 0;

// Positions and sizes are dialog units. The Cancel button is centred: 121 plus half of 50 is 146,
// half of the width 292. The status line leaves 7 units on both sides, as 7 plus 278 is 285.
platform::ui::DialogTemplate ProgressTemplate() {
    platform::ui::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    dialog.cx = 292;
    dialog.cy = 95;
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    auto item = [&](const char* className, WORD classOrdinal, const char* text, WORD id, DWORD style, short x, short y,
                    short cx, short cy) {
        // Button and static controls come with a class ordinal and an empty class name, the
        // progress bar with its class name and ordinal 0.
        compiler_dialogs::AddItem(dialog, className, classOrdinal, text, id, style, x, y, cx, cy);
    };
    item("", DLG_CLASS_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 121, 74, 50, 14);
    item("", DLG_CLASS_STATIC, "", CProgressDlg::IDC_STATUS, SS_LEFT, 7, 14, 278, 22);
    item("", DLG_CLASS_STATIC, " 0 %", CProgressDlg::IDC_PERCENT, SS_CENTER, 122, 36, 47, 10);
    item(PROGRESS_CLASSA, 0, "", CProgressDlg::IDC_PROGDLG_PROGRESS, WS_BORDER, 16, 50, 258, 13);
    return dialog;
}

HINSTANCE RegisterProgressDlgResources() {
    HMODULE module = platform::ModuleOfAddress(&s_progressDlgModuleMarker);
    // Static, because the registration below receives a pointer into these bytes; they have to
    // outlive this call.
    static const std::vector<uint8_t> dialog = platform::ui::EncodeDialogTemplate(ProgressTemplate());
    platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(CProgressDlg::IDD), dialog.data(), dialog.size());
    platform::ui::RegisterString(module, CProgressDlg::IDS_PROGRESS_CAPTION, "Compilation Progress");
    return module;
}

// Registered while the engine loads.
[[maybe_unused]] const HINSTANCE s_progressDlgRegistered = CompilerResourceModule();

}  // namespace

// The function-local static makes the registration happen once, and also in time when another
// file's static initialiser calls this before the one above has run.
HINSTANCE CompilerResourceModule() {
    static const HINSTANCE module = RegisterProgressDlgResources();
    return module;
}
