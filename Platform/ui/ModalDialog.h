#pragma once
// Modal dialogs: DialogBoxParamA runs a dialog made from a template in a
// modal loop until EndDialog is called; CDialog::DoModal (Platform/ui/
// DialogWnd.h) runs its dialog object through the same loop.
//
// The loop disables the owner window while it runs, shows the dialog, lets
// the dialog take its keyboard messages (IsDialogMessageA) and dispatches
// the rest; after EndDialog it enables the owner again, destroys the dialog
// and answers the result.  A WM_QUIT taken by the loop is posted again and
// ends the dialog with 0.
//
// Answering dialogs without anyone at the screen: when a modal loop starts
// (the dialog initialised and shown, before the first message is taken) the
// process's modal dialog hook, when one is installed, is called with the
// dialog window on the dialog's thread.  It may do anything the user could:
// select list items (Platform/ui/ListView.h), press buttons
// (PressDialogButton) or inject input (Platform/testing/HeadlessWindowTesting.h).
// When the dialog has ended once the hook returns, the loop ends at once.
// With no hook installed, a dialog shown by the headless backend is answered
// with its default push button (DM_GETDEFID, else IDOK), as the headless
// message boxes are, and the answer is written to the debugger output.
//
// Example, a program that answers every modal dialog with "Select All"
// (button 1004) and then the OK button:
//
//     platform::ui::ScopedModalDialogHook answer(platform::ui::PressButtonsHook({1004, IDOK}));
//     ... code that runs CDialog::DoModal ...
#include <functional>
#include <vector>

#include "Platform/ui/Dialog.h"

// Runs the module's RT_DIALOG resource as a modal dialog owned by the
// parent's top-level window; answers the EndDialog result, -1 when the
// dialog cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param);
// Ends a modal dialog with the result: its loop returns when the current
// message is handled.  The dialog is hidden at once.  FALSE for a window
// that is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

namespace platform::ui {

using ModalDialogHook = std::function<void(HWND dialog)>;

// Installs the hook (an empty one: none) and answers the previous one.
// Process-wide; the hook is called on the thread of each modal loop.
ModalDialogHook SetModalDialogHook(ModalDialogHook hook);

// Installs a hook while the object lives, then restores the previous one.
class ScopedModalDialogHook {
public:
    explicit ScopedModalDialogHook(ModalDialogHook hook) : previous_(SetModalDialogHook(std::move(hook))) {}
    ~ScopedModalDialogHook() { SetModalDialogHook(std::move(previous_)); }
    ScopedModalDialogHook(const ScopedModalDialogHook&) = delete;
    ScopedModalDialogHook& operator=(const ScopedModalDialogHook&) = delete;

private:
    ModalDialogHook previous_;
};

// Clicks the dialog's button of that id (BM_CLICK: the button sends its
// BN_CLICKED command to the dialog).  False when the dialog has no such
// control or it is disabled.
bool PressDialogButton(HWND dialog, int id);

// A hook that presses the buttons in order in each modal dialog, stopping
// early when the dialog has ended.
ModalDialogHook PressButtonsHook(std::vector<int> ids);

// The modal loop of a dialog made already: disables the owner (when enabled),
// shows the dialog, calls the hook and runs until EndDialog; then enables
// the owner it disabled and answers the result.  The dialog is not
// destroyed.  For CDialog::DoModal and DialogBoxParamA.
INT_PTR RunModalLoop(HWND dialog, HWND owner);

}  // namespace platform::ui
