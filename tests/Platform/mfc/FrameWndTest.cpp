// The application's message loop with a frame as its main window, the
// option text and the profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/mfc/FrameWnd.h"
#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

// Shared log of TestFrame and FrameApp; the loop test clears it first and then compares the whole
// sequence, so order matters.
std::vector<std::string> g_events;

// Has to be created with new, since it deletes itself in PostNcDestroy; no other code may delete
// it.
class TestFrame : public CFrameWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override {
        g_events.push_back(cs.lpszClass == nullptr ? "pre:default" : "pre:own");
        // InitInstance asks for WS_VISIBLE; clearing it here, before the window exists, is why
        // "hidden" is logged later.
        cs.style &= ~static_cast<LONG>(WS_VISIBLE);
        return CFrameWnd::PreCreateWindow(cs);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && LOWORD(wParam) == 77) {
            g_events.push_back("command");
            // Destroying the window leads to PostNcDestroy and delete this, so the handler returns
            // at once without touching a member.
            DestroyWindow();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override {
        g_events.push_back("post-nc-destroy");
        delete this;
    }
};

class FrameApp : public CWinApp {
public:
    BOOL InitInstance() override {
        g_events.push_back(std::string("init:") + m_lpCmdLine);
        auto* frame = new TestFrame;
        if (!frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE)) return FALSE;
        g_events.push_back(IsWindowVisible(frame->m_hWnd) ? "visible" : "hidden");
        m_pMainWnd = frame;
        // Posted, not sent, so the command waits until the message loop runs, after InitInstance
        // has returned and m_pMainWnd is set.
        frame->PostMessage(WM_COMMAND, 77, 0);
        return TRUE;
    }
    int ExitInstance() override {
        g_events.push_back("exit");
        // The added 40 tells this result apart from a plain 0: AfxWinMain returning 40 means the
        // base gave 0 and this value was passed on.
        return CWinApp::ExitInstance() + 40;
    }
};

TEST(FrameWnd, TheLoopRunsUntilTheMainFrameIsDestroyed) {
    g_events.clear();
    FrameApp app;
    char text[] = "Key \"a b\"";
    // No application is passed in, so AfxWinMain has to find the one constructed above; app must
    // exist before this call.
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, text, 1), 40);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init:Key \"a b\"", "pre:default", "hidden", "command",
                                                  "post-nc-destroy", "exit"}));
    // The frame has deleted itself by now, so the pointer must have been cleared rather than left
    // dangling.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(FrameWnd, AFailedStartEndsWithExitInstance) {
    class Refusing : public CWinApp {
    public:
        BOOL InitInstance() override { return FALSE; }
        int ExitInstance() override { return 3; }
    } app;
    // With InitInstance returning FALSE no loop runs, yet ExitInstance still supplies the exit
    // code; the null option text is accepted.
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, 1), 3);
}

TEST(FrameWnd, TheOptionTextQuotesArgumentsWithBlanksAgain) {
    // The program name is dropped. For key=value only the value is quoted, so cwd=/a b becomes
    // cwd="/a b"; an argument already in quotes gets no second pair.
    const struct {
        std::vector<const char*> argv;
        const char* text;
    } cases[] = {
        {{"prog"}, ""},
        {{"prog", "Key", "x.car"}, "Key x.car"},
        {{"prog", "Key", "/my shows/x.car"}, "Key \"/my shows/x.car\""},
        {{"prog", "cwd=/a b", "tab\there"}, "cwd=\"/a b\" \"tab\there\""},
        {{"prog", "\"already\""}, "\"already\""},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* arg : c.argv) argv.push_back(const_cast<char*>(arg));
        EXPECT_EQ(platform::OptionText(static_cast<int>(argv.size()), argv.data()), c.text) << c.text;
    }
}

TEST(FrameWnd, ProfileStringsLiveInTheUsersConfigurationFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto home = std::filesystem::temp_directory_path() / ("ozmar-profile-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old is only
    // compared with null, to tell an unset variable from an empty one.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    {
        CWinApp app;
        app.m_pszProfileName = "Launcher.ini";
        EXPECT_EQ(std::string(app.GetProfileString("LastUsed", "LastC", "none")), "none");
        // Nothing exists below home yet, so the write must create the folders as well as the file.
        EXPECT_TRUE(app.WriteProfileString("LastUsed", "LastC", "/shows/x.car"));
        // Written as LastC and read as lastc: key lookup ignores case.
        EXPECT_EQ(std::string(app.GetProfileString("LastUsed", "lastc")), "/shows/x.car");
        EXPECT_EQ(app.ProfilePath(), (home / "config/ozmar/Launcher.ini").string());
        EXPECT_TRUE(std::filesystem::exists(home / "config/ozmar/Launcher.ini"));
        // Exactly owner_all means mode 0700, with no access for group or others.
        EXPECT_EQ(std::filesystem::status(home / "config/ozmar").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

TEST(FrameWnd, TheDesktopChoiceFollowsTheVariable) {
    const char* old = std::getenv("OZMAR_WINDOW_BACKEND");
    const std::string saved = old != nullptr ? old : "";
    setenv("OZMAR_WINDOW_BACKEND", "headless", 1);
    EXPECT_STREQ(platform::ui::ChooseDesktopWindowBackend().Name(), "headless");
    // Choosing must also make the backend the current one, not just return it.
    EXPECT_STREQ(platform::ui::CurrentWindowBackend().Name(), "headless");
    platform::ui::SelectWindowBackend(nullptr);
    if (old != nullptr)
        setenv("OZMAR_WINDOW_BACKEND", saved.c_str(), 1);
    else
        unsetenv("OZMAR_WINDOW_BACKEND");
}

}  // namespace
