// The compiler's progress dialog: the percentage shown for each move of the
// bar, the owner kept disabled while the window exists, Cancel only setting
// a flag, and the calls going on without a window.
#include "VodororDLL/compiler/ProgressDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

using Input = platform::ui::WindowInput;

std::string ItemText(const CProgressDlg& dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog.m_hWnd, id, text, sizeof text);
    return text;
}

std::string Percent(const CProgressDlg& dialog) { return ItemText(dialog, CProgressDlg::IDC_PERCENT); }

std::string Caption(const CProgressDlg& dialog) {
    char text[256] = "";
    GetWindowTextA(dialog.m_hWnd, text, sizeof text);
    return text;
}

LRESULT Bar(const CProgressDlg& dialog, UINT message, WPARAM wParam = 0) {
    return SendDlgItemMessageA(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS, message, wParam, 0);
}

// A dialog on the headless backend, whose input the tests inject.
class ProgressDialog : public testing::Test {
protected:
    void Open(CWnd* parent = nullptr) {
        platform::ScopedWindowBackend headless("headless");
        ASSERT_TRUE(dialog.Create(parent));
    }

    void Inject(UINT message, WPARAM wParam, int x = 0, int y = 0) {
        ASSERT_TRUE(platform::InjectWindowInput(dialog.m_hWnd, Input{0, message, wParam, 1, x, y, false, false}));
    }

    CProgressDlg dialog;
};

TEST_F(ProgressDialog, OpensWithItsCaptionControlsAndTheRangeSetBefore) {
    dialog.SetRange(0, 4);  // no window yet: kept for the initialisation
    dialog.SetStep(2);
    Open();
    EXPECT_EQ(Caption(dialog), "Compilation Progress");
    EXPECT_EQ(Percent(dialog), " 0 %");
    EXPECT_EQ(ItemText(dialog, CProgressDlg::IDC_STATUS), "");
    EXPECT_EQ(ItemText(dialog, IDCANCEL), "Cancel");
    EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
    EXPECT_EQ(Bar(dialog, PBM_GETRANGE, TRUE), 0);
    EXPECT_EQ(Bar(dialog, PBM_GETRANGE, FALSE), 4);
    EXPECT_EQ(Bar(dialog, PBM_SETSTEP, 2), 2);

    // The bar lies where the template puts it, in the font's dialog units.
    RECT place{16, 50, 16 + 258, 50 + 13}, bar{}, window{};
    ASSERT_TRUE(MapDialogRect(dialog.m_hWnd, &place));
    GetWindowRect(GetDlgItem(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS), &bar);
    GetWindowRect(dialog.m_hWnd, &window);
    EXPECT_EQ(bar.left - window.left, place.left);
    EXPECT_EQ(bar.right - bar.left, place.right - place.left);

    dialog.SetStatus("Checking ball");
    EXPECT_EQ(ItemText(dialog, CProgressDlg::IDC_STATUS), "Checking ball");
    dialog.SetWindowTextA("Compilation Progress, Compiling BaseObject Ball");
    EXPECT_EQ(Caption(dialog), "Compilation Progress, Compiling BaseObject Ball");
}

TEST_F(ProgressDialog, ACaptionStringOfItsOwn) {
    platform::ui::RegisterString(CompilerResourceModule(), 4711, "Checking");
    CProgressDlg other(4711);
    platform::ScopedWindowBackend headless("headless");
    ASSERT_TRUE(other.Create());
    EXPECT_EQ(Caption(other), "Checking");
}

TEST_F(ProgressDialog, ShowsThePercentageOfEachMove) {
    Open();
    // Four steps through 0..4; each call answers the previous position.
    dialog.SetRange(0, 4);
    std::vector<std::string> shown;
    for (int previous = 0; previous < 4; ++previous) {
        EXPECT_EQ(dialog.StepIt(), previous);
        shown.push_back(Percent(dialog));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));

    struct Case {
        int lower, upper;
        int position;  // set first
        int delta;     // then moved by this much (0: not moved)
        const char* percent;
    };
    const Case cases[] = {
        {0, 100, 150, 0, "50%"},                // past the end the count starts again
        {0, 100, 100, 0, "100%"},               // the end itself
        {0, 100, 99, 0, "99%"},                 // truncated
        {0, 200, 20, 30, "25%"},                // the offset counts from the previous position
        {5, 5, 5, 0, "0%"},                     // an empty range
        {0, 2000000000, 1000000000, 0, "50%"},  // wide ranges do not overflow
        {-100, 100, -50, 0, "25%"},
    };
    for (const Case& c : cases) {
        dialog.SetRange(c.lower, c.upper);
        dialog.SetPos(c.position);
        if (c.delta != 0) {
            EXPECT_EQ(dialog.OffsetPos(c.delta), c.position);
        }
        EXPECT_EQ(Percent(dialog), c.percent) << c.lower << ".." << c.upper << " " << c.position << "+" << c.delta;
    }

    // The bar itself stays in its range; SetStep answers the previous step.
    dialog.SetRange(0, 100);
    dialog.SetPos(25);
    EXPECT_EQ(dialog.SetPos(150), 25);
    EXPECT_EQ(Bar(dialog, PBM_GETPOS), 100);
    EXPECT_EQ(dialog.SetStep(10), 1);
    dialog.SetPos(30);
    EXPECT_EQ(dialog.StepIt(), 30);
    EXPECT_EQ(Percent(dialog), "40%");
}

