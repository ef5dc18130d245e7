/*
 * Runs dialogs modally. DialogBoxParamA creates the dialog and hands it to RunModalLoop, which
 * shows it and pumps messages until EndDialog has marked it ended with a result. Before the pump
 * starts, a process-wide hook or, without one, the default button on a headless window may answer
 * the dialog. EndDialog merely marks and hides; DialogBoxParamA destroys the window after the
 * loop.
 */
#include "Platform/ui/ModalDialog.h"

#include <mutex>
#include <string>

#include "Platform/process/Process.h"
#include "Platform/ui/WindowBackend.h"

namespace {

struct HookSlot {
    std::mutex mutex;
    platform::ui::ModalDialogHook hook;
};

HookSlot& Slot() {
    static auto* slot = new HookSlot;  // modal loops may run during static destruction
    return *slot;
}

// Returns a copy, so the lock is released before the hook runs; a hook that opens a nested dialog
// would otherwise lock the same mutex again.
platform::ui::ModalDialogHook CurrentHook() {
    HookSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.hook;
}

bool ShownHeadless(HWND dialog) {
    std::shared_ptr<platform::ui::NativeWindow> native = platform::ui::NativeWindowOf(GetAncestor(dialog, GA_ROOT));
    return native && std::string(native->Backend().Name()) == "headless";
}

int DefaultButton(HWND dialog) {
    const LRESULT found = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(found) == DC_HASDEFID ? LOWORD(found) : IDOK;
}

}  // namespace

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!platform::ui::MarkDialogEnded(dialog, result)) return FALSE;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
    HWND owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
    // The owner is disabled before the dialog exists, as the user may not
    // touch it while the dialog initialises.
    const bool disabled = owner != nullptr && IsWindowEnabled(owner) && (EnableWindow(owner, FALSE), true);
    HWND dialog = CreateDialogParamA(instance, templateName, owner, procedure, param);
    if (dialog == nullptr) {
        if (disabled) EnableWindow(owner, TRUE);
        return -1;
    }
    // The loop gets no owner because the owner is already disabled here. It is enabled before the
    // dialog is destroyed, so that it can take the activation back; an owner that was disabled
    // beforehand stays disabled.
    const INT_PTR result = platform::ui::RunModalLoop(dialog, nullptr);
    if (disabled) EnableWindow(owner, TRUE);
    if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
    DestroyWindow(dialog);
    return result;
}

namespace platform::ui {

ModalDialogHook SetModalDialogHook(ModalDialogHook hook) {
    HookSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    ModalDialogHook previous = std::move(slot.hook);
    slot.hook = std::move(hook);
    return previous;
}

bool PressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr || !IsWindowEnabled(button)) return false;
    SendMessageA(button, BM_CLICK, 0, 0);
    return true;
}

ModalDialogHook PressButtonsHook(std::vector<int> ids) {
    return [ids = std::move(ids)](HWND dialog) {
        for (int id : ids) {
            if (IsDialogEnded(dialog, nullptr)) return;
            PressDialogButton(dialog, id);
        }
    };
}

INT_PTR RunModalLoop(HWND dialog, HWND owner) {
    const bool disabled = owner != nullptr && IsWindowEnabled(owner) && (EnableWindow(owner, FALSE), true);
    INT_PTR result = 0;
    // The dialog procedure may have ended the dialog during creation; it is then not shown, and
    // its result is already stored.
    if (!IsDialogEnded(dialog, &result)) {
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
        if (ModalDialogHook hook = CurrentHook()) {
            hook(dialog);
        } else if (ShownHeadless(dialog)) {
            const int id = DefaultButton(dialog);
            OutputDebugStringA(("modal dialog answered with button " + std::to_string(id) + "\n").c_str());
            // Without an enabled button of that id, the id itself becomes the result.
            if (!PressDialogButton(dialog, id)) EndDialog(dialog, id);
        }
    }
    while (IsWindow(dialog) && !IsDialogEnded(dialog, &result)) {
        MSG message{};
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageA has taken WM_QUIT off the queue, so it is posted again for the outer
            // message loop to end too.
            PostQuitMessage(static_cast<int>(message.wParam));
            result = 0;
            break;
        }
        if (got < 0) break;
        // A message handled as dialog input must not be dispatched a second time.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (disabled) EnableWindow(owner, TRUE);
    return result;
}

}  // namespace platform::ui
