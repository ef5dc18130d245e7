#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/process/Process.h"
#include "Platform/time/Time.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/QVRegistry.h"
#include "Sources/TraceLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::ScopedCurrentFolder;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The prefix of a line written by this process and thread.
std::string PrefixPattern() {
    char ids[64];
    std::snprintf(ids, sizeof ids, "   0 %4x :%4x\t", static_cast<unsigned>(GetCurrentProcessId()),
                  static_cast<unsigned>(GetCurrentThreadId()));
    return std::string(R"(\d\d:\d\d:\d\d\.\d{3}  )") + ids;
}

// A text as a regular expression that matches it literally.
std::string Literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The text of a prefixed line.
std::string LineText(const std::string& line) { return line.substr(line.find('\t') + 1); }

std::string DateName(const char* module, int year, int month, int day) {
    char name[64];
    std::snprintf(name, sizeof name, "%s(%04d-%02d-%02d).log", module, year, month, day);
    return name;
}

// Every test logs into a temporary folder: registry stores, the state folder
// that holds the default log folder, and the lock folder of the mutex.  The
// temporary folder is also the current folder, where an identification file
// can be put.  Logging is set up afresh (no settings: the default folder).
class TraceLogTest : public ::testing::Test {
protected:
    TraceLogTest() { ::mkdir(runtime_.c_str(), 0700); }

    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        ASSERT_EQ(TraceLog::LogFileName(), LogFolder() + Today("foun"));
    }
    void TearDown() override {
        TraceLog::StopLogging(false);
        TraceLog::SetLogLevel(5);
    }

    std::string LogFolder() const { return temp_ / "state/ozmar/logs/"; }
    static std::string Today(const char* module) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return DateName(module, now.wYear, now.wMonth, now.wDay);
    }
    static std::string LogText() { return ReadFile(TraceLog::LogFileName()); }

    TempFolder temp_;
    const std::string runtime_ = temp_ / "run";
    ScopedEnv machineStore_{"OZMAR_MACHINE_REGISTRY", (temp_ / "machine.reg").c_str()};
    ScopedEnv userStore_{"OZMAR_USER_REGISTRY", (temp_ / "user.reg").c_str()};
    ScopedEnv stateHome_{"XDG_STATE_HOME", (temp_ / "state").c_str()};
    ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", runtime_.c_str()};
    ScopedCurrentFolder inTemp_{temp_.path()};
};

