/*
 * Checks the byte string class: construction, comparison, extraction, searching, editing,
 * formatting and direct buffer access. Results mostly pass through one helper that copies by
 * length, so embedded zero bytes count in comparisons. Many tests edit one string step by step,
 * and several feed a string its own text, where the source must be read before the buffer is
 * changed or released.
 */
#include "Platform/mfc/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The explicit length matters: building from the pointer alone would stop at the first zero byte
// and hide the rest of "a\0b".
std::string Str(const CString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

TEST(CString, Constructors) {
    EXPECT_EQ(Str(CString()), "");
    EXPECT_EQ(Str(CString(static_cast<LPCSTR>(nullptr))), "");
    EXPECT_EQ(Str(CString('x', 3)), "xxx");
    EXPECT_EQ(Str(CString('x', -1)), "");
    EXPECT_EQ(Str(CString("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Str(CString(reinterpret_cast<const unsigned char*>("\xE4"))), "\xE4");
    // Euro sign, a Latin-1 letter, a CJK character, a surrogate pair and a lone surrogate.
    const unsigned short wide[] = {0x20AC, 0xE4, 0x4E00, 0xD83D, 0xDE00, 0xDC00, 'z', 0};
    // The euro sign maps to 0x80 and 0xE4 stays as it is. The three question marks stand for the
    // CJK character, the whole surrogate pair and the lone surrogate, so a pair yields one mark,
    // not two.
    EXPECT_EQ(Str(CString(wide)), "\x80\xE4???z");

    CString s("abc");
    CString copy(s);
    // Editing the copy must leave the source unchanged, whether or not the two share storage until
    // then.
    copy.SetAt(0, 'X');
    EXPECT_EQ(Str(s), "abc");
    CString moved(std::move(copy));
    EXPECT_EQ(Str(moved), "Xbc");
    EXPECT_EQ(moved[1], 'b');
    EXPECT_EQ(moved.GetAt(2), 'c');
}

TEST(CString, AssignAppendAndConcatenate) {
    CString s;
    s = "abc";
    s += 'd';
    s += CString("ef");
    s += static_cast<LPCSTR>(nullptr);
    EXPECT_EQ(Str(s), "abcdef");
    s += s;  // from its own buffer
    EXPECT_EQ(Str(s), "abcdefabcdef");
    s = static_cast<LPCSTR>(s) + 6;  // from inside its own buffer
    EXPECT_EQ(Str(s), "abcdef");
    s = 'q';
    EXPECT_EQ(Str(s), "q");
    EXPECT_EQ(Str(CString("a") + CString("b") + 'c' + "d"), "abcd");
    EXPECT_EQ(Str('x' + CString("y")), "xy");
    EXPECT_EQ(Str("x" + CString("y")), "xy");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ComparesUnsignedBytes) {
    const CString a("abc"), high("\xE4");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != CString("abd"));
    EXPECT_TRUE(a < high);  // 0xE4 sorts after ASCII
    EXPECT_TRUE("zzz" < high);
    EXPECT_TRUE(high > a);
    EXPECT_TRUE(a <= "abc" && a >= "abc");
    EXPECT_TRUE(CString("ab") < a);
    // The results are exactly -1, 0 or 1, not just some value with the right sign.
    EXPECT_EQ(a.Compare("abd"), -1);
    EXPECT_EQ(a.Compare("abc"), 0);
    EXPECT_EQ(high.Compare("a"), 1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abd"), -1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("\xC4").CompareNoCase("\xE4"), -1);  // only ASCII letters fold
    // '_' is 0x5F and 'a' is 0x61, so it sorts first; folding to upper case would compare with
    // 0x41 and reverse the order.
    EXPECT_EQ(CString("_").CompareNoCase("A"), -1);        // folded to lower case before comparing
    EXPECT_EQ(a.Collate("abd"), -1);
    EXPECT_EQ(CString("ABC").CollateNoCase("abc"), 0);
}

TEST(CString, Extracts) {
    const CString s("abcdef");
    struct Case {
        CString got;
        const char* want;
    };
    // Out-of-range arguments are clamped, not refused. Mid(-1, 2) starts at 0 and still takes two
    // characters, Mid(4, 10) stops at the end, and a negative count gives an empty string.
    const Case cases[] = {
        {s.Mid(2), "cdef"},         {s.Mid(2, 2), "cd"},       {s.Mid(-1, 2), "ab"},  {s.Mid(4, 10), "ef"},
        {s.Mid(6), ""},             {s.Mid(9, 2), ""},         {s.Mid(1, -3), ""},    {s.Left(2), "ab"},
        {s.Left(-1), ""},           {s.Left(10), "abcdef"},    {s.Right(2), "ef"},    {s.Right(10), "abcdef"},
        {s.Right(-2), ""},          {s.SpanIncluding("bac"), "abc"}, {s.SpanIncluding("x"), ""},
        {s.SpanExcluding("dx"), "abc"}, {s.SpanExcluding(""), "abcdef"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.got), c.want);
}

TEST(CString, Finds) {
    const CString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('c', 6), -1);
    EXPECT_EQ(s.Find('x'), -1);
    // The terminator can be found, at the index equal to the length.
    EXPECT_EQ(s.Find('\0'), 6);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("bc", 2), 4);
    // An empty text matches even at the end, but a start beyond the length, as in the next line,
    // finds nothing.
    EXPECT_EQ(s.Find("", 6), 6);
    EXPECT_EQ(s.Find("a", 7), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf("xy"), -1);
}

TEST(CString, Edits) {
    CString s("xabyab");
    EXPECT_EQ(s.Replace("ab", ""), 2);
    EXPECT_EQ(Str(s), "xy");
    s = "aXa";
    EXPECT_EQ(s.Replace("a", "bcd"), 2);
    EXPECT_EQ(Str(s), "bcdXbcd");
    // An empty search text matches nothing, so the string stays unchanged.
    EXPECT_EQ(s.Replace("", "z"), 0);
    EXPECT_EQ(s.Replace('b', 'B'), 2);
    EXPECT_EQ(s.Replace('q', 'q'), 0);
    EXPECT_EQ(s.Remove('d'), 2);
    EXPECT_EQ(Str(s), "BcXBc");

    s = "ac";
    // Insert returns the new length. Index 99 is clamped to the end and -5 to the start, giving
    // lengths 3, 5 and 10.
    EXPECT_EQ(s.Insert(1, 'b'), 3);
    EXPECT_EQ(s.Insert(99, "de"), 5);
    EXPECT_EQ(s.Insert(-5, s), 10);  // its own text
    EXPECT_EQ(Str(s), "abcdeabcde");
    EXPECT_EQ(s.Delete(1, 1), 9);
    // Only two characters remain from index 7, so 9 becomes 7; the next call starts at the end and
    // removes nothing.
    EXPECT_EQ(s.Delete(7, 99), 7);
    EXPECT_EQ(s.Delete(7), 7);
    EXPECT_EQ(Str(s), "acdeabc");

    s = "Ab\xC4z";
    s.MakeUpper();
    EXPECT_EQ(Str(s), "AB\xC4Z");
    s.MakeLower();
    EXPECT_EQ(Str(s), "ab\xC4z");
    s.MakeReverse();
    // The literal is split because b and a are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(Str(s), "z\xC4" "ba");

    s = " \t\r\na b\v\f ";
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(Str(s), "a b");
    s = "xyxabyx";
    // The argument is a set of characters, not a prefix: x, y and x go, and trimming stops at a.
    s.TrimLeft("xy");
    s.TrimRight('x');
    EXPECT_EQ(Str(s), "aby");
    s.TrimLeft(static_cast<LPCSTR>(nullptr));
    s.TrimRight("");
    EXPECT_EQ(Str(s), "aby");
}

TEST(CString, FormatsAnyLength) {
    CString s;
    s.Format("%s-%d", std::string(5000, 'a').c_str(), 42);
    EXPECT_EQ(s.GetLength(), 5003);
    EXPECT_EQ(Str(s.Right(3)), "-42");
    s = "abc";
    s.Format("%s%s", static_cast<LPCSTR>(s), static_cast<LPCSTR>(s));  // its own text as argument
    EXPECT_EQ(Str(s), "abcabc");
}

TEST(CString, BufferAccess) {
    CString s("ab");
    // Room for 10 characters plus the terminator, which the strcpy below fills exactly.
    char* p = s.GetBuffer(10);
    EXPECT_STREQ(p, "ab");
    std::strcpy(p, "0123456789");
    s.ReleaseBuffer();
    EXPECT_EQ(Str(s), "0123456789");
    // Writing through the pointer does not update the length; ReleaseBuffer(-1) measures up to the
    // new terminator and gets 2.
    s.GetBuffer(0)[2] = '\0';
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s.GetLength(), 2);
    // The length is 4 at once, so the text can be read before any release, once the two added
    // characters are filled in.
    p = s.GetBufferSetLength(4);
    p[2] = 'x';
    p[3] = 'y';
    EXPECT_EQ(Str(s), "01xy");
    s.ReleaseBuffer(3);
    s.FreeExtra();
    EXPECT_EQ(Str(s), "01x");

    CString empty;
    char* q = empty.GetBuffer(0);
    q[0] = '\0';  // one writable byte even when empty
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
    char* locked = s.LockBuffer();
    EXPECT_EQ(locked, static_cast<LPCSTR>(s));
    s.UnlockBuffer();
}

}  // namespace
