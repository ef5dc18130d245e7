#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tools/Launcora/LaunchOptions.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(LaunchArguments, TheNamedFilesAreTheWordsAfterTheKeyAndAKeyThatIsAPath) {
    const struct {
        const char* optionText;
        std::vector<std::string> files;
    } cases[] = {
        {"OzmarSample", {}},
        {"OzmarSample /shows/Sample.cas Server=None", {"/shows/Sample.cas"}},
        {"App \"/my shows/a.cas\" cwd=\"/d e\" Wnd=Maximized product=x notes.txt", {"/my shows/a.cas", "notes.txt"}},
        // A dropped file is the key and the archive at once.
        {"/shows/a.cas", {"/shows/a.cas"}},
        {"notes.txt Server=None", {"notes.txt"}},
        {"\"C:\\My Shows\\a.car\"", {"C:\\My Shows\\a.car"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NamedFiles(c.optionText), c.files) << c.optionText;
}

// What the player launcher refuses, with the name and the reason: a name
// that is not there or cannot be read first, then its kind.
TEST(LaunchArguments, NamedFilesThatAreNoArchiveOfTheLauncherAreRefused) {
    const testsupport::TempFolder folder;
    std::filesystem::create_directory(folder / "x.cas");
    for (const char* name : {"a.cas", "b.car", "x.car", "notes.txt", "notes"}) std::ofstream(folder / name) << "x";
    std::filesystem::create_symlink(folder / "loop.cas", folder / "loop.cas");
    const std::string at = folder.path() + "/";
    const LauncherKind& cas = PlayerLauncherKind();
    const struct {
        std::string optionText;
        LaunchSettings settings;
        std::string problem;  // empty: none; else a part of the message
    } cases[] = {
        {"App " + at + "a.cas", {}, ""},
        {"App " + at + "a.CAS " + at + "b.car", {}, ""},
        {"App " + at + "notes.txt", {}, "notes.txt\" is not a presentation archive"},
        {at + "notes.txt", {}, "notes.txt\" is not a presentation archive"},
        {"App " + at + "a.cas " + at + "notes", {}, "notes\" is not a presentation archive"},
        {"App " + at + "x.car", {}, "x.car\" is an archive of the authoring build: Launcora plays \".cas\""},
        // Whether a name is there comes before its kind.
        {"App " + at + "missing.car", {}, "\"" + at + "missing.car\" does not exist."},
        {"App " + at + "missing.cas", {}, "\"" + at + "missing.cas\" does not exist."},
        {"App " + at + "a.cas " + at + "gone.txt", {}, "\"" + at + "gone.txt\" does not exist."},
        {"App " + at + "loop.cas", {}, "\"" + at + "loop.cas\" cannot be read: "},
        // The settings name the archive: the other build's is not in the way.
        {"App " + at + "x.car", {"", "/shows/", "a.cas"}, ""},
        {"App " + at + "x.car " + at + "notes.txt", {"", "/shows/", "a.cas"}, "notes.txt\""},
    };
    for (const auto& c : cases) {
        const LaunchOptions options = ResolveLaunchOptions(c.optionText, c.settings, cas);
        const std::string problem = NamedFileProblem(options, cas);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.optionText;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.optionText << ": " << problem;
        }
    }
    // A folder, with or without a separator at its end.
    const std::string shows = folder / "x.cas";
    for (const std::string& name : {shows, shows + "/"}) {
        const LaunchOptions options = ResolveLaunchOptions("App " + name, {}, cas);
        EXPECT_EQ(NamedFileProblem(options, cas), "\"" + name + "\" is a folder, not a presentation archive.");
    }
}

// Named parameters: the launcher's own, with any value or the flags' own
// values; anything else is named.  The application key is never one.
TEST(LaunchArguments, UnknownParametersAndValuesAreRefused) {
    const struct {
        const char* optionText;
        const char* problem;  // null: none; else a part of the message
    } cases[] = {
        {"App a.cas cwd=/tmp product=Intro FirstPageName1=Menu FirstPageParam1=\"x y\"", nullptr},
        {"App a.cas Server=None Wnd=Normal Wnd=Maximized", nullptr},
        // The command line's reader finds these in any letter case.
        {"App CWD=/tmp Product=x firstpagename1=Menu", nullptr},
        {"Wnd=Bogus a.cas", nullptr},
        {"App a.cas Bogus=1", "Unknown parameter \"Bogus\" in \"Bogus=1\""},
        {"App a.cas \"Name with=blank\"", nullptr},
        {"App a.cas =x", "Unknown parameter \"\" in \"=x\""},
        {"App a.cas Wnd=Bogus", "Unknown value in \"Wnd=Bogus\": the accepted ones are \"Wnd=Normal\" and"},
        // The flags are found as written: other spellings would do nothing.
        {"App a.cas wnd=maximized", "Unknown value in \"wnd=maximized\""},
        {"App a.cas server=none", "Unknown value in \"server=none\": the only one is \"Server=None\""},
        {"App a.cas Server=All", "Unknown value in \"Server=All\""},
    };
    for (const auto& c : cases) {
        const std::string problem = ParameterProblem(c.optionText);
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, "") << c.optionText;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.optionText << ": " << problem;
        }
    }
}

}  // namespace