TEST_F(ProgressDialog, KeepsItsOwnerDisabledWhileItsWindowExists) {
    HWND top = platform::CreateWindowRecord(nullptr, 200, 200);
    HWND child = platform::CreateWindowRecord(top, 20, 20);
    CWnd owner;
    owner.Attach(child);  // a child's top-level window owns the dialog
    Open(&owner);
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_TRUE(IsWindowEnabled(dialog.m_hWnd));
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_TRUE(IsWindowEnabled(top));
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    // An owner that was disabled before stays disabled.
    EnableWindow(top, FALSE);
    Open(&owner);
    dialog.DestroyWindow();
    EXPECT_FALSE(IsWindowEnabled(top));
    EnableWindow(top, TRUE);

    // Destroying the object destroys the window and gives the owner back.
    {
        CProgressDlg scoped;
        platform::ScopedWindowBackend headless("headless");
        ASSERT_TRUE(scoped.Create(&owner));
        EXPECT_FALSE(IsWindowEnabled(top));
    }
    EXPECT_TRUE(IsWindowEnabled(top));
    owner.Detach();
    DestroyWindow(top);
}

TEST_F(ProgressDialog, AFailedCreateGivesTheOwnerBackAndTheCallsGoOn) {
    HWND top = platform::CreateWindowRecord(nullptr, 200, 200);
    CWnd owner;
    owner.Attach(top);
    // Template 103 is replaced by bytes that are no template for a while.
    HINSTANCE module = CompilerResourceModule();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCE(CProgressDlg::IDD), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    const void* bytes = LockResource(LoadResource(module, resource));
    const DWORD size = SizeofResource(module, resource);
    static const uint8_t broken[] = {0xC0, 0x08};
    platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(CProgressDlg::IDD), broken, sizeof broken);
    EXPECT_FALSE(dialog.Create(&owner));
    platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(CProgressDlg::IDD), bytes, size);
    EXPECT_TRUE(IsWindowEnabled(top));
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    dialog.SetStatus("Checking ball");
    dialog.SetRange(0, 4);
    EXPECT_EQ(dialog.StepIt(), 0);
    EXPECT_EQ(dialog.SetPos(3), 0);
    EXPECT_FALSE(dialog.CheckCancelButton());
    EXPECT_FALSE(dialog.DestroyWindow());
    owner.Detach();
    DestroyWindow(top);
}

TEST_F(ProgressDialog, CancelOnlySetsTheFlagAndEnterDoesNothing) {
    Open();
    HWND cancel = GetDlgItem(dialog.m_hWnd, IDCANCEL);
    RECT window{}, button{};
    GetWindowRect(dialog.m_hWnd, &window);
    GetWindowRect(cancel, &button);
    const int x = button.left - window.left + 4, y = button.top - window.top + 4;

    Inject(WM_KEYDOWN, VK_RETURN);
    EXPECT_FALSE(dialog.CheckCancelButton());
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));

    Inject(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Inject(WM_LBUTTONUP, 0, x, y);
    EXPECT_TRUE(dialog.CheckCancelButton());
    EXPECT_FALSE(dialog.CheckCancelButton());  // read once
    EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));

    // Escape and the close box cancel as well; the moves of the bar pump the
    // messages too.
    Inject(WM_KEYDOWN, VK_ESCAPE);
    dialog.StepIt();
    EXPECT_TRUE(dialog.CheckCancelButton());
    PostMessageA(dialog.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog.CheckCancelButton());
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
}

// Runs also with every window shown through SDL's dummy video driver.
TEST_F(ProgressDialog, AQuitRequestOutlivesTheDispatchOfAMove) {
    Open();
    PostQuitMessage(3);
    dialog.StepIt();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(ProgressDialogThroughSdl, OpensMovesAndDraws) {
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    const char* backend = std::getenv("OZMAR_WINDOW_BACKEND");
    EXPECT_EQ(platform::WindowBackendName(dialog.m_hWnd), backend != nullptr ? backend : "headless");
    dialog.SetStatus("Compiling");
    dialog.SetRange(0, 2);
    dialog.StepIt();
    EXPECT_FALSE(dialog.CheckCancelButton());
    EXPECT_EQ(Percent(dialog), "50%");
    EXPECT_GT(platform::WindowPresentCount(dialog.m_hWnd), 0);
    // The bar is half filled.
    RECT bar{16, 50, 16 + 258, 50 + 13};
    MapDialogRect(dialog.m_hWnd, &bar);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(dialog.m_hWnd);
    const BYTE* filled = pixels.At(bar.left + 3, (bar.top + bar.bottom) / 2);
    const BYTE* empty = pixels.At(bar.right - 3, (bar.top + bar.bottom) / 2);
    EXPECT_GT(filled[0], 200);
    EXPECT_LT(filled[2], 50);
    EXPECT_EQ(empty[0], 255);
    EXPECT_EQ(empty[2], 255);
    EXPECT_TRUE(dialog.DestroyWindow());
}

}  // namespace
