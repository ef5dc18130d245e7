// The frame window, the engine window's hook and the splash screen, on the
// headless backend, with an engine window and (where the frame asks for
// one) a project made in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <png.h>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Sources/DObject.h"
#include "Tools/Launcora/LauncherApp.h"
#include "Tools/Launcora/LauncherFrame.h"
#include "Tools/Launcora/LauncherState.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/project/Project.h"

struct LauncherFrameTestAccess {
    // Sets pointer and handle together so that they cannot disagree. Passing null clears both,
    // which keeps the frame from using an engine window that is about to be deleted.
    static void SetEngine(LauncherFrame& frame, AniWindow* engine) {
        frame.m_pAniWindow = engine;
        frame.m_hAniWnd = engine != nullptr ? engine->GetHWnd() : nullptr;
    }
};

namespace {

// Global because a window procedure is a plain function without an object. SetUp empties it for
// each test.
std::vector<std::pair<UINT, WPARAM>> g_engineMessages;

LRESULT RecordingEngineProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before anything is done with the message, so the list shows whatever got past the
    // hook, a close included.
    g_engineMessages.emplace_back(message, wParam);
    // The engine ends its project on a close; the window stays.
    return message == WM_CLOSE ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// Gives screen coordinates without a parent. With one, only the top left corner is converted and
// the size is added to it: a window from (110, 120) to (750, 600) in a parent whose client area
// starts at (100, 100) gives (10, 20) to (650, 500).
RECT RectIn(HWND window, HWND parent) {
    RECT rect{};
    GetWindowRect(window, &rect);
    if (parent != nullptr) {
        POINT topLeft{rect.left, rect.top};
        ScreenToClient(parent, &topLeft);
        rect = RECT{topLeft.x, topLeft.y, topLeft.x + rect.right - rect.left, topLeft.y + rect.bottom - rect.top};
    }
    return rect;
}

// A frame with an engine window in it, as the run makes them, whose engine
// messages end in a recording procedure behind DispatchingHook.
class Frame : public testing::Test {
protected:
    void SetUp() override {
        g_engineMessages.clear();
        frame_ = new LauncherFrame("Frame test");
        ASSERT_NE(frame_->m_hWnd, nullptr);
        app_.m_pMainWnd = frame_;
        engine_ = new AniWindow(frame_->m_hWnd, WS_CHILD, nullptr, nullptr, 0);
        LauncherFrameTestAccess::SetEngine(*frame_, engine_);
        // Must be in place before the hook is installed in the next line, because the hook passes
        // messages on to this procedure.
        Launcher().oldEngineProcedure = &RecordingEngineProcedure;
        SetWindowLongPtrA(engine_->GetHWnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DispatchingHook));
    }
    // The order matters. The splash thread is ended while the frame still exists, the launcher
    // lets go of the project before it is deleted, and the engine is detached from the frame and
    // deleted before the frame, whose window is the parent of the engine's.
    void TearDown() override {
        EndSplashThread();
        app_.m_pMainWnd = nullptr;
        Launcher().project = nullptr;
        delete project_;
        LauncherFrameTestAccess::SetEngine(*frame_, nullptr);
        delete engine_;
        delete frame_;
        Launcher().oldEngineProcedure = nullptr;
    }
    // The fixture owns the project and the launcher only points to it. Tests that do not call this
    // run without a project, which changes what a close does.
    void LoadProject() {
        project_ = new Project;
        DObject::UseMemoryPool(nullptr);
        Launcher().project = project_;
    }

    CWinApp app_;
    // A plain pointer because the frame deletes itself when its window is destroyed; a test that
    // lets this happen has to put another frame here.
    LauncherFrame* frame_ = nullptr;
    AniWindow* engine_ = nullptr;
    Project* project_ = nullptr;
};

