/*
 * Checks how Windows-style paths in Windows-1252 become native UTF-8 paths, and the character
 * conversion beneath that. MapPath rewrites the text alone, while NativePath also looks at the
 * file system to find the real letter case of each name. SystemPath converts native text back to
 * Windows-1252, which the tests use to build their input from a temporary folder.
 */
#include "Platform/fs/NativePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Platform/text/Cp1252.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(NativePath, MapsSeparatorsDriveAndText) {
    EXPECT_EQ(platform::MapPath("C:\\Data\\a.txt"), "/Data/a.txt");
    EXPECT_EQ(platform::MapPath("rel\\dir/x"), "rel/dir/x");
    EXPECT_EQ(platform::MapPath("\xDC"
                                "ber"),
              "\xC3\x9C"
              "ber");
    // Only the text is converted back: the slashes stay and no drive is added.
    EXPECT_EQ(platform::SystemPath("/a/\xC3\x9C"
                                   "ber"),
              "/a/\xDC"
              "ber");
}

TEST(NativePath, FindsNamesThatDifferOnlyInCase) {
    const testsupport::TempFolder folder;
    const std::string& dir = folder.path();
    ASSERT_EQ(mkdir((dir + "/Sub").c_str(), 0700), 0);
    testsupport::WriteFile(dir + "/Sub/File.TXT", "x");
    std::string sys = platform::SystemPath(dir);

    EXPECT_EQ(platform::NativePath(sys + "\\sub\\file.txt"), dir + "/Sub/File.TXT");
    // A missing name keeps its case, so it can be created.
    EXPECT_EQ(platform::NativePath(sys + "\\SUB\\New.txt"), dir + "/Sub/New.txt");
    // Once a folder is missing there is nothing to compare with, so the rest of the path is kept
    // as written.
    EXPECT_EQ(platform::NativePath(sys + "\\none\\file.txt"), dir + "/none/file.txt");
}

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    // Starts at 1 and leaves out the zero byte.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
    // The euro sign, three bytes in UTF-8, becomes 0x80; U+4E00 has no place in Windows-1252 and
    // turns into '?'.
    EXPECT_EQ(platform::Utf8ToCp1252("\xE2\x82\xAC"
                                     "x\xE4\xB8\x80"),
              "\x80x?");
    EXPECT_TRUE(platform::Cp1252EqualNoCase("M\xDCLLER", "m\xFCller"));

    // 0x80 is the euro sign, so the C1 control U+0080 has no byte; the
    // unassigned 0x81 stands for U+0081 both ways.
    EXPECT_EQ(platform::Cp1252ToCodePoint(0x80), U'\u20AC');
    EXPECT_EQ(platform::Cp1252FromCodePoint(U'\u20AC'), 0x80);
    EXPECT_EQ(platform::Cp1252FromCodePoint(0x80), -1);
    EXPECT_EQ(platform::Cp1252ToCodePoint(0x81), 0x81u);
    EXPECT_EQ(platform::Cp1252FromCodePoint(0x81), 0x81);
    // For a single character the missing byte is reported as -1, where the text conversion above
    // writes '?'.
    EXPECT_EQ(platform::Cp1252FromCodePoint(U'\u4E00'), -1);
}

}  // namespace
