/*
 * Checks the C string helpers for searching, accent-blind comparison, file name normalising,
 * in-place editing and copying. Most of them change the caller's buffer and return it, so the
 * tests run them on writable copies. Accented letters are given as single-byte escapes, which
 * keeps the expected results independent of the encoding of the source.
 */
#include "Sources/StringFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs an in-place function on a writable copy of text.
std::string Applied(char* (*function)(char*), std::string text) {
    // text is a by-value copy, so literals can be passed in. The function has to return the very
    // pointer it was given.
    EXPECT_EQ(function(text.data()), text.data());
    // Going through c_str() ends the result at the first terminator, wherever the function has
    // left it.
    return text.c_str();
}

TEST(StringFunctions, Stristr) {
    const char* text = "Hello World";
    // The result points into the searched text, so the offset of the match can be compared.
    EXPECT_EQ(stristr(text, "WORLD"), text + 6);
    EXPECT_EQ(stristr(text, "lo w"), text + 3);
    EXPECT_EQ(stristr(text, ""), text);
    EXPECT_EQ(stristr(text, nullptr), text);
    EXPECT_EQ(stristr(text, "worlds"), nullptr);
    EXPECT_EQ(stristr(nullptr, "a"), nullptr);
    EXPECT_EQ(stristr("\xE4", "\xC4"), nullptr);  // ASCII letters only
}

TEST(StringFunctions, AccentBlindComparison) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // An accented letter compares like its base letter, and case is ignored. In the fourth row the
    // first two letters match and "e" against "a" decides, hence 1.
    const Case cases[] = {
        {"M\xFCller", "muller", 0},
        {"\xC0\xC7\xC8\xCC\xD1\xD2\xD8\xD9\xDD\xFF\xDF", "aceinoouyys", 0},
        {"\xE0\xE7\xE8\xEC\xF1\xF2\xF8\xF9\xFD", "ACEINOOUY", 0},
        {"abc", "ABD", -1},
        {"\xE9t\xE9", "etA", 1},
        {"ab", "abc", -1},
        {"\xD7", "\xF7", -1},  // not letters: compared as they are
    };
    for (const Case& c : cases) {
        const int r = WYstrilexcmp(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the table gives only its sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    // The result is the difference at the first mismatch: the end of "ab" counts as 0, and 0 minus
    // 'c' is negative.
    EXPECT_EQ(WYstrilexcmp("ab", "abc"), -'c');
}

TEST(StringFunctions, NormalizeFileNames) {
    struct Case {
        const char* text;
        const char* path;
        const char* name;
    };
    // Each character is replaced by exactly one, so the text never grows. Paths keep their
    // separators as backslashes, while names turn them into '-'. The first character has its own
    // rules: '.' becomes 'd', '-' becomes 'm', and in a name a leading backslash becomes 'm'.
    const Case cases[] = {
        {"./My Pics/\xDC"
         "ber.JPG.",
         "d\\my-pics\\uber.jpg.", "d-my-pics-uber.jpg-"},
        {"-a\xE4\xF6\xDF"
         "b",
         "ma"
         "aosb",
         "maaosb"},
        {"\\x", "\\x", "mx"},
        {"C:\\A[1]{2}~", "c-\\a-1--2--", "c--a-1--2--"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Applied(strNormalizeFilepath, c.text), c.path) << c.text;
        EXPECT_EQ(Applied(strNormalizeFilename, c.text), c.name) << c.text;
    }
    EXPECT_EQ(strNormalizeFilepath(nullptr), nullptr);
    EXPECT_EQ(strNormalizeFilename(nullptr), nullptr);
}

TEST(StringFunctions, InPlaceReplaceAndTrim) {
    struct Case {
        std::string result;
        const char* expected;
    };
    const auto apply = [](std::string text, auto function) {
        function(text.data());
        return std::string(text.c_str());
    };
    // The range includes both ends and compares unsigned bytes: with signed ones '\xFE' would lie
    // below 'b' and nothing would match. Trimming a text made up of the trimmed character alone
    // leaves an empty string.
    const Case cases[] = {
        {apply("a,b;c", [](char* t) { strREPLACE(t, ",;", '_'); }), "a_b_c"},
        {apply("a,b", [](char* t) { strREPLACE(t, nullptr, '_'); }), "a,b"},
        {apply("az\x80\xFF", [](char* t) { strREPLACErange(t, 'b', '\xFE', '.'); }), "a..\xFF"},
        {apply("a\\b\\c", [](char* t) { strMakeRemotePath(t); }), "a/b/c"},
        {apply("xxaxx", [](char* t) { strTRIM(t, 'x'); }), "a"},
        {apply("xxaxx", [](char* t) { strLTRIM(t, 'x'); }), "axx"},
        {apply("xxaxx", [](char* t) { strRTRIM(t, 'x'); }), "xxa"},
        {apply("xxxx", [](char* t) { strTRIM(t, 'x'); }), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
    EXPECT_EQ(strREPLACE(nullptr, "a", 'b'), nullptr);
    EXPECT_EQ(strREPLACErange(nullptr, 'a', 'b', 'c'), nullptr);
    EXPECT_EQ(strTRIM(nullptr, 'x'), nullptr);
}

TEST(StringFunctions, NewCopy) {
    char* text = nullptr;
    EXPECT_STREQ(strNEWcpy(text, "abc"), "abc");
    // The old text must not be freed before it has been copied.
    char* same = strNEWcpy(text, text);  // the source may be the old text
    EXPECT_STREQ(same, "abc");
    EXPECT_EQ(same, text);

    char* kept = text;
    // With true the old array is left to the caller, who has to hold its pointer in kept. A null
    // source gives an empty string.
    strNEWcpy(text, nullptr, true);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(kept, "abc");  // not freed
    delete[] kept;
    delete[] text;
}

}  // namespace
