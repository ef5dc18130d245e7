// The installed-file list.
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "uninstaller/InstalledFileList.h"

namespace {

// The set drops duplicates and sorts, so the order of the texts does not matter.
InstalledPathSet Paths(std::initializer_list<const char*> texts) {
    InstalledPathSet paths;
    for (const char* text : texts) paths.insert(CString(text));
    return paths;
}

TEST(InstalledFileList, ReadsLinesAndItsOwnPath) {
    testsupport::TempFolder temp;
    const std::string list = temp / "list.txt";
    struct Case {
        std::string text;
        InstalledPathSet expected;
    };
    // In turn: a repeated line counts once, a bare "\n" also ends a line, an empty file has no
    // entries, and an empty line in the middle is an entry while the last line's ending adds none.
    for (const Case& c :
         {Case{"C:\\P\\X\\a.dll\r\nC:\\P\\X\\\r\nC:\\P\\X\\a.dll\r\n", Paths({"C:\\P\\X\\a.dll", "C:\\P\\X\\"})},
          Case{"a\nb", Paths({"a", "b"})}, Case{"", Paths({})}, Case{"a\r\n\r\nb\r\n", Paths({"a", "", "b"})}}) {
        testsupport::WriteFile(list, c.text);
        InstalledPathSet paths;
        ASSERT_TRUE(InstalledFileList(list.c_str()).Read(paths));
        InstalledPathSet expected = c.expected;
        // Read adds the list file itself, even for an empty list.
        expected.insert(CString(list.c_str()));
        EXPECT_EQ(paths, expected) << c.text;
    }
    // A folder sorts before what it holds.
    const InstalledPathSet sorted = Paths({"C:\\P\\X\\a.dll", "C:\\P\\X\\", "C:\\P\\X\\Sub\\"});
    EXPECT_EQ(*sorted.begin(), CString("C:\\P\\X\\"));
    InstalledPathSet none;
    // A failed read adds nothing, not even the list's own path.
    EXPECT_FALSE(InstalledFileList((temp / "missing").c_str()).Read(none));
    EXPECT_TRUE(none.empty());
}

TEST(InstalledFileList, MergeAddAndWrite) {
    testsupport::TempFolder temp;
    const std::string list = temp / "list.txt";
    testsupport::WriteFile(list, "C:\\B\r\n");
    InstalledPathSet paths = Paths({"C:\\A", "C:\\B", "C:\\C"});
    // Merge appends what the file lacks, in set order after the existing lines, and leaves in the
    // set only what it appended: C:\B was there, so it drops out.
    ASSERT_TRUE(InstalledFileList(list.c_str()).Merge(paths));
    EXPECT_EQ(testsupport::ReadFile(list), "C:\\B\r\nC:\\A\r\nC:\\C\r\n");
    EXPECT_EQ(paths, Paths({"C:\\A", "C:\\C"}));

    const std::string before = testsupport::ReadFile(list);
    // Adding a line already present leaves the file as it was.
    EXPECT_TRUE(InstalledFileList(list.c_str()).Add("C:\\A"));
    EXPECT_EQ(testsupport::ReadFile(list), before);

    // Lines are compared with case, so a path that differs only in case is added as a second line.
    testsupport::WriteFile(list, "c:\\p\\x\\a.dll\r\n");
    EXPECT_TRUE(InstalledFileList(list.c_str()).Add("C:\\P\\X\\a.dll"));
    EXPECT_EQ(testsupport::ReadFile(list), "c:\\p\\x\\a.dll\r\nC:\\P\\X\\a.dll\r\n");

    // Write replaces the old contents, here with nothing.
    InstalledPathSet empty;
    EXPECT_TRUE(InstalledFileList(list.c_str()).Write(empty));
    EXPECT_EQ(testsupport::ReadFile(list), "");
    InstalledPathSet two = Paths({"b", "a"});
    EXPECT_TRUE(InstalledFileList((temp / "new.txt").c_str()).Write(two));
    EXPECT_EQ(testsupport::ReadFile(temp / "new.txt"), "a\r\nb\r\n");
    // The missing folders are not created, so Merge fails.
    EXPECT_FALSE(InstalledFileList((temp / "no/such/list").c_str()).Merge(two));
}

}  // namespace
