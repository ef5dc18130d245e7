// The server's command line, its registry entries and the wait for an
// earlier running server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Locale.h"
#include "Platform/kernel/Sync.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/testing/SystemLocaleFile.h"
#include "Tools/Ordavest/process/CommandLine.h"
#include "Tools/Ordavest/process/RunOnceWait.h"
#include "Tools/Ordavest/process/ServerRegistration.h"
#include "tests/Tools/Ordavest/process/FakeServerClock.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"

namespace {

using ordavest::ServerCommand;
using ordavesttest::kEngineKey;
using ordavesttest::ServerTestEnvironment;

// The text after some '-' or '/' has to equal a keyword up to the very end of the line, whatever
// its case. In "-WaitForMutex/RegServer" the rest after '-' matches nothing, but the rest after
// '/' is RegServer, so that one counts. A trailing blank or a further argument spoils the match
// and the line falls back to kRun.
TEST(ServerCommandLine, AKeywordCountsOnlyAsTheRestOfTheLine) {
    const struct {
        const char* line;
        ServerCommand command;
    } cases[] = {
        {"", ServerCommand::kRun},
        {"/RegServer", ServerCommand::kRegServer},
        {"-regserver", ServerCommand::kRegServer},
        {"/UNREGSERVER", ServerCommand::kUnregServer},
        {"/RegServer /Quiet", ServerCommand::kRun},
        {"x -WaitForMutex", ServerCommand::kWaitForMutex},
        {"-Embedding", ServerCommand::kRun},
        {"/tmp/dir -RegServer", ServerCommand::kRegServer},
        {"/RegServer ", ServerCommand::kRun},
        {"-WaitForMutex/RegServer", ServerCommand::kRegServer},
    };
    for (const auto& c : cases) EXPECT_EQ(ordavest::ParseServerCommandLine(c.line), c.command) << c.line;
}

// Unlike the parser above, this check judges each argument as a whole: "x -WaitForMutex" parses as
// a command there, but here "x" is unknown. An unknown argument outweighs a request for help, as
// "--help -x" shows. The registration switches ignore case, while "--HELP" is refused.
TEST(ServerCommandLine, EveryArgumentIsASwitchOrTheRequestForHelp) {
    using Verdict = ordavest::ServerArguments::Verdict;
    const struct {
        std::vector<const char*> arguments;
        Verdict verdict;
        // The argument the check is expected to object to; it stays empty for kServe and kHelp.
        const char* unknown;
    } cases[] = {
        {{}, Verdict::kServe, ""},
        // What clients pass when they start the server, and registration.
        {{"-Embedding"}, Verdict::kServe, ""},
        {{"-Embedding", "-WaitForMutex"}, Verdict::kServe, ""},
        {{"/RegServer"}, Verdict::kServe, ""},
        {{"-regserver"}, Verdict::kServe, ""},
        {{"/UNREGSERVER"}, Verdict::kServe, ""},
        {{"--help"}, Verdict::kHelp, ""},
        {{"-h"}, Verdict::kHelp, ""},
        {{"-Embedding", "--help"}, Verdict::kHelp, ""},
        {{"/Quiet"}, Verdict::kUnknown, "/Quiet"},
        {{"/RegServer", "/Quiet"}, Verdict::kUnknown, "/Quiet"},
        {{"x", "-WaitForMutex"}, Verdict::kUnknown, "x"},
        {{"RegServer"}, Verdict::kUnknown, "RegServer"},
        {{"-"}, Verdict::kUnknown, "-"},
        {{"-WaitForMutex/RegServer"}, Verdict::kUnknown, "-WaitForMutex/RegServer"},
        {{"--HELP"}, Verdict::kUnknown, "--HELP"},
        {{"--help", "-x"}, Verdict::kUnknown, "-x"},
    };
    for (const auto& c : cases) {
        // The first element stands for the program name, which the check skips; without it the
        // first real argument of each case would go unexamined.
        std::vector<const char*> argv{"Ordavest"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto result = ordavest::CheckServerArguments(static_cast<int>(argv.size()), argv.data());
        const std::string line = ordavest::JoinCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(result.verdict, c.verdict) << line;
        EXPECT_EQ(result.unknown, c.unknown) << line;
    }
}

// The count includes the program name, so 3 joins two arguments with one blank and 1 gives an
// empty line. No blank may follow the last argument, since a trailing one would keep a keyword
// from matching.
TEST(ServerCommandLine, ArgumentsJoinWithBlanks) {
    const char* argv[] = {"Ordavest", "/RegServer", "/Quiet"};
    EXPECT_EQ(ordavest::JoinCommandLine(3, argv), "/RegServer /Quiet");
    EXPECT_EQ(ordavest::JoinCommandLine(1, argv), "");
}

TEST(ServerRegistration, ScriptsWriteTheClassesAndTheApplication) {
    ServerTestEnvironment environment;
    ASSERT_EQ(ordavest::UpdateRegistryFromResource(100, true, "/opt/x/Ordavest"), S_OK);
    ASSERT_EQ(ordavest::RegisterServer("/opt/x/Ordavest"), S_OK);

    // The rows follow the way a client finds the server: CurVer of Ordavest.ADOEngine names
    // Ordavest.ADOEngine.1, its CLSID names the class, and LocalServer32 under the class key holds
    // the path given at registration. A break in any link would leave the class unreachable by its
    // name.
    const struct {
        std::string key;
        const char* value;
        const char* expected;
    } entries[] = {
        {"AppID\\{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}", "", "Ordavest"},
        {"AppID\\Ordavest.EXE", "AppID", "{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}"},
        {"Ordavest.ADOEngine.1", "", "ADOEngine Class"},
        {"Ordavest.ADOEngine.1\\CLSID", "", "{A78B5AD0-32D4-11D3-BE38-0000B49D9A3F}"},
        {"Ordavest.ADOEngine", "", "ADOEngine Class"},
        {"Ordavest.ADOEngine\\CLSID", "", "{A78B5AD0-32D4-11D3-BE38-0000B49D9A3F}"},
        {"Ordavest.ADOEngine\\CurVer", "", "Ordavest.ADOEngine.1"},
        {kEngineKey, "", "ADOEngine Class"},
        {std::string(kEngineKey) + "\\ProgID", "", "Ordavest.ADOEngine.1"},
        {std::string(kEngineKey) + "\\VersionIndependentProgID", "", "Ordavest.ADOEngine"},
        {std::string(kEngineKey) + "\\LocalServer32", "", "/opt/x/Ordavest"},
        {std::string(kEngineKey) + "\\TypeLib", "", "{A78B5AC1-32D4-11D3-BE38-0000B49D9A3F}"},
        {kEngineKey, "AppID", "{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}"},
        {"Ordavest.ADODatabase\\CurVer", "", "Ordavest.ADODatabase.1"},
        {"CLSID\\{A78B5AD2-32D4-11D3-BE38-0000B49D9A3F}", "", "ADODatabase Class"},
        {"Ordavest.ADOTable.1\\CLSID", "", "{A78B5AD4-32D4-11D3-BE38-0000B49D9A3F}"},
        {"CLSID\\{A78B5AD6-32D4-11D3-BE38-0000B49D9A3F}\\ProgID", "", "Ordavest.ADOQuery.1"},
    };
    for (const auto& entry : entries) {
        // Declared afresh for each row, so that a failed read can't pass with the value of the row
        // before.
        std::string value;
        EXPECT_TRUE(ServerTestEnvironment::ReadClassesValue(entry.key, entry.value, value)) << entry.key;
        EXPECT_EQ(value, entry.expected) << entry.key << " " << entry.value;
    }
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists(std::string(kEngineKey) + "\\Programmable"));
    // A number without a registration script is refused with an error instead of passing as an
    // empty success.
    EXPECT_EQ(ordavest::UpdateRegistryFromResource(105, true, ""), E_INVALIDARG);
}

// Registration has to remove the whole class key, subkeys included, before writing it. Overwriting
// values alone would give the right path but leave the Stale subkey behind.
TEST(ServerRegistration, RegisteringAgainWritesTheClassKeyAfresh) {
    ServerTestEnvironment environment;
    ASSERT_EQ(ordavest::RegisterServer("/old/Ordavest"), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kEngineKey) + "\\Stale").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Closing gives back only the handle; the key itself stays in the registry for the second
    // registration to meet.
    RegCloseKey(key);
    ASSERT_EQ(ordavest::RegisterServer("/new/Ordavest"), S_OK);
    EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists(std::string(kEngineKey) + "\\Stale"));
    std::string server;
    ASSERT_TRUE(ServerTestEnvironment::ReadClassesValue(std::string(kEngineKey) + "\\LocalServer32", "", server));
    EXPECT_EQ(server, "/new/Ordavest");
}

