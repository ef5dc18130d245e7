/*
 * Runs the private profile functions on an INI file in a temporary folder and compares the
 * returned text, the returned count or the bytes left in the file. One sample text feeds both
 * directions: the reading tests look values up in it, and the writing tests replace one piece of
 * it to get the expected file, so a stray change anywhere shows. SetUp writes the sample before
 * each test, and tests that alter the file write it again themselves where they need it.
 */
#include "Platform/registry/Profile.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/kernel/Error.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::string_literals;
using testsupport::TempFolder;

// Mixes the awkward cases: blanks around names and values, a repeated key, a line without "=",
// both kinds of line end, and a second section whose name differs just in case. Other tests depend
// on its layout, for instance on the first line being 12 bytes long, so an edit here needs
// matching edits there.
const char kIni[] =
    "; settings\r\n"
    "[Main]\r\n"
    "  Name =  \"Quoted Value\"  \r\n"
    "name=second\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Hidden=1\r\n"
    "Single='x'\r\n"
    "Unmatched=\"x'\r\n"
    "Num=42\r\n"
    "Hex=0x1F\r\n"
    "Neg=-7\r\n"
    "Junk=12ab\r\n"
    "\r\n"
    "[Other]\n"
    "Key=\xE4\xF6\n"
    "[main]\r\n"
    "Late=1\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteFile(file_, kIni); }

    // Cuts the buffer at the returned length rather than at the first zero, which keeps the zeros
    // inside name lists. The default fallback ends in a blank to show that it gets trimmed.
    std::string Get(const char* section, const char* key, const char* fallback = "dflt ",
                    DWORD size = 256, DWORD* answer = nullptr) {
        // The filler is no zero, so a returned length that is too large brings "#" characters into
        // the result.
        std::string buffer(size, '#');
        const DWORD length =
            GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, file_.c_str());
        if (answer != nullptr) *answer = length;
        return buffer.substr(0, length);
    }

    std::string Contents() const { return testsupport::ReadFile(file_); }

    TempFolder folder_;
    std::string file_ = folder_ / "Settings.ini";
};

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Main", "name", "Quoted Value"},  // trimmed, quotes removed, first of two keys
        {"MAIN", " NAME ", "Quoted Value"},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", "dflt"},      // no value: the default, its trailing blank removed
        {"Main", ";Hidden", "dflt"},       // comments are not keys
        {"Main", "Single", "x"},
        {"Main", "Unmatched", "\"x'"},
        {"Other", "key", "\xE4\xF6"},      // bytes as they are, "\n" line ends read too
        {"main", "Late", "dflt"},          // only the first section of a name counts
        {"Missing", "Name", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
    DWORD answer = 0;
    // Five bytes hold four characters and the terminator, so "Quoted Value" is cut to "Quot".
    EXPECT_EQ(Get("Main", "Name", nullptr, 5, &answer), "Quot");
    EXPECT_EQ(answer, 4u);  // size - 1
    // A null default acts as an empty one.
    EXPECT_EQ(Get("Main", "Missing", nullptr), "");
    testsupport::WriteFile(file_, "");
    EXPECT_EQ(Get("Main", "Name"), "dflt");
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Name", "x", nullptr, 0, file_.c_str()), 0u);
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
    DWORD answer = 0;
    // The count takes in the zero after each name but not the one that closes the list: 5 + 6 + 5
    // = 16. The repeated section is listed although its keys cannot be reached by name.
    EXPECT_EQ(Get(nullptr, nullptr, "ignored", 256, &answer), "Main\0Other\0main\0"s);
    EXPECT_EQ(answer, 16u);
    // Repeated keys and the key without "=" are listed in file order. The comment line is left
    // out, and so is "Late" from the second section of that name.
    EXPECT_EQ(Get("main", nullptr),
              "Name\0name\0Empty\0NoEquals\0Single\0Unmatched\0Num\0Hex\0Neg\0Junk\0"s);
    EXPECT_EQ(Get("None", nullptr), "");

    // Cut lists end in two zeros and answer size - 2.
    std::string buffer(8, '#');
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer.data(), 8, file_.c_str()),
              6u);
    // Eight bytes take "Main", its zero and the "O" of "Other", which makes the six reported; two
    // zeros fill the rest.
    EXPECT_EQ(buffer, "Main\0O\0\0"s);
}

