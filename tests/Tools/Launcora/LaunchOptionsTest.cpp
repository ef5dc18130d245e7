/*
 * Checks how the launcher turns its option text and stored settings into a key, an archive path, a
 * caption and two flags. The tables run ResolveLaunchOptions and then FinishProjectPath, and
 * compare the finished options. Parameters such as cwd come from the command line held by
 * QVCommandLine, which is shared by the whole process and so has to be set and cleared around its
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Sources/QVCommandLine.h"
#include "Tools/Launcora/LaunchOptions.h"

namespace {

// A blank ends the token only outside quotes, and the quotes stay in the result. In the fourth
// case the blank between b and c is kept, and the one before e ends the token.
TEST(FirstCommandToken, KeepsQuotedBlanksAndDropsLeadingOnes) {
    const struct {
        const char* text;
        const char* token;
    } cases[] = {
        {"Quorvantel product=x", "Quorvantel"},
        {" \t  Key rest", "Key"},
        {"\"My App\" rest", "\"My App\""},
        {"a\"b c\"d e", "a\"b c\"d"},
        {"\"open quote to the end", "\"open quote to the end"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstCommandToken(c.text), c.token) << c.text;
}

struct OptionCase {
    const char* optionText;
    // In order the title, the folder and the file name. Folder and name are joined as they stand,
    // so the folder brings its own separator: "C:\Data\" and "Datafile1" give "C:\Data\Datafile1",
    // then ".car" is added. An empty title leaves the key as the caption.
    LaunchSettings settings;
    const char* projectPath;  // after FinishProjectPath: as given
    const char* caption;
    bool wantServers;
    bool maximized;
};

TEST(LaunchOptions, ResolveFromTheOptionTextAndTheSettings) {
    const LauncherKind& car = AuthoringLauncherKind();
    const OptionCase cases[] = {
        // The settings name the archive; one without extension (in any
        // letter case) gets the kind's.
        {"App", {"Title", "C:\\Data\\", "Datafile1"}, "C:\\Data\\Datafile1.car", "Title", true, false},
        {"App", {"", "", "Show.CAS"}, "Show.CAS", "App", true, false},
        {"App", {"", "/shows/outA/", "Demo.Car"}, "/shows/outA/Demo.Car", "App", true, false},
        // Empty settings: a token ending in ".CAR" (any case) names it.
        {"App X.CAR", {}, "X.CAR", "App", true, false},
        {"App first.txt \"D:\\My Shows\\Big.Car\" later.car", {}, "D:\\My Shows\\Big.Car", "App", true, false},
        {"App nothing.here", {}, "", "App", true, false},
        // The flags are plain, case-sensitive searches.
        {"App XServer=NoneY x.car", {}, "x.car", "App", false, false},
        {"App server=none x.car", {}, "x.car", "App", true, false},
        {"App Wnd=Maximized x.car", {}, "x.car", "App", true, true},
        // The gallery project's caption, whatever the settings say, its
        // name in any letter case.
        {"App", {"Anything", "", "QVGAL.car"}, "QVGAL.car", "Quorvantel", true, false},
        {"App C:\\Shows\\QvGal.CAR", {"Anything", "", ""}, "C:\\Shows\\QvGal.CAR", "Quorvantel", true, false},
    };
    for (const OptionCase& c : cases) {
        LaunchOptions options = ResolveLaunchOptions(c.optionText, c.settings, car);
        FinishProjectPath(options, car);
        EXPECT_EQ(options.appKey, "App") << c.optionText;
        EXPECT_EQ(options.projectPath, c.projectPath) << c.optionText;
        EXPECT_EQ(options.caption, c.caption) << c.optionText;
        EXPECT_EQ(options.wantServers, c.wantServers) << c.optionText;
        EXPECT_EQ(options.maximized, c.maximized) << c.optionText;
    }
}

TEST(LaunchOptions, ThePlayerLooksForCasArchivesOnly) {
    const LauncherKind& cas = PlayerLauncherKind();
    // show.car comes first but has the other kind's extension, so the search goes on to the next
    // word.
    LaunchOptions options = ResolveLaunchOptions("App show.car other.CAS", {}, cas);
    FinishProjectPath(options, cas);
    EXPECT_EQ(options.projectPath, "other.CAS");
    options = ResolveLaunchOptions("App", {"", "", "bare"}, cas);
    // The extension is there before FinishProjectPath has run, so ResolveLaunchOptions adds it.
    EXPECT_EQ(options.projectPath, "bare.cas");
    options = ResolveLaunchOptions("App qvgal.cas", {"T", "", ""}, cas);
    FinishProjectPath(options, cas);
    EXPECT_EQ(options.caption, "Quorvantel");
}

TEST(LaunchOptions, ParametersComeFromTheCommandLine) {
    // The option text passed below is just the key, so the values can come only from this command
    // line. The quotes around the folder are dropped and its blank is kept.
    QVCommandLine::UseStaticCommandLine("App cwd=\"/tmp/some where\" product=Intro FirstPageName1=Menu");
    const LaunchOptions options = ResolveLaunchOptions("App", {}, AuthoringLauncherKind());
    EXPECT_EQ(options.cwd, "/tmp/some where");
    EXPECT_EQ(options.product, "Intro");
    char value[16];
    // The result is the length of the value without its terminating null, 4 for "Menu".
    EXPECT_EQ(LookupLaunchOption("App", "FirstPageName1", "", value, sizeof value), 4);
    EXPECT_STREQ(value, "Menu");
    // Absent on the command line and in the settings: the default.
    EXPECT_EQ(LookupLaunchOption("App", "FirstPageParam1", "dflt", value, sizeof value), 4);
    EXPECT_STREQ(value, "dflt");
    // Otherwise tests that run later in this process would find these parameters.
    QVCommandLine::ClearStaticCommandLine();
}

}  // namespace
