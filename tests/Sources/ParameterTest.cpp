/*
 * Checks a store of tagged values that keeps everything as one text of the form tag=value; with a
 * line break after each entry it writes. Set turns a value into text, Get parses it again and
 * reports whether that worked, and the GetInt family returns a plain value instead. Strings are
 * quoted and escaped, so separators inside them must not disturb lookup, replacement, removal or
 * comparison. Most tests therefore check both the raw text, through TextOf, and the values read
 * from it.
 */
#include "Sources/Parameter.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/String.h"

namespace {

std::string TextOf(const Parameter& p) { return static_cast<const char*>(p); }

TEST(ParameterTest, TypedValuesRoundTrip) {
    // Holds a quote, a tab, a backslash and a byte above 0x7F, so several kinds of escape meet in
    // one value. Byte 0x90 is 144, or 220 in octal, hence \220 in the stored text.
    const std::string tricky = "say \"hi\"\tthen \x90 and back\\slash";
    Parameter p;
    p.Set("A", 5);
    p.Set("B", true);
    p.Set("C", tricky.c_str());
    p.Set("D", 2.5);
    p.Set("E", false);
    EXPECT_EQ(TextOf(p),
              "A=5;\r\nB=true;\r\nC=\"say \\\"hi\\\"\\tthen \\220 and back\\\\slash\";\r\n"
              "D=2.500000;\r\nE=false;\r\n");

    EXPECT_EQ(p.GetInt("A"), 5);
    EXPECT_TRUE(p.GetBool("B"));
    EXPECT_EQ(std::string(p.GetString("C")), tricky);
    EXPECT_DOUBLE_EQ(p.GetDouble("D"), 2.5);
    EXPECT_FALSE(p.GetBool("E"));

    // A text read back from the stored text alone gives the same values.
    const Parameter copy{WyString(p)};
    EXPECT_EQ(std::string(copy.GetString("C")), tricky);
    EXPECT_EQ(Parameter(CString(TextOf(p).c_str())).GetInt("A"), 5);
}

// The bytes sit on the edges of the escaped ranges: 0x1F and 0xA0 are escaped while 0x7F and 0xA1
// stay raw. Bytes without a letter escape get three octal digits, the most the reader takes, so a
// digit that follows in the text cannot be drawn into the escape.
TEST(ParameterTest, EscapingOfSingleBytes) {
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"\xE4", "\"\xE4\""},
        {"\x0B", "\"\\v\""},
        {"\x01", "\"\\001\""},
        {"\x07\x08\x0C\n\r", "\"\\a\\b\\f\\n\\r\""},
        {"\x1F\x7F", "\"\\037\x7F\""},
        {"\x80\xA0\xA1", "\"\\200\\240\xA1\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        Parameter p;
        p.Set("T", c.text);
        EXPECT_EQ(TextOf(p), std::string("T=") + c.stored + ";\r\n") << c.stored;
        EXPECT_EQ(std::string(p.GetString("T")), c.text) << c.stored;
    }
}

// Covers escapes that Set does not write itself but Get must accept. For example, \1012 is read as
// octal 101, which is "A", and then a plain "2", because an octal escape ends after three digits.
TEST(ParameterTest, UnescapingOfForeignTexts) {
    const struct {
        const char* stored;
        std::string text;
    } cases[] = {
        {R"(T="\x41\x4a\xzz";)", std::string("AJ") + '\0'},  // hex, non-digits count as 0
        {R"(T="\7\101\1012";)", "\aAA2"},                    // one to three octal digits
        {"T=\"a\\\r\nb\";", "a\nb"},                         // an escaped CR gives nothing
        {R"(T="\q\;";)", "q;"},                              // other characters stand for themselves
        {R"(T="open)", "open"},                              // no closing quote: to the end
        {R"(T="cut\)", "cut"},                               // a backslash at the very end
        {R"(T="cut\x4)", "cut\x04"},                         // a hex escape cut short
    };
    for (const auto& c : cases) {
        WyString value;
        ASSERT_TRUE(Parameter(c.stored).Get("T", value)) << c.stored;
        // The length is passed explicitly because the first case decodes to a string ending in a
        // zero byte, which a plain conversion from a C string would cut off.
        EXPECT_EQ(std::string(value, static_cast<size_t>(value.GetLength())), c.text) << c.stored;
    }
}

TEST(ParameterTest, ReadsOfAbsentAndUnquotedTags) {
    // The text starts with a line break and has none between its entries; both must be accepted,
    // as the lookup of N shows.
    const Parameter p("\r\nN=12abc;B=yes;S=plain;Q=\"a;b=c\";Last=9;");
    // The start values differ from what a failed read might plausibly write, such as 0 or false,
    // so the checks below prove that a failed Get leaves its output untouched.
    int n = -1;
    bool b = true;
    double d = -1;
    WyString s = "keep";
    EXPECT_FALSE(p.Get("n", n));  // tags are case-sensitive
    EXPECT_FALSE(p.Get("Missing", b));
    EXPECT_FALSE(p.Get("Missing", d));
    EXPECT_FALSE(p.Get("S", s));  // not quoted
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(b);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(std::string(s), "keep");

    // Reading a number stops at the first character that does not fit, so 12abc gives 12. Any
    // failed read through these getters yields 0, false, an empty string or null.
    EXPECT_EQ(p.GetInt("N"), 12);
    EXPECT_FALSE(p.GetBool("B"));
    EXPECT_EQ(std::string(p.GetString("S")), "");
    EXPECT_EQ(std::string(p.GetString("Q")), "a;b=c");
    EXPECT_EQ(p.GetInt("Last"), 9);  // found behind a quoted ';' and '='
    // This tag occurs only inside the quoted value of Q, right after a semicolon, so a search that
    // ignored quotes could take it for an entry.
    EXPECT_EQ(p.GetInt("b=c\""), 0);
    EXPECT_EQ(p.GetPtr("Missing"), nullptr);
    EXPECT_EQ(std::string(Parameter().GetString("x")), "");
}

