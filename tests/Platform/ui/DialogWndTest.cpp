// MFC-style window objects: a CDialog made from a template resource of a
// module, its controls bound through data exchange, its commands routed to
// OnOK and OnCancel, and the bindings ended with the windows.
#include "Platform/ui/DialogWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ProgressBarCtrl.h"

namespace {

using Input = platform::ui::WindowInput;

// A module of the tests' own with dialog 200: a bar (id 30), a static (20),
// OK (default) and Cancel.
HINSTANCE TestModule() {
    // The address of this byte serves as the module handle: no other object in the process can
    // have the same one, and no library has to be loaded for it.
    static const char marker = 0;
    static const auto module = reinterpret_cast<HINSTANCE>(const_cast<char*>(&marker));
    // The encoded template is static because it is registered by pointer and has to outlast this
    // call.
    static const std::vector<uint8_t> bytes = [] {
        platform::ui::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        dialog.cx = 120;
        dialog.cy = 60;
        dialog.title = "Objects";
        dialog.pointSize = 8;
        dialog.faceName = "MS Sans Serif";
        // A control names its class either by a string, as the progress bar does, or by an ordinal
        // with an empty string, as the static and the buttons do.
        auto item = [&](const char* className, WORD ordinal, const char* text, WORD id, DWORD style) {
            platform::ui::DialogItem control;
            control.className = className;
            control.classOrdinal = ordinal;
            control.text = text;
            control.id = id;
            control.style = WS_VISIBLE | style;
            control.cx = 40;
            control.cy = 12;
            // The items already added give the row, so the controls lie at 0, 14, 28 and 42. Each
            // is 12 high, and the last ends at 54, inside the dialog's 60.
            control.y = static_cast<short>(dialog.items.size() * 14);
            dialog.items.push_back(control);
        };
        item(PROGRESS_CLASSA, 0, "", 30, 0);
        item("", DLG_CLASS_STATIC, "Label", 20, SS_LEFT);
        item("", DLG_CLASS_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP);
        item("", DLG_CLASS_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP);
        return platform::ui::EncodeDialogTemplate(dialog);
    }();
    // Initialising a static makes the registration run once, however many tests ask for the
    // module. It must come after the handle and the bytes it uses.
    static const bool registered = [] {
        platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(200), bytes.data(), bytes.size());
        return true;
    }();
    (void)registered;
    return module;
}

// A dialog that writes down the order of its callbacks. The overrides note their name before
// calling the base class, so an entry stands ahead of those its default handling causes. With
// keepOpen set, OK and Cancel are noted but do not end the dialog.
class RecordingDialog : public CDialog {
public:
    std::vector<std::string> calls;
    CProgressCtrl bar;
    bool keepOpen = false;
    int missingControl = 0;  // a control id to bind that the template lacks

    BOOL OnInitDialog() override {
        calls.push_back("init");
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        calls.push_back("ok");
        if (!keepOpen) CDialog::OnOK();
    }
    void OnCancel() override {
        calls.push_back("cancel");
        if (!keepOpen) CDialog::OnCancel();
    }
    void DoDataExchange(CDataExchange* exchange) override {
        // The flag tells the direction: true takes data from the controls, false fills them or
        // binds objects to them.
        calls.push_back(exchange->m_bSaveAndValidate ? "save" : "load");
        DDX_Control(exchange, 30, bar);
        if (missingControl != 0) {
            // No control has this id, so binding the object fails and the whole exchange fails
            // with it.
            CWnd unbound;
            DDX_Control(exchange, missingControl, unbound);
        }
    }
    void PostNcDestroy() override { calls.push_back("gone"); }
};

// The backend and the resource module are in force just during Create, which is when the template
// is looked up and the windows are made. The dialog goes on working after both scopes have ended.
BOOL Make(RecordingDialog& dialog, CWnd* parent = nullptr) {
    platform::ScopedWindowBackend headless("headless");
    platform::ScopedResourceModule resources(TestModule());
    return dialog.Create(200, parent);
}

