// Archives that do not load: empty, truncated, random bytes, no project (a
// missing one is refused before the load: LauncherRefusalsTest).  The
// launcher names the archive and the reason (a box: recorded in this process,
// a line on standard error headless, SDL's box on a display) and exits 1.
// OZMAR_LAUNCHER_SAMPLE is the compiled sample's folder (its archives in
// out/), OZMAR_LAUNCHER_PROGRAM the launcher program of this build.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/DialogTemplate.h"
#include "Sources/QVCommandLine.h"
#include "Tools/Launcora/LauncherApp.h"
#include "Tools/Launcora/LauncherState.h"
#include "Tools/Launcora/LoadFailure.h"
#include "tests/Tools/Launcora/LauncherProcess.h"
#include "tests/Tools/Launcora/LauncherTestFolder.h"
#include "tests/support/DisplayWitness.h"

namespace {

using Clock = std::chrono::steady_clock;
using launcher_tests::EnvironmentChange;
using launcher_tests::kArchiveExtension;
using launcher_tests::RunLauncherProgram;
namespace fs = std::filesystem;

struct BadArchive {
    const char* name;
    LoadFailureString reason;
};

// The random bytes (a fixed seed) start with no class the archive knows.
// The empty one lies in a folder whose name has capitals: its path is shown
// as given, never in lower case.
constexpr BadArchive kBadArchives[] = {
    {"OutA/Empty", kLoadFailedEmpty},
    {"truncated", kLoadFailedTruncated},
    {"random", kLoadFailedNotProject},
    {"noproject", kLoadFailedNotProject},
};

class LauncherLoadErrors : public launcher_tests::LauncherFolderTest {
protected:
    static void SetUpTestSuite() {
        MakeFolder("loaderrors");
        std::ifstream sample(fs::path(OZMAR_LAUNCHER_SAMPLE) / "out" / (std::string("sample") + kArchiveExtension),
                             std::ios::binary);
        const std::string whole{std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()};
        ASSERT_GT(whole.size(), 1000u);
        // The sample's page-class libraries, which the truncated archive
        // still names, beside the archives as beside the sample's.
        for (const auto& entry : fs::directory_iterator(fs::path(OZMAR_LAUNCHER_SAMPLE) / "out")) {
            if (entry.path().extension() == ".so") fs::copy_file(entry.path(), folder_ / entry.path().filename());
        }
        std::string random(4096, '\0');
        std::mt19937 bytes(1);
        for (char& c : random) c = static_cast<char>(bytes());
        fs::create_directories(folder_ / "OutA");
        Write("OutA/Empty", "");
        Write("truncated", whole.substr(0, whole.size() / 2));
        Write("random", random);
        Write("noproject", std::string(2, '\0'));  // the null object: an archive without a project
    }
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    static std::string Path(const std::string& name) { return (folder_ / (name + kArchiveExtension)).string(); }
};

std::string LauncherString(UINT id) {
    char text[1024] = "";
    LoadStringA(nullptr, id, text, sizeof text);
    return text;
}

TEST_F(LauncherLoadErrors, InTheProcessABoxNamesTheArchiveAndTheReason) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    for (const BadArchive& archive : kBadArchives) {
        boxes.Clear();
        const std::string optionText = "Sample Server=None " + Path(archive.name);
        QVCommandLine::UseStaticCommandLine(optionText.c_str());
        int code = 0;
        {
            LauncherApp app;
            std::string text = optionText;
            code = AfxWinMain(nullptr, nullptr, text.data(), 1);
        }
        QVCommandLine::ClearStaticCommandLine();
        EXPECT_EQ(code, 1) << archive.name;
        const std::vector<platform::ShownMessageBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u) << archive.name;
        EXPECT_EQ(shown[0].caption, Launcher().options.caption);
        EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(shown[0].text,
                  LauncherString(kLoadFailedHeadline) + "\n" + Path(archive.name) + "\n" + LauncherString(archive.reason));
    }
}

