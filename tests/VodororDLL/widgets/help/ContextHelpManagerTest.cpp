// Context help: the topic in force, the help file's pages with language
// switches, documents beside the help file and web addresses, and what is
// refused; a recording opener takes what would reach the desktop.
#include "VodororDLL/widgets/help/ContextHelpManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/testing/RecordingDesktopOpener.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"

namespace {

using Request = platform::RecordingDesktopOpener::Request;

// The prefix and the override are static state of ContextHelpManager and outlive a test, so the
// destructor puts both back to empty. Tests that expect an empty override at their start depend on
// this.
class ContextHelp : public ::testing::Test {
protected:
    ~ContextHelp() override {
        ContextHelpManager::SetHelpPrefix("");
        ContextHelpManager::ClearOverrideHelp();
    }
    // Sets the whole state first and clears the recorder just before the topic is opened, so the
    // result holds only the requests of this one call. An empty override means the topic decides.
    std::vector<Request> Open(const char* prefix, const char* override, const char* topic) {
        ContextHelpManager::SetHelpPrefix(prefix);
        ContextHelpManager::SetOverrideHelp(override);
        opener_.Clear();
        ContextHelpManager::ContextHelp(topic);
        return opener_.Requests();
    }

    platform::RecordingDesktopOpener opener_;
    // Declared after opener_ and therefore destroyed before it, so the installed pointer does not
    // outlast the recorder.
    platform::ScopedDesktopOpener installed_{&opener_};
};

// A help location is compared exactly as written, with its backslashes, whatever the host
// platform.
Request Help(const std::string& location) { return {"help", location}; }
// A document path goes through NativePath, so the cases can be written with backslashes and still
// match on a host with another separator.
Request File(const char* name) { return {"open", platform::NativePath(name)}; }

// A language prefix changes both the folder and the last letter of the file name: with
// Ger\QVG.chm, lang(e) gives Eng\QVE.chm. It is dropped from the page path wherever it stands, so
// a/lang(g):b.htm becomes a/b.htm. A spelling that is not recognised, such as lang(E) or HTTP,
// stays in the text and is taken as a page name.
TEST_F(ContextHelp, TopicsAndWhatTheyOpen) {
    const char* const eng = "C:\\Help\\Eng\\QVE.chm";
    const char* const ger = "C:\\Help\\Ger\\QVG.chm";
    // The opened field is the full list of requests, so a second request from the same topic would
    // fail the comparison too.
    const struct {
        const char* prefix;
        const char* override;
        const char* topic;
        std::vector<Request> opened;
    } cases[] = {
        // Pages of the help file, switched to another language's file.
        {ger, "", "lang(e):start.htm", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/start.htm")}},
        {"C:\\Fre\\QVF.chm", "", "lang(g):a/lang(g):b.htm", {Help("mk:@MSITStore:C:\\Ger\\QVG.chm::/a/b.htm")}},
        {"C:\\Ita\\QVI.chm", "", "lang(e):x.htm", {Help("mk:@MSITStore:C:\\Eng\\QVE.chm::/x.htm")}},
        {eng, "", "x.htm", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/x.htm")}},
        // Prefixes are told apart by their letter case as written.
        {eng, "", "lang(E):x.htm", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/lang(E):x.htm")}},
        {eng, "", "https://h/", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/https://h/")}},
        {eng, "", "HTTP://h/", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/HTTP://h/")}},
        // An empty topic opens the help file itself.
        {eng, "", "", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm")}},
        {eng, "", nullptr, {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm")}},
        {"", "", "", {Help("mk:@MSITStore:")}},
        // The override wins over every topic.
        {eng, "o.htm", "x.htm", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/o.htm")}},
        {eng, "o.htm", "", {Help("mk:@MSITStore:C:\\Help\\Eng\\QVE.chm::/o.htm")}},
        {eng, "http://o/", "file:\\readme.txt", {{"open", "http://o/"}}},
        // Documents beside the help file.
        {eng, "", "file:\\readme.txt", {File("C:\\Help\\Eng\\readme.txt")}},
        {eng, "", "file:docs/a.txt", {File("C:\\Help\\Eng\\docs\\a.txt")}},
        {"/usr/share/help/QVE.chm", "", "file:\\readme.txt", {File("/usr/share/help/readme.txt")}},
        // Web addresses, as one argument.
        {eng, "", "http://h/a\"$(id)", {{"open", "http://h/a\"$(id)"}}},
    };
    for (const auto& c : cases) {
        // A null topic needs its own text here, because adding a null char pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(c.prefix) + " | " + c.override + " | " + (c.topic != nullptr ? c.topic : "(null)"));
        EXPECT_EQ(Open(c.prefix, c.override, c.topic), c.opened);
    }
}

// A refusal has two sides, and both are checked: no request reaches the opener, and one line
// naming the topic reaches the debug monitor. The path a/../x.txt would end up in the help folder
// again and is refused all the same.
TEST_F(ContextHelp, TopicsThatWouldLeaveTheirPlaceOpenNothing) {
    const struct {
        const char* prefix;
        const char* topic;
        // The quoted text is what remains after the file: prefix and one leading backslash.
        // \readme.txt is therefore reported as readme.txt, and \\server\x.txt keeps one of its two
        // backslashes.
        const char* line;
    } cases[] = {
        {"C:\\Help\\Eng\\QVE.chm", "file:..\\x.txt", "file topic \"..\\x.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "file:C:\\x.txt", "file topic \"C:\\x.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "file:\\\\server\\x.txt", "file topic \"\\server\\x.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "file:a\\..\\..\\x.txt", "file topic \"a\\..\\..\\x.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "file:a/../x.txt", "file topic \"a/../x.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "file:", "file topic \"\" refused"},
        {"QVE.chm", "file:\\readme.txt", "file topic \"readme.txt\" refused"},  // no folder
        {"", "file:\\readme.txt", "file topic \"readme.txt\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "http://h/a b", "address \"http://h/a b\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "http://h/a\tb", "address \"http://h/a\tb\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "http://h/a\nb", "address \"http://h/a\nb\" refused"},
        {"C:\\Help\\Eng\\QVE.chm", "http://h/a\x7F", "address \"http://h/a\x7F\" refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        // A new capture for each case, made before the topic is opened, so the list starts empty
        // and holds this case's lines alone.
        platform::DebugMonitorCapture monitor;
        EXPECT_TRUE(Open(c.prefix, "", c.topic).empty());
        // Comparing the whole list also rules out additional lines.
        EXPECT_EQ(monitor.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                         {"CommonObjectPrimitives", std::string("ContextHelp: ") + c.line}}));
    }
}

TEST_F(ContextHelp, TheOverrideIsKeptUntilCleared) {
    EXPECT_EQ(std::string(ContextHelpManager::GetOverrideHelp()), "");
    ContextHelpManager::SetOverrideHelp("menu.htm");
    // The override is copied into a CString, so appending to the copy must not reach the stored
    // text.
    CString copy = ContextHelpManager::GetOverrideHelp();
    copy += "x";
    EXPECT_EQ(std::string(ContextHelpManager::GetOverrideHelp()), "menu.htm");
    ContextHelpManager::ClearOverrideHelp();
    EXPECT_EQ(std::string(ContextHelpManager::GetOverrideHelp()), "");
}

}  // namespace