TEST_F(Frame, ACloseIsIgnoredWhileThePageHasDisabledItsButtons) {
    LoadProject();
    HWND engine = engine_->GetHWnd();
    // While the engine window's user data holds this value, the frame drops the close: it keeps
    // its engine handle and sends the engine nothing.
    SetWindowLongPtrA(engine, GWLP_USERDATA, static_cast<LONG_PTR>(0xDEADCAFEu));
    SendMessageA(frame_->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame_->EngineWindow(), engine);
    EXPECT_TRUE(g_engineMessages.empty());

    SetWindowLongPtrA(engine, GWLP_USERDATA, 0);
    SendMessageA(frame_->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame_->EngineWindow(), nullptr);  // forgotten
    ASSERT_EQ(g_engineMessages.size(), 1u);
    EXPECT_EQ(g_engineMessages[0].first, static_cast<UINT>(WM_CLOSE));
    EXPECT_TRUE(IsWindow(frame_->m_hWnd));  // the project's end closes the frame, not the request
}

TEST_F(Frame, WithoutAProjectACloseDestroysTheFrame) {
    // The handle is kept separately because the frame object is gone after the close.
    HWND window = frame_->m_hWnd;
    // The frame deletes itself with its window: the fixture must not.
    LauncherFrame* frame = std::exchange(frame_, nullptr);
    // TearDown detaches and deletes whatever frame_ points to, so it needs a living frame.
    frame_ = new LauncherFrame("spare");
    LauncherFrameTestAccess::SetEngine(*frame, nullptr);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    MSG quit;
    // Also takes the quit message out of the queue, where it could end a message loop of a later
    // test.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Frame, CtrlWMakesTheEngineAPlainChildAndStillReachesIt) {
    HWND engine = engine_->GetHWnd();
    // Ctrl+W arrives as character 23, W being the 23rd letter. It is sent to the engine window
    // because that is where the hook sits.
    SendMessageA(engine, WM_CHAR, 23, 0);
    const RECT frame = RectIn(frame_->m_hWnd, nullptr);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 10);
    EXPECT_EQ(frame.right - frame.left, 650);
    EXPECT_EQ(frame.bottom - frame.top, 500);
    const RECT inside = RectIn(engine, frame_->m_hWnd);
    EXPECT_EQ(inside.left, 0);
    EXPECT_EQ(inside.top, 0);
    EXPECT_EQ(inside.right, 640);
    EXPECT_EQ(inside.bottom, 480);
    EXPECT_EQ(GetParent(engine), frame_->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(engine));
    // The hook acts on the key and still passes it on, so the recorder sees it last.
    ASSERT_FALSE(g_engineMessages.empty());
    EXPECT_EQ(g_engineMessages.back(), std::make_pair(static_cast<UINT>(WM_CHAR), static_cast<WPARAM>(23)));
    // Other characters pass through unchanged.
    SendMessageA(engine, WM_CHAR, 'a', 0);
    EXPECT_EQ(g_engineMessages.back().second, static_cast<WPARAM>('a'));
}

