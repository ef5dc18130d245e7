#include <gtest/gtest.h>

#include <filesystem>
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

// What the player launcher refuses, with the name and the reason.
TEST(LaunchArguments, NamedFilesThatAreNoArchiveOfTheLauncherAreRefused) {
    const testsupport::TempFolder folder;
    std::filesystem::create_directory(folder / "x.cas");
    const std::string shows = folder / "x.cas";
    const LauncherKind& cas = PlayerLauncherKind();
    const struct {
        std::string optionText;
        LaunchSettings settings;
        const char* problem;  // null: none; else a part of the message
    } cases[] = {
        {"App a.cas", {}, nullptr},
        {"App a.CAS b.car", {}, nullptr},
        {"App notes.txt", {}, "\"notes.txt\" is not a presentation archive"},
        {"notes.txt", {}, "\"notes.txt\" is not a presentation archive"},
        {"App a.cas notes", {}, "\"notes\" is not a presentation archive"},
        {"App x.car", {}, "\"x.car\" is an archive of the authoring build: Launcora plays \".cas\""},
        // The settings name the archive: the other build's is not in the way.
        {"App x.car", {"", "/shows/", "a.cas"}, nullptr},
        {"App x.car notes.txt", {"", "/shows/", "a.cas"}, "\"notes.txt\""},
    };
    for (const auto& c : cases) {
        const LaunchOptions options = ResolveLaunchOptions(c.optionText, c.settings, cas);
        const std::string problem = NamedFileProblem(options, cas);
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, "") << c.optionText;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.optionText << ": " << problem;
        }
    }
    // A folder, with or without a separator at its end.
    for (const std::string& name : {shows, shows + "/"}) {
        const LaunchOptions options = ResolveLaunchOptions("App " + name, {}, cas);
        EXPECT_EQ(NamedFileProblem(options, cas), "\"" + name + "\" is a folder, not a presentation archive.");
    }
}

}  // namespace
