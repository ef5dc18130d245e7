// Compiled help files: extraction into the private cache, the page a
// location names (or the home page), entries whose names would leave the
// cache, and what is refused.  The help file is made from the pages in
// data/ (data/make-test-help.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/help/HtmlHelp.h"
#include "Platform/testing/RecordingDesktopOpener.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

const std::string kData = OZMAR_TEST_HELP_DATA;
// Built from kData, which is safe because globals of one source file are initialised from top to
// bottom.
const std::string kHelpFile = kData + "/TestHelp.chm";

// Turns each captured entry into "channel: text", so that a test can compare whole lines, channel
// included.
std::vector<std::string> Lines(const platform::DebugMonitorCapture& monitor) {
    std::vector<std::string> lines;
    for (const auto& [channel, text] : monitor.Entries()) lines.push_back(channel + ": " + text);
    return lines;
}

// A cache of its own and an opener that extracts and records the page.
class HtmlHelp : public ::testing::Test {
protected:
    // The pages opened for the location.
    std::vector<std::string> Show(const std::string& location) {
        opener_.Clear();
        // The call returns null even when a page opens, so success can only be read from the
        // opener's requests.
        EXPECT_EQ(HtmlHelpA(nullptr, location.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
        std::vector<std::string> opened;
        for (const auto& request : opener_.Requests()) {
            if (request.kind == "open") opened.push_back(request.text);
        }
        return opened;
    }
    std::string Cache() const { return cache_ / "ozmar/help"; }

    // The order of these members matters. The environment variable needs the folder's path, and
    // the installed opener points at opener_. Destruction runs backwards, so the opener is
    // uninstalled before it goes, and the variable's guard ends before the folder does.
    testsupport::TempFolder cache_;
    testsupport::ScopedEnv cacheHome_{"XDG_CACHE_HOME", cache_.path().c_str()};
    platform::RecordingDesktopOpener opener_{true};
    platform::ScopedDesktopOpener installed_{&opener_};
};

TEST_F(HtmlHelp, OpensTheExtractedPageOfTheTopicOrTheHomePage) {
    const std::vector<std::string> opened = Show("mk:@MSITStore:" + kHelpFile + "::/b.htm");
    ASSERT_EQ(opened.size(), 1u);
    const fs::path page = opened[0];
    EXPECT_EQ(page.filename(), "b.htm");
    // A page lies at <cache>/<folder of the help file>/b.htm, so two steps up from the page is the
    // cache itself.
    EXPECT_EQ(page.parent_path().parent_path(), Cache());
    EXPECT_EQ(ReadFile(page), ReadFile(kData + "/b.htm"));
    // The cache folder is created for its owner alone.
    EXPECT_EQ(testsupport::ModeOf(Cache()), 0700u);

    // The same folder for every location of the file; letter case, an
    // anchor and the file's name in the system's form do not matter.
    const fs::path folder = page.parent_path();
    // Swaps the last three letters for capitals and turns the slashes round, giving the path an
    // upper-case extension and backslashes.
    std::string systemName = kHelpFile.substr(0, kHelpFile.size() - 3) + "CHM";
    std::replace(systemName.begin(), systemName.end(), '/', '\\');
    const struct {
        std::string location;
        std::string page;
    } cases[] = {
        {"mk:@MSITStore:" + kHelpFile, "a.htm"},  // the home page
        {"mk:@MSITStore:" + kHelpFile + "::/B.HTM#part", "b.htm"},
        {"MK:@MSITSTORE:" + systemName + "::\\QQ\\evil.htm", "QQ/evil.htm"},
        {kHelpFile + "::/a.htm", "a.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // Comparing with a one-element list checks two things: exactly one page opened, and it
        // came from the folder of the first call.
        EXPECT_EQ(Show(c.location), std::vector<std::string>{(folder / c.page).string()});
    }
}

TEST_F(HtmlHelp, ExtractsAFileOnce) {
    const std::vector<std::string> first = Show("mk:@MSITStore:" + kHelpFile + "::/a.htm");
    ASSERT_EQ(first.size(), 1u);
    const fs::path folder = fs::path(first[0]).parent_path();
    // Marks the extracted page. A second extraction would overwrite the mark with the original
    // text.
    testsupport::WriteFile(folder / "b.htm", "kept");
    EXPECT_EQ(Show("mk:@MSITStore:" + kHelpFile + "::/b.htm"), std::vector<std::string>{(folder / "b.htm").string()});
    EXPECT_EQ(ReadFile(folder / "b.htm"), "kept");
    // Nothing else in the cache: no second folder, no unfinished extraction.
    EXPECT_EQ(std::distance(fs::directory_iterator(Cache()), fs::directory_iterator()), 1);
}

TEST_F(HtmlHelp, EntriesWhoseNamesLeaveTheCacheAreSkipped) {
    // The file's "/QQ/evil.htm" renamed "/../evil.htm" in its directory.
    std::string bytes = ReadFile(kHelpFile);
    int renamed = 0;
    // Both names are 4 bytes long, so nothing in the file moves and its stored lengths and offsets
    // still hold. A replaced name no longer matches, which ends the loop.
    for (std::size_t at; (at = bytes.find("/QQ/")) != std::string::npos; ++renamed) bytes.replace(at, 4, "/../");
    // Without a renamed entry the rest of the test would prove nothing.
    ASSERT_GT(renamed, 0);
    testsupport::TempFolder files;
    testsupport::WriteFile(files / "Forged.chm", bytes);

    platform::DebugMonitorCapture monitor;
    const std::vector<std::string> opened = Show("mk:@MSITStore:" + (files / "Forged.chm") + "::/b.htm");
    // One bad entry does not spoil the file: the other pages are still extracted and opened.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(ReadFile(opened[0]), ReadFile(kData + "/b.htm"));
    // Joined to the help file's own folder, "/../evil.htm" would land here, one level up in the
    // cache.
    EXPECT_FALSE(fs::exists(fs::path(Cache()) / "evil.htm"));
    const std::vector<std::string> lines = Lines(monitor);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "HtmlHelp: entry \"/../evil.htm\" skipped: its name leaves the help folder"),
              lines.end());
    // Asked for by name, it opens nothing.
    EXPECT_TRUE(Show("mk:@MSITStore:" + (files / "Forged.chm") + "::/../evil.htm").empty());
}

TEST_F(HtmlHelp, FailuresOpenNothingAndWriteADebugLine) {
    testsupport::TempFolder files;
    testsupport::WriteFile(files / "Text.chm", "not a help file");
    // The cases fail at different stages: a topic the file lacks, a file of the wrong format, a
    // folder given as the file, no file name at all, and an unknown command, whose 0x000F is
    // printed as decimal 15.
    const struct {
        std::string location;
        UINT command;
        std::string line;
    } cases[] = {
        {"mk:@MSITStore:" + kHelpFile + "::/missing.htm", HH_DISPLAY_TOPIC,
         "HtmlHelp: topic \"missing.htm\" not found in \"" + kHelpFile + "\""},
        {"mk:@MSITStore:" + (files / "Text.chm") + "::/a.htm", HH_DISPLAY_TOPIC,
         "HtmlHelp: help file \"" + (files / "Text.chm") + "\" cannot be read"},
        {"mk:@MSITStore:" + files.path(), HH_DISPLAY_TOPIC,
         "HtmlHelp: help file \"" + files.path() + "\" cannot be read"},
        {"mk:@MSITStore:", HH_DISPLAY_TOPIC, "HtmlHelp: no help file in \"mk:@MSITStore:\""},
        {"mk:@MSITStore:" + kHelpFile, 0x000F, "HtmlHelp: command 15 is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // A new capture for each case lets the last check demand exactly one line.
        platform::DebugMonitorCapture monitor;
        opener_.Clear();
        EXPECT_EQ(HtmlHelpA(nullptr, c.location.c_str(), c.command, 0), nullptr);
        // Requests of other kinds are tolerated; only opening a page counts as a failure here.
        for (const auto& request : opener_.Requests()) EXPECT_NE(request.kind, "open");
        EXPECT_EQ(Lines(monitor), std::vector<std::string>{c.line});
    }
}

TEST_F(HtmlHelp, ACacheFolderOthersMayEnterIsNotUsed) {
    fs::create_directories(Cache());
    // The mode is set explicitly because create_directories leaves it to the process's umask. 0755
    // lets others read and enter the folder.
    chmod(Cache().c_str(), 0755);
    platform::DebugMonitorCapture monitor;
    EXPECT_TRUE(Show("mk:@MSITStore:" + kHelpFile + "::/a.htm").empty());
    EXPECT_EQ(Lines(monitor), std::vector<std::string>{"HtmlHelp: no private help cache folder"});
    // The folder is still empty, so the refusal came before anything was extracted.
    EXPECT_EQ(std::distance(fs::directory_iterator(Cache()), fs::directory_iterator()), 0);
}

}  // namespace
