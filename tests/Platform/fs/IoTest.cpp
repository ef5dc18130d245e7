/*
 * Checks the Windows-style file calls on a native file system: wildcard matching, folder listing,
 * and the access, create, delete and current-directory functions. The listing and call tests work
 * on real entries in a temporary folder, whose paths are native while the names passed in may use
 * backslashes or another letter case. Failures are checked by code as well: errno after the
 * underscore functions, GetLastError after the Win32 ones. That code is read right after the
 * failing call, before another call can replace it.
 */
#include "Platform/fs/Io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(Wildcard, MatchesAsWindowsDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.log", "Abcd(2004-12-11).log", true},
        {"*.log", "a.LOG", true},
        {"*.log", "a.log.zip", false},
        {"logs*.zip", "LOGS(2004).zip", true},
        {"QVG_FTP(*.log", "qvg_ftp(x).log", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.*", "noextension", true},
        {"name.*", "name", true},
        {"name.*", "name.txt", true},
        {"*", "", true},
        {"*a*b", "xaxxbxb", true},
        {"*a*b", "xaxxbx", false},
        {"\xC4*", "\xE4rger", true},  // letter case of Windows-1252
    };
    // The pair "*a*b" and "xaxxbxb" needs backtracking: the second star cannot stop at the first
    // b, because "xb" would be left over, so it has to stretch to the last one.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.matches)
            << c.pattern << " / " << c.name;
    }
}

TEST(FindFiles, ListsMatchingEntriesOfThePatternsFolder) {
    TempFolder folder;
    for (const char* file : {"b.log", "A.LOG", "c.txt"}) testsupport::WriteFile(folder / file, "x");
    ASSERT_EQ(mkdir((folder / "dir.log").c_str(), 0700), 0);
    const std::string system = platform::SystemPath(folder.path());

    const std::vector<platform::FoundFile> found =
        platform::FindFiles((system + "\\*.log").c_str());
    // The order A.LOG, b.log, dir.log is part of the check, as folders do not list their entries
    // in any fixed order. The directory matches like a file and is told apart by its flag.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "A.LOG");
    EXPECT_FALSE(found[0].isDirectory);
    EXPECT_EQ(found[1].name, "b.log");
    EXPECT_EQ(found[2].name, "dir.log");
    EXPECT_TRUE(found[2].isDirectory);
    // The four are the three files and dir.log.
    EXPECT_EQ(platform::FindFiles((system + "/*").c_str()).size(), 4u);  // no "." or ".."
    EXPECT_TRUE(platform::FindFiles((system + "/missing/*").c_str()).empty());
}

TEST(FileCalls, AccessMkdirDeleteAndCurrentDirectory) {
    TempFolder folder;
    const std::string file = folder / "file";
    const std::string dir = folder / "Dir";
    testsupport::WriteFile(file, "x");

    EXPECT_EQ(_access(file.c_str(), 0), 0);
    // Mode 0 asks for existence, 4 for reading and 6 for reading and writing; 1 is not a valid
    // mode and gives EINVAL below.
    EXPECT_EQ(_access(file.c_str(), 6), 0);
    EXPECT_EQ(_access((folder / "FILE").c_str(), 4), 0);  // found without regard to case
    EXPECT_EQ(_access((folder / "none").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_access(file.c_str(), 1), -1);
    EXPECT_EQ(errno, EINVAL);

    EXPECT_EQ(_mkdir(dir.c_str()), 0);
    EXPECT_EQ(_mkdir(dir.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    // The backslash separates folders, so this asks for b inside a missing a. Taken as an ordinary
    // character, it would have created a folder named "a\b".
    EXPECT_EQ(_mkdir((folder / "a\\b").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);

    // Fills the folder, so removing it must fail until the inner file is deleted.
    testsupport::WriteFile(dir + "/inner", "x");
    EXPECT_FALSE(RemoveDirectoryA(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFileA(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileA((dir + "\\INNER").c_str()));
    EXPECT_FALSE(DeleteFileA((dir + "/inner").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryA(dir.c_str()));

    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char current[PATH_MAX];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof current, current), folder.path().size());
    EXPECT_EQ(current, folder.path());
    char small[2] = "z";
    // A buffer that is too small gets the size needed, terminator included, and stays untouched;
    // success returns the length without it. For a path of 10 characters that is 11 against 10.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), folder.path().size() + 1);
    EXPECT_STREQ(small, "z");
    EXPECT_FALSE(SetCurrentDirectoryA("no-such-folder"));
    ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
