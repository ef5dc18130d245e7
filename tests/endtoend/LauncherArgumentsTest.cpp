// The launcher of the build under test (OZMAR_ENDTOEND_BUILD) as a process,
// on its arguments: "--help" and "-h", named files it refuses (with the
// name and the reason on standard error: the headless message box with
// OZMAR_DEBUG_OUTPUT=1), the compiled sample under names beyond ASCII played
// headless to its end, and no complaint about a missing desktop session
// when it runs without a display.  Every run has no display and no
// XDG_RUNTIME_DIR, and settings of its own (none).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/SampleRun.h"

extern char** environ;

namespace endtoend {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string LauncherPath() { return Authoring() ? OZMAR_LAUNCORIX_PROGRAM : OZMAR_LAUNCORA_PROGRAM; }
std::string ProgramName() { return Authoring() ? "Launcorix" : "Launcora"; }
std::string Extension() { return Authoring() ? ".car" : ".cas"; }

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    int code = -1;  // -1: it did not end by itself in time
    std::string output;
    std::string errors;
};

class LauncherArguments : public testing::Test {
protected:
    void SetUp() override {
        if (LauncherPath().empty()) GTEST_SKIP() << "the launchers are not part of this build";
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-arguments-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // Runs the launcher with the arguments, without a display and without
    // XDG_RUNTIME_DIR, with the headless window backend unless `ownChoice`
    // (the launcher then chooses by itself), and waits at most `limit`.
    Outcome Run(const std::vector<std::string>& arguments, bool ownChoice = false, std::chrono::seconds limit = 60s) {
        const std::vector<std::string> removed{"DISPLAY=",         "WAYLAND_DISPLAY=",      "XDG_RUNTIME_DIR=",
                                               "SDL_VIDEODRIVER=", "OZMAR_WINDOW_BACKEND=", "OZMAR_DEBUG_OUTPUT="};
        std::vector<std::string> env{"OZMAR_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=dummy",
                                     "OZMAR_MACHINE_REGISTRY=" + (folder_ / "registry").string(),
                                     "OZMAR_USER_REGISTRY=" + (folder_ / "registry-user").string(),
                                     "XDG_CONFIG_HOME=" + (folder_ / "config").string()};
        if (!ownChoice) env.emplace_back("OZMAR_WINDOW_BACKEND=headless");
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string line = *entry;
            bool drop = false;
            for (const std::string& name : removed) drop = drop || line.rfind(name, 0) == 0;
            for (const std::string& set : env) drop = drop || line.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
            if (!drop) env.push_back(line);
        }
        std::vector<char*> envp;
        for (std::string& line : env) envp.push_back(line.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{LauncherPath()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        const std::filesystem::path out = folder_ / "stdout.txt";
        const std::filesystem::path err = folder_ / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome finished;
        if (failed != 0) return finished;
        int status = 0;
        const auto deadline = Clock::now() + limit;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (status != -1 && WIFEXITED(status)) finished.code = WEXITSTATUS(status);
        finished.output = ReadAll(out);
        finished.errors = ReadAll(err);
        return finished;
    }

    std::filesystem::path folder_;
};

TEST_F(LauncherArguments, HelpPrintsTheUsageAndEndsWithZero) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"OzmarSample", "-h", "Server=None"}}) {
        const Outcome run = Run(arguments);
        EXPECT_EQ(run.code, 0) << arguments[0] << "\n" << run.errors;
        EXPECT_EQ(run.output.rfind("Usage: " + ProgramName() + " [APPLICATION-KEY] [ARCHIVE" + Extension() + "]", 0),
                  0u)
            << run.output;
    }
}

// A named file the launcher cannot play ends it with code 1 and a message
// that names the file and the reason, instead of a file dialog.
TEST_F(LauncherArguments, NamedFilesItCannotPlayAreRefusedByName) {
    const std::string notes = (folder_ / "notes.txt").string();
    std::ofstream(notes) << "no archive";
    const std::string shows = (folder_ / ("x" + Extension())).string();
    std::filesystem::create_directory(shows);
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
    } cases[] = {
        {{"OzmarSample", notes, "Server=None"}, {"\"" + notes + "\" is not a presentation archive"}},
        {{notes}, {"\"" + notes + "\" is not a presentation archive"}},
        {{"OzmarSample", shows + "/"}, {"\"" + shows + "/\" is a folder"}},
        {{"OzmarSample", "\u03A9" + Extension()}, {"Argument 2", "\"?" + Extension() + "\"", "U+03A9"}},
    };
    for (const auto& c : cases) {
        const Outcome run = Run(c.arguments);
        EXPECT_EQ(run.code, 1) << c.arguments[1 % c.arguments.size()] << "\n" << run.errors;
        for (const std::string& part : c.said) EXPECT_NE(run.errors.find(part), std::string::npos) << run.errors;
    }
}

// Without a display the launcher starts nothing that needs a desktop
// session: no complaint about XDG_RUNTIME_DIR.
TEST_F(LauncherArguments, WithoutADisplayNothingAsksForADesktopSession) {
    const std::string notes = (folder_ / "notes.txt").string();
    std::ofstream(notes) << "no archive";
    const Outcome run = Run({"OzmarSample", notes}, /*ownChoice=*/true);
    EXPECT_EQ(run.code, 1) << run.errors;
    EXPECT_NE(run.errors.find("notes.txt"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << run.errors;
}

// The sample (its archive and the archives beside it) under a folder and a
// file name beyond ASCII, named relative to the "cwd" parameter, plays to
// its end (about twenty seconds).
TEST_F(LauncherArguments, TheSampleUnderNamesBeyondAsciiPlaysToItsEnd) {
    const std::filesystem::path unicode = folder_ / std::filesystem::u8path("\u00DCn\u00EFc\u00F6d\u00E9");
    std::filesystem::create_directories(unicode);
    const std::string name = "\u00E9" + Extension();
    std::filesystem::copy_file(SampleArchive(), unicode / std::filesystem::u8path(name));
    // The picture and screen archives it names lie beside it.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SampleArchive()).parent_path())) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".WYC" || extension == ".WYA") std::filesystem::copy_file(entry.path(), unicode / entry.path().filename());
    }
    const auto started = Clock::now();
    const Outcome run =
        Run({"OzmarSample", "cwd=" + folder_.string(), unicode.filename().string() + "/" + name, "Server=None"}, false,
            240s);
    EXPECT_EQ(run.code, 0) << run.errors;
    // It ran the pages, not only loaded: the sample ends by itself after
    // its start page's ten seconds and its walk.
    EXPECT_GT(Clock::now() - started, 10s);
}

}  // namespace
}  // namespace endtoend