TEST_F(Frame, OnlyARealSizeChangeResizesTheEngine) {
    engine_->SetMinSize(100, 100);
    RECT before{};
    GetWindowRect(engine_->GetHWnd(), &before);
    SendMessageA(frame_->m_hWnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    // A width of 0 does not count as a size even though the height is 300 and the window is not
    // minimised.
    SendMessageA(frame_->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 300));
    RECT after{};
    GetWindowRect(engine_->GetHWnd(), &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(Frame, TheSettingShowsTheFrameMaximisedOverTheScreen) {
    // The options belong to the launcher and outlive this fixture, so the flag is put back right
    // after the message that reads it.
    Launcher().options.maximized = true;
    SendMessageA(frame_->m_hWnd, WM_COMMAND, kCommandSplashDone, 0);
    Launcher().options.maximized = false;
    EXPECT_TRUE(IsWindowVisible(frame_->m_hWnd));
    EXPECT_TRUE(IsZoomed(frame_->m_hWnd));
    RECT client{};
    GetClientRect(frame_->m_hWnd, &client);
    // It is the client area that fills the screen, so any border or caption of the frame lies
    // outside it.
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(Frame, MouseReleasesAndTitlesAreHandedOn) {
    SendMessageA(frame_->m_hWnd, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(12, 34));
    MSG msg;
    // The release is posted, so it waits in the queue; a sent message would have gone straight to
    // the window procedure. Keys and coordinates arrive as they were, without conversion to the
    // engine's own area.
    ASSERT_TRUE(PeekMessageA(&msg, engine_->GetHWnd(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MK_SHIFT));
    EXPECT_EQ(msg.lParam, MAKELPARAM(12, 34));

    // The text must reach both the title the frame keeps and the caption of the real window.
    SendMessageA(frame_->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("The Show"));
    EXPECT_EQ(frame_->Title(), "The Show");
    char caption[32] = "";
    GetWindowTextA(frame_->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "The Show");
}

// ---- Splash ----------------------------------------------------------------------

// A 24-bit PNG of that size, one colour.
void WritePng(const std::filesystem::path& file, int width, int height) {
    FILE* out = std::fopen(file.c_str(), "wb");
    // A failure here leaves only this function, and the calling test goes on without a picture.
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Three bytes a pixel without padding, so a width of 320 needs 960 bytes. The same row is
    // written for the full height.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3, 0x80);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

class Splash : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-splash-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // Comes first because it ends the splash thread, which may still be using the picture in
        // the folder.
        Frame::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // Waits (30 s at least) for the splash window to be there or gone.
    bool WaitForSplashWindow(bool there) {
        // The window is made and destroyed on the splash thread, so its state has to be polled.
        // The wait ends as soon as the state fits, and the full 3000 rounds are used only when it
        // never does.
        for (int i = 0; i < 3000; ++i) {
            if ((frame_->SplashWindow() != nullptr) == there) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::filesystem::path folder_;
};

TEST_F(Splash, WithAPictureTheFrameShowsWhenTheSplashEnds) {
    WritePng(folder_ / "show.png", 320, 300);
    frame_->StartSplash((folder_ / "show.png").string());
    ASSERT_TRUE(WaitForSplashWindow(true));
    HWND splash = frame_->SplashWindow();
    RECT rect{};
    GetWindowRect(splash, &rect);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 299);  // a pixel less than the picture
    // Centred across the screen: on one 1024 pixels wide the left edge is at 352.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 320) / 2);
    EXPECT_FALSE(IsWindowVisible(frame_->m_hWnd));

    // The command shows the frame at once, but the splash window goes away on its own thread,
    // hence the wait below.
    SendMessageA(frame_->m_hWnd, WM_COMMAND, kCommandSplashDone, 0);
    EXPECT_TRUE(IsWindowVisible(frame_->m_hWnd));
    ASSERT_TRUE(WaitForSplashWindow(false));
    // Joins the thread, so that the handle is checked when nothing can be using the window any
    // more.
    EndSplashThread();
    EXPECT_FALSE(IsWindow(splash));
}

TEST_F(Splash, APictureThatDoesNotLoadGivesNoWindowAndTheFrameStillShows) {
    std::ofstream(folder_ / "broken.png") << "not a picture";
    frame_->StartSplash((folder_ / "broken.png").string());
    // There is no event to wait for when no window is expected, so the thread simply gets some
    // time to try the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frame_->SplashWindow(), nullptr);
    SendMessageA(frame_->m_hWnd, WM_COMMAND, kCommandSplashDone, 0);
    EXPECT_TRUE(IsWindowVisible(frame_->m_hWnd));
}

TEST_F(Splash, TheEndBeforeTheWindowExistsStillEndsTheSplash) {
    WritePng(folder_ / "late.png", 64, 64);
    // The end is announced before the splash starts. It has to be remembered, or the thread would
    // wait for a command that has already passed.
    SendMessageA(frame_->m_hWnd, WM_COMMAND, kCommandSplashDone, 0);
    frame_->StartSplash((folder_ / "late.png").string());
    // The thread ends by itself: joining it returns (a thread still waiting
    // for its end would hang here).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frame_->SplashWindow(), nullptr);
    EndSplashThread();
    EXPECT_TRUE(IsWindowVisible(frame_->m_hWnd));
}

}  // namespace
