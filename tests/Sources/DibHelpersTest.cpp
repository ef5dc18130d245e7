#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/Dib.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(DibPathHelpers, BackSlashesAreAddedAndRemoved) {
    struct Case {
        const char* text;
        const char* needed;
        const char* removed;
        int last;
    };
    for (const Case c : {Case{"", "", "", 0}, Case{"C:\\", "C:\\", "C:", '\\'},
                         Case{"C:\\Data", "C:\\Data\\", "C:\\Data", 'a'}, Case{"\\", "\\", "", '\\'}}) {
        SCOPED_TRACE(c.text);
        char need[32];
        char no[32];
        std::strcpy(need, c.text);
        std::strcpy(no, c.text);
        EXPECT_EQ(NeedBackSlash(need), c.last);
        EXPECT_STREQ(need, c.needed);
        EXPECT_EQ(NoBackSlash(no), c.last);
        EXPECT_STREQ(no, c.removed);
    }
}

TEST(DibPathHelpers, ChangeDirIgnoresTheDrive) {
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder / "Sub");
    testsupport::ScopedCurrentFolder keep(folder.path());
    EXPECT_TRUE(ChangeDir("D:"));
    EXPECT_EQ(std::filesystem::current_path(), folder.path());
    EXPECT_TRUE(ChangeDir(("C:" + folder.SystemName("sub")).c_str()));
    EXPECT_EQ(std::filesystem::current_path(), folder / "Sub");
    EXPECT_FALSE(ChangeDir("C:\\no\\such\\folder"));
}

TEST(StrCurrDate, FollowsTheUsersIntlSettings) {
    testsupport::TempFolder folder;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", folder.path().c_str());
    std::filesystem::create_directory(folder / "ozmar");
    const std::string ini = folder / "ozmar/win.ini";

    struct Case {
        const char* profile;  // the [Intl] section, or null for no win.ini
        const char* format;   // %d day, %m month, %Y year
    };
    for (const Case c : {Case{nullptr, "%m.%d.%Y"}, Case{"iDate=1\r\n", "%d.%m.%Y"},
                         Case{"iDate=2\r\nsDate=-\r\n", "%Y-%m-%d"}, Case{"iDate=7\r\nsDate=//\r\n", "%m//%d//%Y"},
                         Case{"sDate=abcdef\r\n", "%mabcd%dabcd%Y"}}) {
        SCOPED_TRACE(c.format);
        std::filesystem::remove(ini);
        if (c.profile != nullptr) testsupport::WriteFile(ini, std::string("[Intl]\r\n") + c.profile);

        // The expected text, without leading zeros, for a time (the call
        // may cross midnight).
        auto expectedAt = [&c](std::time_t time) {
            std::tm local{};
            localtime_r(&time, &local);
            std::string text = c.format;
            auto replace = [&text](const char* field, int value) {
                text.replace(text.find(field), 2, std::to_string(value));
            };
            replace("%d", local.tm_mday);
            replace("%m", local.tm_mon + 1);
            replace("%Y", local.tm_year + 1900);
            return text;
        };
        char buffer[32];
        std::memset(buffer, 'x', sizeof(buffer));
        const std::string before = expectedAt(std::time(nullptr));
        const int length = StrCurrDate(buffer);
        const std::string after = expectedAt(std::time(nullptr));
        const std::string expected = std::string(buffer) == after ? after : before;
        EXPECT_EQ(std::string(buffer), expected);
        EXPECT_EQ(length, static_cast<int>(expected.size()));
    }
}

TEST(FileIoErrorBox, ShowsDefaultOrHostTexts) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    boxes.QueueAnswer(IDRETRY);
    EXPECT_EQ(FileIoErrorBox(MB_RETRYCANCEL), IDRETRY);
    std::strcpy(szFileIoErrorText, "Disc missing");
    FileIoErrorBox(MB_OK);
    szFileIoErrorText[0] = '\0';
    szFileIoErrorCaption[0] = '\0';

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].text, "Unable to access neccecary data");
    EXPECT_EQ(shown[0].caption, "File IO error");
    EXPECT_EQ(shown[0].type, MB_RETRYCANCEL | MB_SYSTEMMODAL);
    EXPECT_EQ(shown[1].text, "Disc missing");
    EXPECT_EQ(shown[1].caption, "File IO error");
}

}  // namespace