TEST_F(TraceLogTest, WritesPrefixedLinesToTheModulesDatedFile) {
    EXPECT_EQ(ModeOf(LogFolder()), 0700u);
    EXPECT_EQ(ModeOf(TraceLog::LogFileName()), 0600u);

    std::string debugOutput;
    platform::DebugOutputSink previous = platform::SetDebugOutputSink([&](const char* text) { debugOutput += text; });
    TraceLog::sf_InitTrace(nullptr, true);  // again, with the start line
    TraceLog(2) << "hello";
    platform::SetDebugOutputSink(previous);

    char program[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    const std::string prefix = PrefixPattern();
    const std::string text = LogText();
    EXPECT_TRUE(std::regex_match(text, std::regex(prefix + "\nStarting Program/DLL \"" + Literal(program) +
                                                  "\"\r\n\r\n" + prefix + "hello\r\n")))
        << text;
    EXPECT_EQ(debugOutput, text);  // every line goes to the debugger output too
    EXPECT_TRUE(std::regex_match(TraceLog::GetLastLogEntry(), std::regex(prefix + "hello")));
}

TEST_F(TraceLogTest, LogFolderComesFromTheActiveDataPathsSettings) {
    WriteFile(temp_ / "Ozmar.inf", "[VOVuzarev]\r\nCompany=Ozmar\r\nProduct=Suite\r\nVersion=1\r\nShortId=VOV\r\n");
    QVRegistry machine;
    QVIRegistry& settings = machine;
    ASSERT_EQ(settings.Init("Ozmar", "Suite", "1", "VOV", nullptr), QVREG_OK);
    ASSERT_EQ(settings.RegisterPath(temp_.path().c_str()), QVREG_OK);
    ASSERT_EQ(settings.SetMachineKey("Datapaths", "ActivePath", 2), QVREG_OK);
    ASSERT_EQ(settings.SetMachineKey("Datapaths", "Path2", "Second"), QVREG_OK);
    QVRegistry second;
    QVIRegistry& locations = second;
    ASSERT_EQ(locations.Init("Ozmar", "Suite", "1", "VOV", "Second"), QVREG_OK);
    // The folder is used as given, in front of the file name.
    const std::string folder = temp_ / "custom/logs/";
    ASSERT_EQ(locations.SetMachineKey("Locations", "Log", folder.c_str()), QVREG_OK);

    TraceLog::sf_InitTrace(nullptr, false);
    EXPECT_EQ(TraceLog::LogFileName(), folder + Today("foun"));
    TraceLog(0) << "here";
    EXPECT_THAT(ReadFile(folder + Today("foun")), testing::EndsWith("\there\r\n"));
}

TEST_F(TraceLogTest, LevelBelowTheThresholdIsWritten) {
    struct Case {
        int threshold;
        int level;
        bool written;
    } cases[] = {{5, 4, true}, {5, 5, false}, {10, 9, true}, {10, 10, false}, {0, 0, false}};
    for (const Case& c : cases) {
        const std::string text = "threshold " + std::to_string(c.threshold) + " level " + std::to_string(c.level);
        SCOPED_TRACE(text);
        TraceLog::SetLogLevel(c.threshold);
        TraceLog(c.level).Format(-1, "%s", text.c_str());  // -1: the writer's level
        EXPECT_EQ(LogText().find(text) != std::string::npos, c.written);
    }
    // Setting up again returns to the default threshold 5; Write and <<
    // use the writer's level.
    TraceLog::sf_InitTrace(nullptr, false);
    TraceLog(4) << "written";
    TraceLog(5).Write("dropped");
    const std::string text = LogText();
    EXPECT_NE(text.find("written"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// A sync group only gathers the syncs: every line is in the file at once,
// in nested groups too, and a file closed while a line waits for its sync
// keeps it.
TEST_F(TraceLogTest, LinesOfASyncGroupReachTheFileAtOnce) {
    {
        TraceLog::SyncGroup call;
        TraceLog(1) << "first";
        {
            TraceLog::SyncGroup nested;
            TraceLog(0) << "second";
        }
        TraceLog(2) << "third";
        const std::string text = LogText();
        EXPECT_NE(text.find("\tfirst\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\tsecond\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\tthird\r\n"), std::string::npos) << text;
        TraceLog::StopLogging(false);
        TraceLog(1) << "after the file closed";
    }
    const std::string text = LogText();
    EXPECT_NE(text.find("\tthird\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after the file closed"), std::string::npos) << text;
}

TEST_F(TraceLogTest, LineWithoutPrefixIsStoredBare) {
    TraceLog log(1);
    log.Write("bare", false);
    EXPECT_EQ(LogText(), "bare\r\n");
    EXPECT_STREQ(TraceLog::GetLastLogEntry(), "bare");

    // The last entry keeps at most 4,047 characters; the file keeps all.
    const std::string longText(5000, 'x');
    log.Write(longText.c_str(), false);
    EXPECT_EQ(std::string(TraceLog::GetLastLogEntry()), longText.substr(0, 4047));
    EXPECT_EQ(LogText(), "bare\r\n" + longText + "\r\n");
}

TEST_F(TraceLogTest, FormatCutsLongLinesWithAnOverflowMarker) {
    std::string digits;
    for (int i = 0; i < 6000; ++i) digits += static_cast<char>('0' + i % 10);
    for (std::size_t length : {4095u, 4096u, 5000u}) {
        SCOPED_TRACE(length);
        const std::string text = digits.substr(0, length);
        TraceLog(0).Format(0, "%s", text.c_str());
        const std::string written = LineText(testsupport::CrLfLines(LogText()).back());
        ASSERT_EQ(written.size(), 4095u);
        if (length <= 4095) {
            EXPECT_EQ(written, text);
        } else {
            EXPECT_EQ(written, "xxx Buffer Overflow xxx " + text.substr(24, 4095 - 24));
        }
    }
    // A wide text without a narrow form cannot be formatted.
    TraceLog(2).Format(2, "%ls", L"\u0100");
    EXPECT_EQ(LineText(testsupport::CrLfLines(LogText()).back()), "Error in formatting Parameters for Log!!!!");
}

const char* Throwing() { throw std::runtime_error("no text"); }

TEST_F(TraceLogTest, WrapperLogsExceptionsOfItsArguments) {
    WY_TRACE(3, "value %d", 42);
    EXPECT_EQ(LineText(testsupport::CrLfLines(LogText()).back()), "value 42");
    const int line = __LINE__ + 1;
    WY_TRACE(9, "%s", Throwing());  // even at a level that would not be written
    EXPECT_EQ(LineText(testsupport::CrLfLines(LogText()).back()),
              "Exception in logging " + std::to_string(line) + "," + __FILE__);
}

TEST_F(TraceLogTest, TrimLogfilesDeletesOnlyOlderLogsOfTheKnownForms) {
    const std::string folder = LogFolder();
    const std::map<std::string, bool> deleted = {
        {"Abcd(2004-12-14).log", true},      {"Abcd(2004-12-15).log", false},
        {"Wxyz(2003-01-01)-old.log", true},  // any module, longer names too
        {"Abc(2004-12-1).log", false},       // 19 characters
        {"Abcde2004-12-14).log", false},     // no '(' at position 4
        {"Abcd(2004-12-14).txt", false},     {"logs(2004-11-30).zip", true},
        {"logs(2004-12-15).zip", false},     {"QVG_FTP(2004-12-14).log", true},
        {"QVG_FTP(2004-12-14)x.log", false},  // not exactly 23 characters
    };
    for (const auto& [name, gone] : deleted) WriteFile(folder + name, "old");
    // Directories and links are never deleted, nor what a link points to.
    std::filesystem::create_directory(folder + "Abcd(2001-01-01).log");
    WriteFile(temp_ / "target", "keep");
    std::filesystem::create_symlink(temp_ / "target", folder + "Abcd(2001-01-02).log");

    TraceLog::TrimLogfiles(2004, 12, 15);
    for (const auto& [name, gone] : deleted) EXPECT_EQ(std::filesystem::exists(folder + name), !gone) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Abcd(2001-01-01).log"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "Abcd(2001-01-02).log"));
    EXPECT_EQ(ReadFile(temp_ / "target"), "keep");
    EXPECT_TRUE(std::filesystem::exists(TraceLog::LogFileName()));
}

// Setting up removes the logs dated before the same day of the previous
// month, compared field by field (31 March keeps nothing of February).
TEST_F(TraceLogTest, SettingUpDeletesLogsOlderThanAMonth) {
    struct Case {
        WORD year, month, day;  // today
        const char* deleted;    // the newest log that goes
        const char* kept;       // the oldest log that stays
    } cases[] = {
        {2005, 1, 15, "Abcd(2004-12-14).log", "Abcd(2004-12-15).log"},
        {2005, 1, 1, "Abcd(2004-11-30).log", "Abcd(2004-12-01).log"},  // back into the previous year
        {2005, 3, 1, "Abcd(2005-01-31).log", "Abcd(2005-02-01).log"},
        {2004, 3, 1, "Abcd(2004-01-31).log", "Abcd(2004-02-01).log"},  // leap year
        {2005, 3, 31, "Abcd(2005-02-28).log", "Abcd(2005-03-01).log"},
        {2004, 3, 31, "Abcd(2004-02-29).log", "Abcd(2004-03-01).log"},
    };
    struct ClockBack {
        ~ClockBack() { TraceLog::sf_SetToday(nullptr); }
    } clockBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(DateName("today", c.year, c.month, c.day));
        WriteFile(LogFolder() + c.deleted, "old");
        WriteFile(LogFolder() + c.kept, "old");
        SYSTEMTIME today{};
        today.wYear = c.year;
        today.wMonth = c.month;
        today.wDay = c.day;
        TraceLog::sf_SetToday(&today);
        TraceLog::sf_InitTrace(nullptr, false);
        EXPECT_EQ(TraceLog::LogFileName(), LogFolder() + DateName("foun", c.year, c.month, c.day));
        EXPECT_FALSE(std::filesystem::exists(LogFolder() + c.deleted));
        EXPECT_TRUE(std::filesystem::exists(LogFolder() + c.kept));
        std::filesystem::remove(LogFolder() + c.kept);
    }
}

TEST_F(TraceLogTest, AppendFileToLogCopiesTheFileBetweenSeparators) {
    std::string payload;
    for (int i = 0; i < 3000; ++i) payload += "line " + std::to_string(i) + "\r\n";  // several pieces
    const std::string path = temp_ / "report.txt";
    WriteFile(path, payload);
    TraceLog log(4);
    ASSERT_TRUE(log.AppendFileToLog(path.c_str()));

    const std::string dashes(63, '-');
    const std::string prefix = PrefixPattern();
    const std::string header = prefix + dashes + "\r\n" + prefix + "Appending File " + Literal(path) + "\r\n" + prefix +
                               dashes + "\r\n" + prefix + dashes + "\r\n";
    const std::string footer = prefix + dashes + "\r\n" + prefix + dashes + "\r\n";
    const std::string text = LogText();
    ASSERT_GT(text.size(), payload.size());
    const std::size_t at = text.find(payload);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(std::regex_match(text.substr(0, at), std::regex(header)));
    EXPECT_TRUE(std::regex_match(text.substr(at + payload.size()), std::regex(footer)));

    // A missing file is created empty and appended as nothing.
    const std::string missing = temp_ / "missing.txt";
    EXPECT_TRUE(log.AppendFileToLog(missing.c_str()));
    EXPECT_EQ(ReadFile(missing), "");
}

TEST_F(TraceLogTest, StopLoggingClosesAndOptionallyDeletesTheFile) {
    TraceLog(0) << "before";
    TraceLog::StopLogging(false);
    TraceLog(0) << "after";
    TraceLog(0).AppendFileToLog((temp_ / "missing.txt").c_str());
    EXPECT_THAT(LogText(), testing::EndsWith("\tbefore\r\n"));

    TraceLog::sf_InitTrace(nullptr, false);
    TraceLog(0) << "again";
    EXPECT_THAT(LogText(), testing::EndsWith("\tagain\r\n"));
    TraceLog::StopLogging(true);
    EXPECT_FALSE(std::filesystem::exists(TraceLog::LogFileName()));
}

// The log file is never opened through a link: the set-up fails, says so
// once per process, and nothing is written anywhere.  The box is shown once
// per process, so the test runs in a process of its own (the other tests of
// the program may have shown it already).
TEST_F(TraceLogTest, UnopenableLogFileShowsOneBoxAndDisablesLogging) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [this] {
        TraceLog::StopLogging(true);
        const std::string target = temp_ / "elsewhere";
        WriteFile(target, "");
        std::filesystem::create_symlink(target, TraceLog::LogFileName());

        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        TraceLog::sf_InitTrace(nullptr, false);
        TraceLog(0) << "lost";
        TraceLog::sf_InitTrace(nullptr, false);

        const std::vector<platform::ShownMessageBox> shown = boxes.Shown();
        const std::string expected =
            std::string("Error creating or opening the log file ") + TraceLog::LogFileName() + "\nLogging is disabled";
        const bool ok = shown.size() == 1 && shown[0].caption == "Log Error" && shown[0].text == expected &&
                        (shown[0].type & MB_ICONMASK) == MB_ICONERROR && ReadFile(target).empty() &&
                        std::filesystem::is_symlink(TraceLog::LogFileName());
        if (!ok) {
            std::fprintf(stderr, "boxes shown: %zu\n", shown.size());
            for (const platform::ShownMessageBox& box : shown)
                std::fprintf(stderr, "%s: %s (type %u)\n", box.caption.c_str(), box.text.c_str(), box.type);
            std::fprintf(stderr, "target holds %zu bytes\n", ReadFile(target).size());
        }
        std::fflush(stderr);
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// Two processes write long lines at once; every line of the file is whole.
TEST_F(TraceLogTest, LinesOfTwoProcessesNeverInterleave) {
    constexpr int kLines = 300;
    constexpr int kProcesses = 2;
    auto lineOf = [](int process, int n) {
        return "process " + std::to_string(process) + " line " + std::to_string(n) + " " +
               std::string(1500 + n, static_cast<char>('a' + process));
    };
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            TraceLog::sf_InitTrace(nullptr, false);
            TraceLog log(4);
            for (int n = 0; n < kLines; ++n) log << lineOf(p, n).c_str();
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string text = LogText();
    const std::vector<std::string> lines = testsupport::CrLfLines(text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kProcesses * kLines));
    const std::regex prefix(R"(\d\d:\d\d:\d\d\.\d{3}     0 [ 0-9a-f]{4,} :[ 0-9a-f]{4,}\t)");
    int next[kProcesses] = {};
    for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        ASSERT_TRUE(std::regex_match(line.substr(0, tab + 1), prefix)) << line.substr(0, 80);
        const int p = line[tab + 9] - '0';
        ASSERT_TRUE(p >= 0 && p < kProcesses) << line.substr(0, 80);
        ASSERT_EQ(line.substr(tab + 1), lineOf(p, next[p])) << line.substr(0, 80);
        ++next[p];
    }
}

TEST(AnimClockTest, SetTimeHoldsTheClockUntilReset) {
    animSetTime(1000);
    EXPECT_EQ(animTimeGetTime(), 1000u);
    EXPECT_EQ(animTimeGetTime(), 1000u);
    animSetTime(0);
    const DWORD before = timeGetTime();
    const DWORD now = animTimeGetTime();
    const DWORD after = timeGetTime();
    EXPECT_GE(static_cast<LONG>(now - before), 0);
    EXPECT_GE(static_cast<LONG>(after - now), 0);
}

}  // namespace