TEST_F(LauncherLoadErrors, HeadlessTheProgramPrintsTheArchiveAndTheReasonAndExitsOne) {
    const std::string home = (folder_ / "home").string();
    std::vector<EnvironmentChange> headless{
        {"OZMAR_WINDOW_BACKEND", "headless"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", nullptr},
        {"WAYLAND_DISPLAY", nullptr},         {"XDG_CONFIG_HOME", home.c_str()}, {"LC_ALL", "C"}};
    const char* english[] = {"is empty", "ends too early", "not a project archive", "not a project archive"};
    for (size_t i = 0; i < std::size(kBadArchives); ++i) {
        std::string errors;
        EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None", Path(kBadArchives[i].name)}, headless, &errors), 1)
            << kBadArchives[i].name;
        EXPECT_NE(errors.find("Sample: The project could not be loaded:\n" + Path(kBadArchives[i].name) + "\n"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find(english[i]), std::string::npos) << errors;
    }
    // In the user's language, as UTF-8 on the terminal.
    headless.back().second = "de_DE.UTF-8";
    std::string errors;
    EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None", Path("truncated")}, headless, &errors), 1);
    EXPECT_NE(errors.find("unvollst\xC3\xA4ndig oder besch\xC3\xA4" "digt."), std::string::npos) << errors;
}

// A display named that cannot be opened is said once, before the message
// comes as lines.
TEST_F(LauncherLoadErrors, ADisplayThatCannotBeOpenedIsSaidBeforeTheLines) {
    const std::string home = (folder_ / "home").string();
    std::string errors;
    EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None", Path("truncated")},
                                 {{"OZMAR_WINDOW_BACKEND", nullptr},
                                  {"SDL_VIDEODRIVER", "x11"},
                                  {"SDL_AUDIODRIVER", "dummy"},
                                  {"DISPLAY", ":4093"},
                                  {"WAYLAND_DISPLAY", nullptr},
                                  {"XDG_CONFIG_HOME", home.c_str()},
                                  {"LC_ALL", "C"}},
                                 &errors),
              1);
    const size_t said = errors.find("The display \":4093\" could not be opened (");
    EXPECT_NE(said, std::string::npos) << errors;
    EXPECT_LT(said, errors.find("Sample: The project could not be loaded:\n")) << errors;
}

// Whether the process has ended (a zombie not yet waited for counts).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

// On an X display (the ctest run "..._tests.box" on a virtual X display) the message
// is SDL's box; the test presses Return in it (xdotool) and the launcher
// ends with 1, having printed nothing.  A box that cannot be shown is a line
// on standard error that says so: then the test fails with that line,
// telling it apart from a box it did not find in time.
TEST_F(LauncherLoadErrors, OnADisplayTheMessageIsABoxThatReturnAnswers) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0' || std::getenv("SDL_VIDEODRIVER") != nullptr ||
        std::system("command -v xdotool >/dev/null && command -v zenity >/dev/null") != 0) {
        GTEST_SKIP() << "needs an X display (support/on-a-display), xdotool and zenity, and SDL's own video driver";
    }
    // The box shows within three seconds on a quiet machine.
    constexpr auto kBoxDeadline = std::chrono::seconds(120);
    const std::string home = (folder_ / "home").string();
    bool answered = false;
    bool endedFirst = false;
    std::string seen;
    std::string errors;
    const int code = RunLauncherProgram(
        {"Sample", "Server=None", Path("truncated")},
        {{"OZMAR_WINDOW_BACKEND", nullptr},
         {"SDL_AUDIODRIVER", "dummy"},
         {"XDG_CONFIG_HOME", home.c_str()},
         {"LC_ALL", "C"}},
        &errors, 180, [&](pid_t launcher) {
            // SDL draws its own box (a window named as the caption that
            // belongs to no process, unlike the frame) when the X server has
            // the fonts for it, else Debian's SDL asks zenity; Return presses
            // OK in either.
            const auto deadline = Clock::now() + kBoxDeadline;
            while (!answered && !Ended(launcher) && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                answered = std::system("for w in $(xdotool search --onlyvisible --name '^Sample$'); do "
                                       "[ -z \"$(xdotool getwindowpid $w 2>/dev/null)\" ] && "
                                       "xdotool windowfocus --sync $w key Return && exit 0; done; "
                                       "w=$(xdotool search --onlyvisible --class zenity | head -1) && [ -n \"$w\" ] && "
                                       "xdotool windowfocus --sync $w key Return") == 0;
            }
            if (!answered) {
                endedFirst = Ended(launcher);
                seen = testsupport::WhatTheDisplayShows("load-error-box-" +
                                                        fs::path(OZMAR_LAUNCHER_PROGRAM).filename().string());
            }
        });
    ASSERT_EQ(errors.find("could not be shown"), std::string::npos) << "the launcher could not show its box:\n"
                                                                    << errors;
    ASSERT_EQ(errors.find("could not be opened"), std::string::npos)
        << "the launcher could not open the display:\n"
        << errors;
    EXPECT_TRUE(answered) << (endedFirst ? std::string("the launcher ended without a box; ")
                                         : "no box came up within " + std::to_string(kBoxDeadline.count()) + " s; ")
                          << seen
                          << "the launcher's standard error:\n"
                          << errors;
    EXPECT_EQ(code, 1) << errors;
    EXPECT_EQ(errors.find("could not be loaded"), std::string::npos) << errors;
}

}  // namespace
