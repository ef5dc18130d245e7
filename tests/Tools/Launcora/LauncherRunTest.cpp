// The launcher run on the sample presentation's compiled archives, in this
// process (the headless backend, the fake sound device) and as a program.
// OZMAR_LAUNCHER_SAMPLE is the compiled sample's folder (its archives in
// out/), OZMAR_LAUNCHER_PROGRAM the launcher program of this build.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/Icon.h"
#include "Sources/QVCommandLine.h"
#include "Tools/Launcora/LauncherApp.h"
#include "Tools/Launcora/LauncherFrame.h"
#include "Tools/Launcora/LauncherIcon.h"
#include "Tools/Launcora/LauncherState.h"
#include "tests/Tools/Launcora/LauncherProcess.h"
#include "tests/Tools/Launcora/LauncherTestFolder.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"


namespace {

using Clock = std::chrono::steady_clock;
using launcher_tests::EnvironmentChange;
using launcher_tests::kArchiveExtension;
using launcher_tests::RunLauncherProgram;

// What the run showed, taken on the page thread once the engine window had
// been presented a few times.
struct Probe {
    int engineWidth = 0;
    int engineHeight = 0;
    platform::WindowPixels pixels;
    bool frameVisible = false;
    bool serverLocksSeen = false;
    std::string backend;
    platform::ui::WindowIcon frameIcon;  // as the frame's native window keeps it
    ULONG_PTR engineClassIcon = 0;
    Clock::time_point shown{};  // when the frame was asked to close
    int ticks = 0;
    bool closed = false;
    int ticksAfterClose = 0;
    bool closeIgnored = false;  // the run went on long after the close
};
Probe g_probe;

bool ServerLocksOpen() {
    bool both = true;
    for (const char* name : {"QVStorageServerMutex", "QVDatabaseServerMutex"}) {
        HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
        both = both && mutex != nullptr;
        if (mutex != nullptr) CloseHandle(mutex);
    }
    return both;
}

// Timer procedure: watches the running project and closes the frame once
// the page has been shown; the close ends the show at once.
void WatchRun(HWND, UINT, UINT_PTR id, DWORD) {
    auto* frame = static_cast<LauncherFrame*>(AfxGetMainWnd());
    if (g_probe.closed) {
        // The engine's clock is held from the close on, so the start page's
        // ten seconds never pass and only the close can end the run.  A run
        // still going 1500 ticks (30 s) after it gets its clock back and
        // ends by itself.
        if (++g_probe.ticksAfterClose > 1500) {
            g_probe.closeIgnored = true;
            platform::ReleaseTestTime();
            KillTimer(nullptr, id);
        }
        return;
    }
    if (++g_probe.ticks > 2000) {  // 40 s without a page: give up
        KillTimer(nullptr, id);
        if (frame != nullptr) PostMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    if (frame == nullptr || frame->EngineWindow() == nullptr || Launcher().project == nullptr) return;
    HWND engine = frame->EngineWindow();
    if (platform::WindowPresentCount(engine) < 3) return;
    RECT client{};
    GetClientRect(engine, &client);
    g_probe.engineWidth = client.right;
    g_probe.engineHeight = client.bottom;
    g_probe.pixels = platform::HeadlessWindowPixels(engine);
    g_probe.frameVisible = IsWindowVisible(frame->m_hWnd) != FALSE;
    g_probe.serverLocksSeen = ServerLocksOpen();
    g_probe.backend = platform::WindowBackendName(frame->m_hWnd);
    g_probe.frameIcon = platform::WindowIconShown(frame->m_hWnd);
    g_probe.engineClassIcon = GetClassLongPtrA(engine, GCLP_HICON);
    g_probe.shown = Clock::now();
    g_probe.closed = true;
    platform::SetTestTime(timeGetTime());
    PostMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
}

// Runs the launcher in this process with the option text; its exit code.
int RunLauncher(const std::string& optionText, bool watch = true) {
    g_probe = Probe{};
    QVCommandLine::UseStaticCommandLine(optionText.c_str());
    const UINT_PTR timer = watch ? SetTimer(nullptr, 0, 20, &WatchRun) : 0;
    int code = 0;
    {
        LauncherApp app;
        std::string text = optionText;
        code = AfxWinMain(nullptr, nullptr, text.data(), 1);
    }
    platform::ReleaseTestTime();
    if (timer != 0) KillTimer(nullptr, timer);
    QVCommandLine::ClearStaticCommandLine();
    for (HANDLE& mutex : Launcher().serverMutexes) {
        if (mutex != nullptr) CloseHandle(mutex);
        mutex = nullptr;
    }
    return code;
}

class LauncherRun : public launcher_tests::LauncherFolderTest {
protected:
    static void SetUpTestSuite() {
        MakeFolder("launcher");
        std::filesystem::copy(std::filesystem::path(OZMAR_LAUNCHER_SAMPLE) / "out", folder_,
                              std::filesystem::copy_options::recursive);
    }

    static std::string Archive() { return (folder_ / ("sample" + std::string(kArchiveExtension))).string(); }
};

TEST_F(LauncherRun, TheEngineWindowShowsTheStartPageAndClosingTheFrameEndsTheRun) {
    EXPECT_EQ(RunLauncher("Sample Server=None " + Archive()), 0);
    ASSERT_TRUE(g_probe.closed) << "no page was shown";
    // The close ended the run: the engine's clock, held from the close on,
    // kept the start page from taking the show on.
    EXPECT_FALSE(g_probe.closeIgnored);
    EXPECT_EQ(g_probe.engineWidth, 640);
    EXPECT_EQ(g_probe.engineHeight, 480);
    EXPECT_TRUE(g_probe.frameVisible);
    EXPECT_FALSE(g_probe.serverLocksSeen);
    EXPECT_EQ(g_probe.backend, "headless");
    // The program's icon on the frame and on the engine window's class.
    const HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(kLauncherIconId));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(g_probe.frameIcon.width, 48);
    EXPECT_EQ(g_probe.frameIcon.rgba, platform::ui::IconImage(icon).rgba);
    EXPECT_EQ(g_probe.engineClassIcon, reinterpret_cast<ULONG_PTR>(icon));
    // The start page's screen: its background picture where nothing covers it
    // (the page draws its pointer at the top left).
    ImageLoader background((std::filesystem::path(OZMAR_LAUNCHER_SAMPLE) / "pictures/background.png").c_str(), 0,
                           false);
    BITMAPINFOHEADER* picture = background.ImageDIB();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(g_probe.pixels.width, 640);
    ASSERT_EQ(g_probe.pixels.height, 480);
    const int stride = (picture->biWidth * 3 + 3) & ~3;
    const auto* rows = reinterpret_cast<const BYTE*>(picture + 1);
    for (const POINT at : {POINT{637, 2}, POINT{2, 477}, POINT{637, 477}}) {
        const int row = picture->biHeight > 0 ? picture->biHeight - 1 - at.y : at.y;
        const BYTE* expected = rows + static_cast<size_t>(row) * stride + at.x * 3;
        const BYTE* shown = g_probe.pixels.At(at.x, at.y);
        EXPECT_EQ(std::vector<BYTE>(shown, shown + 3), std::vector<BYTE>(expected, expected + 3))
            << at.x << "," << at.y;
    }
}

TEST_F(LauncherRun, TheServerLocksAreHeldWhileALauncherRuns) {
    EXPECT_EQ(RunLauncher("Sample " + Archive()), 0);
    ASSERT_TRUE(g_probe.closed);
    EXPECT_TRUE(g_probe.serverLocksSeen);
}

TEST_F(LauncherRun, ALaunchWaitsForTheOneThatIsLoading) {
    // Another launcher is loading: it holds the starter lock for a while.
    Clock::time_point released{};
    std::promise<void> taken;
    std::thread other([&] {
        HANDLE starter = CreateMutexA(nullptr, FALSE, "QVStarterMutex");
        WaitForSingleObject(starter, INFINITE);
        taken.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = Clock::now();
        ReleaseMutex(starter);
        CloseHandle(starter);
    });
    taken.get_future().wait();
    EXPECT_EQ(RunLauncher("Sample Server=None " + Archive()), 0);
    other.join();
    ASSERT_TRUE(g_probe.closed);
    EXPECT_GE(g_probe.shown, released);
    // And the next one loads after this one.
    EXPECT_EQ(RunLauncher("Sample Server=None " + Archive()), 0);
    EXPECT_TRUE(g_probe.closed);
}

TEST_F(LauncherRun, AMissingArchiveEndsWithCodeOne) {
    EXPECT_EQ(RunLauncher("Sample Server=None " + (folder_ / "missing.CAR").string() + " missing.CAS", false), 1);
}

// ---- As a program ------------------------------------------------------------------

TEST_F(LauncherRun, AsAProgramAMissingArchiveExitsOneAndNoArchiveWithoutDisplayZero) {
    const std::string home = (folder_ / "home").string();
    const std::vector<EnvironmentChange> headless{{"OZMAR_WINDOW_BACKEND", "headless"},
                                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                                    {"DISPLAY", nullptr},
                                                                    {"WAYLAND_DISPLAY", nullptr},
                                                                    {"XDG_CONFIG_HOME", home.c_str()}};
    EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None", (folder_ / "missing.car").string(),
                          (folder_ / "missing.cas").string()},
                         headless),
              1);
    std::string errors;
    EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None"}, headless, &errors), 0);
    EXPECT_NE(errors.find("No display"), std::string::npos) << errors;
}

// Under SDL's dummy video driver (the ctest run "…_tests.sdl" sets it and
// leaves the backend to the program's choice).
TEST_F(LauncherRun, ThroughSdlTheFirstPageIsPresented) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::string(driver) != "dummy" || std::getenv("OZMAR_WINDOW_BACKEND") != nullptr) {
        GTEST_SKIP() << "run with SDL_VIDEODRIVER=dummy and no OZMAR_WINDOW_BACKEND";
    }
    ASSERT_STREQ(platform::ui::ChooseDesktopWindowBackend().Name(), "sdl");
    EXPECT_EQ(RunLauncher("Sample Server=None " + Archive()), 0);
    ASSERT_TRUE(g_probe.closed);
    EXPECT_EQ(g_probe.backend, "sdl");
    platform::ui::SelectWindowBackend(nullptr);
}

}  // namespace