TEST(ServerRegistration, RemovalKeepsTheAppIdAndClsidKeys) {
    ServerTestEnvironment environment;
    // A foreign class and application stay.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(ordavest::UpdateRegistryFromResource(100, true, ""), S_OK);
    ASSERT_EQ(ordavest::RegisterServer("/opt/x/Ordavest"), S_OK);

    // With false the same script removes its entries instead of writing them.
    EXPECT_EQ(ordavest::UpdateRegistryFromResource(100, false, ""), S_OK);
    EXPECT_EQ(ordavest::UnregisterServer(), S_OK);
    for (const char* gone :
         {"AppID\\{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}", "AppID\\Ordavest.EXE", "Ordavest.ADOEngine",
          "Ordavest.ADOEngine.1", kEngineKey, "Ordavest.ADOQuery.1", "CLSID\\{A78B5AD6-32D4-11D3-BE38-0000B49D9A3F}"}) {
        EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists(gone)) << gone;
    }
    // AppID and CLSID are parents shared with other programs, so removal may delete only the
    // server's own subkeys. The foreign class below shows that CLSID was not emptied on the way.
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists("AppID"));
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists("CLSID"));
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    // Removing what is not there is no failure.
    EXPECT_EQ(ordavest::UnregisterServer(), S_OK);
}