// Replacement happens in place, so the order A, B, C stays. A shrinks from a quoted text to one
// digit and B grows, which moves the entries behind them both ways. The old value of A also holds
// a semicolon that must not be taken for its end.
TEST(ParameterTest, SetReplacesValueAndKeepsFollowingEntries) {
    Parameter p;
    p.Set("A", "x;y");
    p.Set("B", 2);
    p.Set("C", 3);
    p.Set("A", 7);
    p.Set("B", "long \"text\"");
    p.Set("C", true);
    EXPECT_EQ(TextOf(p), "A=7;\r\nB=\"long \\\"text\\\"\";\r\nC=true;\r\n");
    EXPECT_EQ(std::string(p.GetString("B")), "long \"text\"");
}

TEST(ParameterTest, RemoveTagKeepsTheOtherEntries) {
    Parameter p;
    p.Set("A", 1);
    p.Set("B", "q=\";\"");
    p.Set("C", 3);
    Parameter expected;
    expected.Set("A", 1);
    expected.Set("C", 3);

    Parameter middle = p;
    EXPECT_TRUE(middle.RemoveTag("B"));
    EXPECT_EQ(TextOf(middle), TextOf(expected));
    // A second removal finds nothing and reports false.
    EXPECT_FALSE(middle.RemoveTag("B"));

    Parameter first = p;
    EXPECT_TRUE(first.RemoveTag("A"));
    EXPECT_EQ(std::string(first.GetString("B")), "q=\";\"");
    EXPECT_EQ(first.GetInt("C"), 3);

    Parameter last = p;
    EXPECT_TRUE(last.RemoveTag("C"));
    // The line break after B stays, as it belongs to B's entry and not to the removed C.
    EXPECT_EQ(TextOf(last), "A=1;\r\nB=\"q=\\\";\\\"\";\r\n");

    Parameter bare("A=1;B=2");  // last entry without ';'
    EXPECT_TRUE(bare.RemoveTag("B"));
    EXPECT_EQ(TextOf(bare), "A=1;");
}

TEST(ParameterTest, EqualityIgnoresOrderAndEscapes) {
    Parameter a;
    a.Set("A", 1);
    a.Set("S", "t\xE4xt");
    a.Set("B", true);
    // Octal 344 is 228, the same byte as \xE4, so the two texts differ while the decoded strings
    // are equal.
    const Parameter reordered("B=true;S=\"t\\344xt\";A=1;");

    const struct {
        const Parameter other;
        bool equal;
    } cases[] = {
        {reordered, true},
        {Parameter("B=true;S=\"t\xE4xt\";A=1"), true},
        {Parameter("B=true;S=\"t\xE4xt\";A=2;"), false},  // a different value
        {Parameter("B=true;S=\"other\";A=1;"), false},
        {Parameter("B=true;A=1;"), false},                    // a tag missing on one side
        {Parameter("B=true;S=\"t\xE4xt\";A=1;X=0;"), false},  // ... or the other
    };
    // Both directions are compared because the extra X tag would go unnoticed if only the tags of
    // a were looked up. Its value 0 also equals what GetInt returns for an absent tag, so absence
    // has to be told apart from zero.
    for (const auto& c : cases) {
        EXPECT_EQ(a == c.other, c.equal) << TextOf(c.other);
        EXPECT_EQ(c.other == a, c.equal) << TextOf(c.other);
        EXPECT_EQ(a != c.other, !c.equal) << TextOf(c.other);
    }
    EXPECT_TRUE(Parameter() == Parameter(""));
}

TEST(ParameterTest, PointersOnlyFromTextsOfThisProcess) {
    int target = 0;
    Parameter p;
    p.Set("P", static_cast<void*>(&target));
    p.Set("Null", static_cast<void*>(nullptr));
    EXPECT_EQ(p.GetPtr("P"), &target);
    // The pointer is accepted in a different object too, so what was written is remembered beyond
    // the Parameter that wrote it.
    EXPECT_EQ(Parameter(static_cast<const char*>(p)).GetPtr("P"), &target);  // a copy of the text made here
    // GetPtr gives null both for a stored null and for a failed read; Get tells them apart by its
    // return value.
    EXPECT_EQ(p.GetPtr("Null"), nullptr);

    // A number this process never wrote as a pointer gives none.
    int other = 0;
    const Parameter forged(("P=" + std::to_string(reinterpret_cast<intptr_t>(&other)) + ";").c_str());
    // Starts as a valid address so that a refused read can be seen to leave it alone.
    void* out = &target;
    EXPECT_FALSE(forged.Get("P", out));
    EXPECT_EQ(out, &target);
    EXPECT_EQ(forged.GetPtr("P"), nullptr);
}

}  // namespace
