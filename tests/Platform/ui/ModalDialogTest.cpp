// Modal dialogs: the loop runs until EndDialog, keeps the owner disabled
// meanwhile, and is answered on the headless backend by the modal dialog
// hook, or by the default button when there is none.
#include "Platform/ui/ModalDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

constexpr int kOther = 40;  // a push button that ends nothing

// A module of the tests' own with dialog 300: OK (default), Cancel and one
// more button.
HINSTANCE ModalModule() {
    // The address of this static serves as the module handle: it is unique in the process and
    // stays valid until the program ends.
    static const char marker = 0;
    static const auto module = reinterpret_cast<HINSTANCE>(const_cast<char*>(&marker));
    // Initialising a static runs the lambda once, so the dialog is registered a single time
    // however many tests ask for the module.
    static const bool registered = [] {
        platform::ui::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        dialog.cx = 120;
        dialog.cy = 60;
        dialog.title = "Modal";
        auto button = [&](const char* text, WORD id, DWORD style) {
            platform::ui::DialogItem control;
            control.classOrdinal = DLG_CLASS_BUTTON;
            control.text = text;
            control.id = id;
            control.style = WS_VISIBLE | WS_TABSTOP | style;
            control.cx = 40;
            control.cy = 12;
            // The count is read before the button is added, so the three stand at 0, 14 and 28,
            // two units apart at a height of 12.
            control.y = static_cast<short>(dialog.items.size() * 14);
            dialog.items.push_back(control);
        };
        button("OK", IDOK, BS_DEFPUSHBUTTON);
        button("Cancel", IDCANCEL, BS_PUSHBUTTON);
        button("Other", kOther, BS_PUSHBUTTON);
        // Static, so that the pointer handed to RegisterResource stays valid after the lambda
        // returns.
        static const std::vector<uint8_t> bytes = platform::ui::EncodeDialogTemplate(dialog);
        platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(300), bytes.data(), bytes.size());
        return true;
    }();
    (void)registered;
    return module;
}

// Dialog 300 with a log: each override notes its call, so a test can check which handlers ran and
// in what order. Cancel has no override and shows only in the result of DoModal.
class CountingDialog : public CDialog {
public:
    explicit CountingDialog(CWnd* parent = nullptr) : CDialog(300, parent) {}
    std::vector<std::string> calls;
    bool endInInit = false;

    BOOL OnInitDialog() override {
        calls.push_back("init");
        // Ends the dialog before its loop has started. The base class initialisation still runs
        // afterwards.
        if (endInInit) EndDialog(77);
        return CDialog::OnInitDialog();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // FALSE marks the command as not handled here, which lets OK and Cancel go on to their
        // usual handlers.
        if (LOWORD(wParam) != kOther) return FALSE;
        calls.push_back("other");
        return TRUE;
    }
    void OnOK() override {
        calls.push_back("ok");
        // The base call is what ends the dialog with IDOK; without it the loop would go on.
        CDialog::OnOK();
    }
};

class ModalDialogs : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the headless backend is in
    // place before the module and outlasts it.
    platform::ScopedWindowBackend headless{"headless"};
    platform::ScopedResourceModule resources{ModalModule()};
};

TEST_F(ModalDialogs, TheHookPressesButtonsAndTheLoopAnswersTheResult) {
    struct Case {
        std::vector<int> presses;
        INT_PTR result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{kOther, IDOK}, IDOK, {"init", "other", "ok"}},
        {{IDCANCEL, IDOK}, IDCANCEL, {"init"}},  // presses after the end are dropped
    };
    for (const Case& c : cases) {
        // The hook stands in for the user. A fresh one is made for each case, as is the dialog, so
        // neither presses nor logged calls carry over.
        platform::ui::ScopedModalDialogHook hook(platform::ui::PressButtonsHook(c.presses));
        CountingDialog dialog;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.calls, c.calls);
        EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window is destroyed";
    }
}

TEST_F(ModalDialogs, TheOwnerIsDisabledWhileTheDialogRuns) {
    HWND top = platform::CreateWindowRecord(nullptr, 200, 200);
    CWnd owner;
    ASSERT_TRUE(owner.Attach(top));
    bool ownerEnabled = true;
    bool shown = false;
    HWND ownerSeen = nullptr;
    // The hook runs while DoModal is still inside its loop, the one moment when the owner's
    // disabled state can be seen. It stores what it finds for the checks below, since the owner is
    // enabled again by the time DoModal returns.
    platform::ui::ScopedModalDialogHook hook([&](HWND dialog) {
        ownerEnabled = IsWindowEnabled(top) != FALSE;
        shown = IsWindowVisible(dialog) != FALSE;
        ownerSeen = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT));
        // Input of the user reaches the dialog through the loop.
        platform::InjectWindowInput(dialog, platform::ui::WindowInput{0, WM_KEYDOWN, VK_ESCAPE, 1, 0, 0, false, false});
    });
    CountingDialog dialog(&owner);
    // The hook presses no button. The Escape key it injects has to travel through the modal loop
    // to become IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ownerSeen, top);
    EXPECT_TRUE(IsWindowEnabled(top));
    owner.DestroyWindow();
}

TEST_F(ModalDialogs, WithoutAHookTheHeadlessBackendPressesTheDefaultButton) {
    // A null hook counts as none, which leaves the answer to the backend: the default button, OK,
    // goes through OnOK like a real press.
    platform::ui::ScopedModalDialogHook none(nullptr);
    CountingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", "ok"}));
}

TEST_F(ModalDialogs, EndingDuringInitialisationSkipsTheLoop) {
    int hookCalls = 0;
    platform::ui::ScopedModalDialogHook hook([&](HWND) { ++hookCalls; });
    CountingDialog dialog;
    dialog.endInInit = true;
    // 77 is the value given to EndDialog in OnInitDialog. The hook belongs to the loop, so a count
    // of 0 shows that the loop was never entered.
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(hookCalls, 0);
}

TEST_F(ModalDialogs, DialogBoxRunsATemplateWithAProcedure) {
    platform::ui::ScopedModalDialogHook hook(platform::ui::PressButtonsHook({kOther}));
    // The lambda captures nothing, so it converts to the plain function pointer a dialog procedure
    // has to be. It answers TRUE just for the command it handles.
    auto procedure = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kOther) {
            EndDialog(dialog, 5);
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(DialogBoxParamA(ModalModule(), MAKEINTRESOURCE(300), nullptr, procedure, 0), 5);
    // No template 301 is registered, so no dialog can be created and the answer is -1, not a
    // result from EndDialog.
    EXPECT_EQ(DialogBoxParamA(ModalModule(), MAKEINTRESOURCE(301), nullptr, procedure, 0), -1);
    EXPECT_FALSE(EndDialog(nullptr, 1));
    EXPECT_FALSE(platform::ui::PressDialogButton(nullptr, IDOK));
}

}  // namespace
