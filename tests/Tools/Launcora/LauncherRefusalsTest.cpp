// What the launcher refuses at once, as a program without a display: a line
// on standard error ("<caption>: <message>") and exit code 1.  Command lines
// whose archive is missing, cannot be read or belongs to the other build, or
// that hold an unknown parameter or value; and compiled presentations whose
// picture or screen archives are missing, unreadable, empty or damaged.
// OZMAR_LAUNCHER_SAMPLE is the compiled sample's folder (its archives in
// out/), OZMAR_LAUNCHER_PROGRAM the launcher program of this build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Tools/Launcora/LauncherProcess.h"
#include "tests/Tools/Launcora/LauncherTestFolder.h"

namespace {

using launcher_tests::EnvironmentChange;
using launcher_tests::kArchiveExtension;
using launcher_tests::RunLauncherProgram;
namespace fs = std::filesystem;

#ifdef VODOROR_PLAYER
constexpr const char* kRefusalOtherExtension = ".car";
constexpr const char* kRefusalOtherBuild = "is an archive of the authoring build";
#else
constexpr const char* kRefusalOtherExtension = ".cas";
constexpr const char* kRefusalOtherBuild = "is an archive of the player build";
#endif

class LauncherRefusals : public launcher_tests::LauncherFolderTest {
protected:
    static void SetUpTestSuite() { MakeFolder("refusals"); }

    // The compiled sample in a folder of its own, `change` applied to it.
    static fs::path SampleCopy(const std::string& name, void (*change)(const fs::path& out)) {
        const fs::path out = folder_ / name;
        fs::copy(fs::path(OZMAR_LAUNCHER_SAMPLE) / "out", out, fs::copy_options::recursive);
        change(out);
        return out;
    }

    std::vector<EnvironmentChange> Headless() {
        home_ = (folder_ / "home").string();
        return {{"OZMAR_WINDOW_BACKEND", "headless"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", nullptr},
                {"WAYLAND_DISPLAY", nullptr},         {"XDG_CONFIG_HOME", home_.c_str()}, {"LC_ALL", "C"}};
    }

    std::string home_;
};

TEST_F(LauncherRefusals, CommandLinesWithAWrongArchiveOrParameterEndAtOnce) {
    const fs::path out = SampleCopy("commandline", [](const fs::path&) {});
    const std::string archive = (out / ("sample" + std::string(kArchiveExtension))).string();
    const std::string missing = (out / ("missing" + std::string(kArchiveExtension))).string();
    const std::string missingOther = (out / ("missing" + std::string(kRefusalOtherExtension))).string();
    const std::string loop = (out / ("loop" + std::string(kArchiveExtension))).string();
    const std::string other = (out / ("sample" + std::string(kRefusalOtherExtension))).string();
    fs::create_symlink(loop, loop);  // there, but no open gets through
    const struct {
        std::vector<std::string> arguments;
        std::string message;  // a part of the line
    } cases[] = {
        {{"Sample", missing}, "Sample: \"" + missing + "\" does not exist."},
        // Whether the file is there comes before its kind.
        {{"Sample", missingOther}, "Sample: \"" + missingOther + "\" does not exist."},
        {{"Sample", loop}, "Sample: \"" + loop + "\" cannot be read: Too many levels of symbolic links."},
        {{"Sample", other}, "Sample: \"" + other + "\" " + kRefusalOtherBuild},
        {{"Sample", archive, "Server=None", "Bogus=1"}, "Sample: Unknown parameter \"Bogus\" in \"Bogus=1\""},
        {{"Sample", archive, "Wnd=Bogus"}, "Sample: Unknown value in \"Wnd=Bogus\""},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(RunLauncherProgram(c.arguments, Headless(), &errors), 1) << c.message;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// The picture archives (".WYC") and the screen archive (".WYA") that the
// compile writes beside the project archive: a missing, unreadable or empty
// one is refused once the project has loaded, before any page shows; a
// damaged one when the page that needs it loads (here the first).  Each is
// told in one message.
TEST_F(LauncherRefusals, APresentationWhoseCompanionArchiveFailsIsNamedAndEnds) {
    const std::string loaded = "Sample: The project could not be loaded:\n";
    const std::string page = "Sample: A page of the project could not be shown:\n";
    const struct {
        const char* name;
        void (*change)(const fs::path& out);
        const char* companion;
        const std::string& headline;
        const char* reason;
    } cases[] = {
        {"nopictures", [](const fs::path& out) { fs::remove(out / "scene.WYC"); }, "scene.WYC", loaded,
         "The file does not exist."},
        {"noscreen", [](const fs::path& out) { fs::remove(out / "walk.WYA"); }, "walk.WYA", loaded,
         "The file does not exist."},
        {"unreadable",
         [](const fs::path& out) {
             fs::remove(out / "walker.WYC");
             fs::create_directory(out / "walker.WYC");
         },
         "walker.WYC", loaded, "The file cannot be read."},
        {"empty", [](const fs::path& out) { std::ofstream(out / "glyphs.WYC", std::ios::trunc); }, "glyphs.WYC",
         loaded, "The file is empty."},
        {"truncated",
         [](const fs::path& out) { fs::resize_file(out / "scene.WYC", fs::file_size(out / "scene.WYC") / 2); },
         "scene.WYC", page, "The file is damaged or incomplete."},
        {"overwritten",
         [](const fs::path& out) {
             std::fstream file(out / "scene.WYC", std::ios::binary | std::ios::in | std::ios::out);
             file << std::string(16, 'x');
         },
         "scene.WYC", page, "The file is damaged or incomplete."},
    };
    for (const auto& c : cases) {
        const fs::path out = SampleCopy(c.name, c.change);
        const std::string archive = (out / ("sample" + std::string(kArchiveExtension))).string();
        std::string errors;
        EXPECT_EQ(RunLauncherProgram({"Sample", "Server=None", archive}, Headless(), &errors), 1) << c.name;
        const std::string expected =
            c.headline + archive + "\nA file that it needs:\n" + (out / c.companion).string() + "\n" + c.reason + "\n";
        // That one message and nothing before or after it: the engine's
        // own alerts of the load went to its trace log.
        EXPECT_EQ(errors, expected) << c.name;
    }
}

}  // namespace