// Text that does not start with a number gives 0, whereas an empty or missing value gives the
// default of 99. "12ab" is read up to the first character that is no digit.
TEST_F(ProfileTest, ReadsNumbers) {
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"Num", 42}, {"Hex", 31}, {"Neg", -7}, {"Junk", 12},
                 {"Name", 0}, {"Empty", 99}, {"Missing", 99}};
    for (const Case& c : cases) {
        // The result is unsigned, and the cast turns it back into -7 for "Neg".
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Main", c.key, 99, file_.c_str())),
                  c.expected)
            << c.key;
    }
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
    // Each case names the piece of the sample that changes and what takes its place. Added lines
    // end in "\r\n" even after a neighbour ending in "\n". The piece for the deleted section runs
    // from byte 12, just past the opening comment, up to "[Other]", so the later "[main]" stays.
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string before;  // the text of kIni that is replaced
        std::string after;
    } cases[] = {
        {"set the first key", "MAIN", "NAME", "new", "  Name =  \"Quoted Value\"  \r\n",
         "Name=new\r\n"},
        {"add a key after the section's last line", "Other", "Added", "v", "Key=\xE4\xF6\n",
         "Key=\xE4\xF6\nAdded=v\r\n"},
        {"add a key before trailing blank lines", "main", " Added ", "v", "Junk=12ab\r\n\r\n",
         "Junk=12ab\r\nAdded=v\r\n\r\n"},
        {"add a section at the end", " New ", "k", "v", "Late=1\r\n",
         "Late=1\r\n[New]\r\nk=v\r\n"},
        {"delete a key", "main", "name", nullptr, "  Name =  \"Quoted Value\"  \r\n", ""},
        {"delete a section with its comments and blank lines", "Main", nullptr, nullptr,
         std::string(kIni).substr(12, std::string(kIni).find("[Other]") - 12), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the sample again keeps one case's edit out of the next.
        testsupport::WriteFile(file_, kIni);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, file_.c_str()));
        std::string expected = kIni;
        // Takes the first match, so the piece must be long enough to be found at the intended
        // place first.
        const size_t at = expected.find(c.before);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, c.before.size(), c.after);
        EXPECT_EQ(Contents(), expected);
    }

    // Deleting what is not there, and flushing, change nothing.
    testsupport::WriteFile(file_, kIni);
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Nothing", nullptr, file_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Nothing", nullptr, nullptr, file_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_.c_str()));
    EXPECT_EQ(Contents(), kIni);
}

TEST_F(ProfileTest, CreatesMissingFilesButNotFolders) {
    const std::string created = folder_ / "new.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, created.c_str()));
    EXPECT_EQ(testsupport::ModeOf(created), 0xFFFFu);  // a delete creates nothing
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", created.c_str()));
    // Goes into the section already there, after its last key, instead of starting a second one.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k2", "w", created.c_str()));
    EXPECT_EQ(testsupport::ReadFile(created), "[S]\r\nk=v\r\nk2=w\r\n");
    EXPECT_EQ(testsupport::ModeOf(created), 0644u);

    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (folder_ / "none/x.ini").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileTest, RefusesTextThatWouldNotReadBack) {
    // Each row would come back as something else: a line break starts a new line in the file,
    // "a=b" would read as key "a" with the value "b=v", and a leading "[" or ";" makes the line a
    // section or a comment.
    const char* bad[][3] = {
        {"Main", "Name", "a\r\n[Injected]"},
        {"Main\n", "Name", "v"},
        {"Main", "a=b", "v"},
        {"Main", "[x]", "v"},
        {"Main", ";c", "v"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(WritePrivateProfileStringA(args[0], args[1], args[2], file_.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(Contents(), kIni);
}

}  // namespace