TEST(RunOnceWait, AFreeMutexIsTakenAtOnce) {
    ServerTestEnvironment environment;
    ordavesttest::FakeServerClock clock;
    HANDLE mutex = nullptr;
    int tries = 0;
    ASSERT_TRUE(ordavest::WaitForEarlierInstance(clock, mutex, &tries));
    ASSERT_NE(mutex, nullptr);
    // One try and no pause: the wait sleeps only between tries, so a start without an earlier
    // server costs no time.
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(clock.pauses().empty());
    // The handle keeps the mutex alive for the next server.
    HANDLE second = CreateMutexA(nullptr, FALSE, "OrdavestRunOnceMutex");
    // CreateMutexA returns a valid handle even when the name exists, so only the last error tells
    // the cases apart. It must be read before another call can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(mutex);
}

TEST(RunOnceWait, AfterThreeHundredTriesTheUserIsAskedAndNoGivesUp) {
    ServerTestEnvironment environment;
    testsupport::ScopedEnv language("LC_ALL", "de_DE.UTF-8");
    // What counts is that the named mutex exists, not who owns it: it is created unowned, and this
    // handle stays open through the whole wait, so each try fails.
    HANDLE first = CreateMutexA(nullptr, FALSE, "OrdavestRunOnceMutex");  // the earlier server
    ASSERT_NE(first, nullptr);
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    // The answers are used in order: Yes buys a second round, No ends the wait with false and a
    // null handle.
    boxes.QueueAnswer(IDYES);
    boxes.QueueAnswer(IDNO);

    ordavesttest::FakeServerClock clock;
    HANDLE mutex = nullptr;
    int tries = 0;
    EXPECT_FALSE(ordavest::WaitForEarlierInstance(clock, mutex, &tries));
    EXPECT_EQ(mutex, nullptr);
    // The first round has 300 tries, the one after Yes has 100.
    EXPECT_EQ(tries, 300 + 100);
    // Pauses fall only between the tries of a round, so 300 tries make 299 and 100 make 99, with
    // none before a question.
    EXPECT_EQ(clock.pauses().size(), 299u + 99u);
    EXPECT_EQ(clock.pauses().front(), 100u);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Ordavest.EXE");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(shown[0].text, ordavest::RunOnceQuestion(LANG_GERMAN));
    // The umlaut is a single byte here, not UTF-8.
    EXPECT_NE(shown[0].text.find("l\xE4uft"), std::string::npos);
    CloseHandle(first);
}

TEST(RunOnceWait, TheWaitEndsWhenTheEarlierServerGoes) {
    ServerTestEnvironment environment;
    HANDLE first = CreateMutexA(nullptr, FALSE, "OrdavestRunOnceMutex");
    // The earlier server ends during the tenth pause.
    struct ClosingClock final : ordavesttest::FakeServerClock {
        HANDLE earlier;
        void Sleep(DWORD ms) override {
            // The base call records the pause first, so the size already counts the current one,
            // and the test for exactly 10 closes the handle only once.
            FakeServerClock::Sleep(ms);
            if (pauses().size() == 10) CloseHandle(earlier);
        }
    } clock;
    clock.earlier = first;
    HANDLE mutex = nullptr;
    int tries = 0;
    ASSERT_TRUE(ordavest::WaitForEarlierInstance(clock, mutex, &tries));
    EXPECT_NE(mutex, nullptr);
    // Ten failed tries are each followed by a pause, and the eleventh succeeds. That also needs
    // failed tries to keep no handle of their own, or the mutex would outlive the earlier server.
    EXPECT_EQ(tries, 11);
    // The clock has already closed the first handle, so only the new one is left to close.
    CloseHandle(mutex);
}

TEST(RunOnceWait, TheQuestionFollowsTheLocale) {
    const struct {
        const char* locale;
        WORD language;
        // Part of the expected text in single-byte characters. Spanish is recognised as a language
        // but has no text of its own, so it gets the English question.
        const char* fragment;
    } cases[] = {
        {"de_AT.UTF-8", LANG_GERMAN, "Soll jetzt"},
        {"fr_FR", LANG_FRENCH, "d\xE9j\xE0"},
        {"it_IT.UTF-8", LANG_ITALIAN, "non \xE8 riuscito"},
        {"es_ES.UTF-8", LANG_SPANISH, "Shall I retry"},
        {"C", LANG_ENGLISH, "Shall I retry"},
    };
    // "C" names no language: the system's, English without a locale file.
    const std::string previous = platform::SetSystemLocaleFile("/nonexistent/locale");
    for (const auto& c : cases) {
        // LC_ALL takes precedence over the other locale variables, so the machine's own settings
        // don't affect the cases.
        testsupport::ScopedEnv all("LC_ALL", c.locale);
        EXPECT_EQ(ordavest::RunOnceLanguage(), c.language) << c.locale;
        EXPECT_NE(std::string(ordavest::RunOnceQuestion(ordavest::RunOnceLanguage())).find(c.fragment),
                  std::string::npos)
            << c.locale;
    }
    // The setting outlasts the test unless put back. The loop uses only EXPECT checks, so a failed
    // case still reaches this line.
    platform::SetSystemLocaleFile(previous);
}

}  // namespace