// Handles what is queued and returns when the queue is empty, without waiting. The dialog sees a
// message first, because that is where Enter and Escape become OK and Cancel; what it consumes
// must not be dispatched again.
void PumpWnd(CWnd& dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!dialog.PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

TEST(DialogObjects, CreateBindsTheDialogAndItsControlsAndDestroyEndsIt) {
    RecordingDialog dialog;
    ASSERT_TRUE(Make(dialog));
    HWND window = dialog.m_hWnd;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), &dialog);
    // The first exchange comes from the base class's OnInitDialog, hence after "init". An override
    // that left out the base call would leave the bar unbound.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", "load"}));
    ASSERT_NE(dialog.bar.m_hWnd, nullptr);
    EXPECT_EQ(dialog.bar.m_hWnd, GetDlgItem(window, 30));
    dialog.bar.SetRange32(0, 10);
    // SetPos answers the position before the change, here the initial 0.
    EXPECT_EQ(dialog.bar.SetPos(4), 0);
    EXPECT_EQ(dialog.bar.GetPos(), 4);
    char text[16];
    // The result counts the characters of "Label" without the terminating zero.
    EXPECT_EQ(dialog.GetDlgItemText(20, text, sizeof text), 5);
    EXPECT_STREQ(text, "Label");
    // A control without an object of its own gets a temporary one.
    CWnd* label = dialog.GetDlgItem(20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(label->m_hWnd), nullptr);
    // Asking twice gives the same temporary object, not a new one per call.
    EXPECT_EQ(dialog.GetDlgItem(20), label);
    EXPECT_EQ(label->GetParent(), &dialog);
    EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
    // A second Create while the window exists fails.
    EXPECT_FALSE(Make(dialog));

    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.bar.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    // PostNcDestroy is the last callback.
    EXPECT_EQ(dialog.calls.back(), "gone");
    EXPECT_FALSE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.bar.SetPos(1), 0);  // without a window: nothing
}

TEST(DialogObjects, EnterAndEscapeReachOnOKAndOnCancel) {
    RecordingDialog dialog;
    dialog.keepOpen = true;
    ASSERT_TRUE(Make(dialog));
    auto key = [&](int virtualKey) {
        // The key goes into the message queue and does nothing until it is pumped. A failed
        // assertion here leaves the lambda, not the test.
        ASSERT_TRUE(platform::InjectWindowInput(
            dialog.m_hWnd, Input{0, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1, 0, 0, false, false}));
        PumpWnd(dialog);
    };
    // Creating the dialog has already noted "init" and "load".
    dialog.calls.clear();
    key(VK_RETURN);
    key(VK_ESCAPE);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"ok", "cancel"}));
    // The default OnOK takes the data from the controls and ends the dialog.
    dialog.keepOpen = false;
    dialog.calls.clear();
    key(VK_RETURN);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"ok", "save", "gone"}));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogObjects, AFailedExchangeKeepsTheDialogOpenOnOK) {
    RecordingDialog dialog;
    // The template has the ids 30, 20, OK and Cancel, so 77 is never found. The dialog is still
    // created, although its first exchange fails as well.
    dialog.missingControl = 77;
    ASSERT_TRUE(Make(dialog));
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    // This is the command the OK button would send. OnOK stops at the failed exchange and leaves
    // the window standing.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_NE(dialog.m_hWnd, nullptr);
    // Cancel ends it whatever the controls hold.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogObjects, WithoutItsTemplateNoWindowIsMade) {
    RecordingDialog dialog;
    // The template is the test module's: the program has none of that name.
    platform::ScopedWindowBackend headless("headless");
    EXPECT_FALSE(dialog.Create(200, nullptr));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The failure comes before any window exists, so not even OnInitDialog has run.
    EXPECT_TRUE(dialog.calls.empty());
}

TEST(DialogObjects, TheSafeOwnerIsTheTopLevelWindow) {
    HWND top = platform::CreateWindowRecord(nullptr, 100, 100);
    HWND child = platform::CreateWindowRecord(top, 10, 10);
    CWnd wrapped;
    ASSERT_TRUE(wrapped.Attach(child));
    // The child already belongs to the first object, and a second one may not take it over.
    EXPECT_FALSE(CWnd().Attach(child));  // one object per handle
    EXPECT_EQ(CWnd::GetSafeOwner(&wrapped)->m_hWnd, top);
    // Without a parent: the active window's top-level window, if any.
    HWND before = SetActiveWindow(child);
    EXPECT_EQ(CWnd::GetSafeOwner(nullptr)->m_hWnd, top);
    SetActiveWindow(before);
    // Detach hands the handle back and leaves the window alive, in contrast to the block below,
    // where the object still holds its window at the end.
    EXPECT_EQ(wrapped.Detach(), child);
    EXPECT_TRUE(IsWindow(child));
    // A wrapping object destroys its window with itself.
    {
        CWnd owner;
        owner.Attach(top);
    }
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(CWnd::FromHandle(top), nullptr);
}

TEST(DialogObjects, SetWindowTextRepaintsAControlOnlyForANewText) {
    RecordingDialog dialog;
    ASSERT_TRUE(Make(dialog));
    // The first paint has to be done before the checks. Otherwise the label would still have an
    // update area from its creation, and the unchanged text would seem to have caused it.
    PumpWnd(dialog);
    CWnd* label = dialog.GetDlgItem(20);
    RECT update{};
    label->SetWindowText("Label");
    EXPECT_FALSE(GetUpdateRect(label->m_hWnd, &update, FALSE));
    label->SetWindowTextA("Other");
    EXPECT_TRUE(GetUpdateRect(label->m_hWnd, &update, FALSE));
    char text[16];
    label->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Other");
    // The window is ended while the object is whole. Once the destructor of RecordingDialog has
    // run, virtual calls from the base class no longer reach its overrides.
    dialog.DestroyWindow();
}

}  // namespace
