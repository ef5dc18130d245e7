/*
 * Checks WyString both by its text and by the block that holds it: who shares it, how long it is
 * and whether an operation moved it. Copies share one counted block until a write gives the writer
 * its own, a lock ties a block to one string, and empty strings mostly point at one static block.
 * The small helpers expose the count, the static block and the text address, so a test can tell
 * sharing from copying where the characters are equal. Many tests run a table of cases, with
 * lambdas where the operation itself varies.
 */
#include "Sources/WyString.h"

#include "Platform/mfc/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The count is 1 for a sole owner and 2 when a copy shares the block. Two negative values are
// special: -1 marks a locked buffer and -2 the static empty block.
int Refs(const WyString& s) { return s.GetData()->nRefs; }
bool IsNil(const WyString& s) { return s.GetData() == WyDataNil; }
// Gives the address of the text. EXPECT_EQ on two such pointers compares addresses, so it tells
// whether two strings use the same block; EXPECT_STREQ compares the characters.
const char* Text(const WyString& s) { return s; }

TEST(WyString, CopySharesUntilAWriteUnshares) {
    const WyString original("hello");
    struct Case {
        const char* name;
        std::function<void(WyString&)> write;
        const char* result;
    };
    // Some results equal the original text, as with CharToOem on plain ASCII. Those operations
    // must still unshare, because they write to the buffer or behind it.
    const Case cases[] = {
        {"SetAt", [](WyString& s) { s.SetAt(0, 'j'); }, "jello"},
        {"MakeUpper", [](WyString& s) { s.MakeUpper(); }, "HELLO"},
        {"MakeReverse", [](WyString& s) { s.MakeReverse(); }, "olleh"},
        {"CharToOem", [](WyString& s) { s.CharToOem(); }, "hello"},
        {"TrimLeft", [](WyString& s) { s.TrimLeft('h'); }, "ello"},
        {"TrimRight", [](WyString& s) { s.TrimRight("ol"); }, "he"},
        {"Insert", [](WyString& s) { s.Insert(5, '!'); }, "hello!"},
        {"Delete", [](WyString& s) { s.Delete(0, 2); }, "llo"},
        {"ReplaceChar", [](WyString& s) { s.Replace('l', 'L'); }, "heLLo"},
        {"ReplaceText", [](WyString& s) { s.Replace("ll", "y"); }, "heyo"},
        {"ReplaceNoCase", [](WyString& s) { s.ReplaceNoCase("LL", "LL"); }, "heLLo"},
        {"Remove", [](WyString& s) { s.Remove('l'); }, "heo"},
        {"Append", [](WyString& s) { s += "!"; }, "hello!"},
        {"AssignText", [](WyString& s) { s = "bye"; }, "bye"},
        {"Buffer",
         [](WyString& s) {
             // A requested size of 0 still yields the whole text in a private block, otherwise the
             // result could not be "cello".
             s.GetBuffer(0)[0] = 'c';
             s.ReleaseBuffer();
         },
         "cello"},
        {"Lock",
         [](WyString& s) {
             s.LockBuffer()[0] = 'c';
             s.UnlockBuffer();
         },
         "cello"},
        {"Wide", [](WyString& s) { EXPECT_NE(static_cast<const unsigned short*>(s), nullptr); }, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyString copy(original);
        EXPECT_EQ(Text(copy), Text(original));
        EXPECT_EQ(Refs(original), 2);
        c.write(copy);
        EXPECT_STREQ(copy, c.result);
        EXPECT_STREQ(original, "hello");
        EXPECT_NE(Text(copy), Text(original));
        // Back to 1: the write gave up the copy's hold on the shared block.
        EXPECT_EQ(Refs(original), 1);
    }
}

TEST(WyString, AssignmentSharesAndReleases) {
    WyString a("abc");
    WyString b("xyz");
    b = a;
    EXPECT_EQ(Text(a), Text(b));
    EXPECT_EQ(Refs(a), 2);
    WyString emptied("q");
    // Assigning "" empties the string in its own buffer, so this source is empty without using the
    // static block.
    emptied = "";
    b = emptied;  // an empty source gives the empty block, not its buffer
    EXPECT_TRUE(IsNil(b));
    // b held a's block until the assignment above, which had to release it.
    EXPECT_EQ(Refs(a), 1);

    WyString moved(std::move(a));
    EXPECT_TRUE(IsNil(a));  // NOLINT: moved-from is empty by contract
    EXPECT_STREQ(moved, "abc");
    b = std::move(moved);
    EXPECT_STREQ(b, "abc");
    // Still 1 after two moves: the block was handed on without gaining a holder.
    EXPECT_EQ(Refs(b), 1);
}

TEST(WyString, EmptyStringsUseTheStaticEmptyBlock) {
    const WyString empties[] = {
        WyString(),
        WyString(static_cast<const char*>(nullptr)),
        WyString(""),
        WyString("abc", 0),
        WyString('x', 0),
        WyString("abc").Mid(5, 2),
        WyString("abc").Left(-1),
        WyString() + WyString(),
        WyString("") + "",
        WyGetEmptyString(),
    };
    for (const WyString& s : empties) {
        EXPECT_TRUE(IsNil(s));
        EXPECT_STREQ(s, "");
        EXPECT_EQ(s.GetAllocLength(), 0);
    }

    WyString s;
    EXPECT_EQ(s.GetBuffer(0), Text(WyGetEmptyString()));
    // Locking the static block must not change its count, since other empty strings point at it;
    // the check for -2 below would catch that.
    EXPECT_EQ(s.LockBuffer(), Text(WyGetEmptyString()));
    s.UnlockBuffer();
    s.ReleaseBuffer();
    s.Empty();
    s.FreeExtra();
    s.TrimLeft();
    s.MakeUpper();
    EXPECT_TRUE(IsNil(s));
    EXPECT_EQ(WyDataNil->nRefs, -2);
    EXPECT_EQ(WyDataNil->nDataLength, 0);
}

TEST(WyString, EmptyReleasesButEmptyingInPlaceKeepsTheBuffer) {
    WyString s("abc");
    s.Empty();
    EXPECT_TRUE(IsNil(s));

    WyString kept("abc");
    const char* buffer = kept;
    kept = "";
    EXPECT_EQ(Text(kept), buffer);
    EXPECT_EQ(kept.GetLength(), 0);
    EXPECT_EQ(kept.GetAllocLength(), 3);
    kept.Empty();  // already empty: unchanged, buffer and all
    EXPECT_EQ(Text(kept), buffer);

    WyString trimmed("   ");
    // Trimming everything away works in place, so the string is empty but keeps its three
    // allocated characters.
    trimmed.TrimRight();
    EXPECT_FALSE(IsNil(trimmed));
    EXPECT_EQ(trimmed.GetAllocLength(), 3);
}

TEST(WyString, LockedBufferStaysWithItsString) {
    WyString s("abc");
    char* buffer = s.LockBuffer();
    EXPECT_EQ(Refs(s), -1);

    WyString copy(s);  // copies instead of sharing
    EXPECT_NE(Text(copy), buffer);
    EXPECT_EQ(Refs(copy), 1);

    // Taking over the temporary's block would leave the caller's locked pointer behind. "xy" fits
    // the three allocated characters, so it is copied in.
    s = WyString("xy");  // copied into the locked buffer
    EXPECT_EQ(Text(s), buffer);
    EXPECT_STREQ(buffer, "xy");
    WyString other;
    other = s;  // from a locked source: a copy as well
    EXPECT_NE(Text(other), buffer);

    // On a locked string Empty sets the length to 0 but keeps both block and lock, unlike on an
    // unlocked one.
    s.Empty();
    EXPECT_EQ(Text(s), buffer);
    EXPECT_EQ(Refs(s), -1);
    EXPECT_EQ(s.GetLength(), 0);

    s = "ab";
    s.UnlockBuffer();
    EXPECT_EQ(Refs(s), 1);
    // Once unlocked, the same block can be shared again.
    WyString shared(s);
    EXPECT_EQ(Text(shared), buffer);
}

TEST(WyString, AllocationsAreExact) {
    WyString s;
    for (int i = 1; i <= 3; ++i) {
        s += "0123456789";
        EXPECT_EQ(s.GetLength(), 10 * i);
        EXPECT_EQ(s.GetAllocLength(), 10 * i);
    }

    // Room left by GetBuffer is used in place.
    s.GetBuffer(40);
    const char* before = s;
    s += 'x';
    s += WyString("yz");
    EXPECT_EQ(Text(s), before);
    EXPECT_STREQ(Text(s) + 30, "xyz");

    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 33);
    EXPECT_EQ((WyString("ab") + 'c').GetAllocLength(), 3);
    EXPECT_EQ(('a' + WyString("bc")).GetAllocLength(), 3);
    EXPECT_EQ(WyString('z', 4).GetAllocLength(), 4);
    EXPECT_STREQ(WyString("xyz", 2), "xy");
}

// Repeated appends reallocate a logarithmic number of times, while every
// copy taken on the way keeps its text and the allocated length stays the
// length asked for.
TEST(WyString, RepeatedAppendsGrowGeometricallyAndCopiesKeepTheirText) {
    WyString s;
    std::string expected;
    std::vector<std::pair<WyString, std::string>> copies;
    int moves = 0;
    const char* before = s;
    for (int i = 0; i < 2000; ++i) {
        const char piece[] = {static_cast<char>('a' + i % 26), static_cast<char>('0' + i % 10), '\0'};
        if (i % 3 == 0) s += piece;
        else if (i % 3 == 1) s += piece[0];
        else s += WyString(piece);
        expected += i % 3 == 1 ? std::string(1, piece[0]) : std::string(piece);
        ASSERT_EQ(s.GetLength(), static_cast<int>(expected.size()));
        ASSERT_EQ(s.GetAllocLength(), s.GetLength());
        // A new address means the append had to move the text. The loop appends 3333 characters in
        // 2000 steps, so moving at each step would far exceed the limit of 40. That limit also
        // covers the moves forced by the 11 copies, as the append after each one must unshare.
        if (Text(s) != before) ++moves;
        before = s;
        if (i % 199 == 0) copies.emplace_back(s, expected);  // shares the block until the next append
    }
    EXPECT_EQ(std::string(Text(s)), expected);
    EXPECT_LT(moves, 40);
    for (const auto& [copy, text] : copies) EXPECT_EQ(std::string(Text(copy)), text);

    // Appending the string to itself, in the room it has.
    WyString twice("abcdef");
    twice += 'g';
    // Source and target are the same string, so its length, 7, has to be taken before the append
    // changes it.
    twice += twice;
    EXPECT_STREQ(twice, "abcdefgabcdefg");
    // Offset 10 is the second 'd', so "defg" is appended. The first byte written replaces the NUL
    // that ends the source, so the end can't be searched for while copying.
    twice += static_cast<const char*>(twice) + 10;
    EXPECT_STREQ(twice, "abcdefgabcdefgdefg");

    // FreeExtra gives the room back.
    const char* grown = s;
    s.FreeExtra();
    // The address changes although the allocated length already equalled the text length:
    // GetAllocLength does not show the spare room kept for appends.
    EXPECT_NE(Text(s), grown);
    EXPECT_EQ(std::string(Text(s)), expected);
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());
}

TEST(WyString, BufferAccess) {
    WyString s("abc");
    char* p = s.GetBuffer(10);
    EXPECT_EQ(s.GetAllocLength(), 10);
    EXPECT_EQ(s.GetLength(), 3);
    std::strcpy(p, "abcdefgh");
    // Without an argument the length is found from the terminating NUL; with one, as below, the
    // text is cut at that length.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 8);
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "ab");
    p = s.GetBufferSetLength(5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(p[5], '\0');
}

TEST(WyString, Extraction) {
    const WyString s("abcdef");
    struct Case {
        WyString result;
        const char* expected;
    };
    // Out-of-range arguments are clamped, not refused: a negative start counts as 0, a count past
    // the end stops there, and a negative count gives an empty string. The Span cases treat their
    // argument as a set, so the order of its characters does not matter.
    const Case cases[] = {
        {s.Mid(2), "cdef"},
        {s.Mid(-3), "abcdef"},
        {s.Mid(2, 3), "cde"},
        {s.Mid(4, 10), "ef"},
        {s.Mid(6, 1), ""},
        {s.Mid(1, -1), ""},
        {s.Left(2), "ab"},
        {s.Left(99), "abcdef"},
        {s.Right(2), "ef"},
        {s.Right(10), "abcdef"},
        {s.Right(-1), ""},
        {s.SpanIncluding("bac"), "abc"},
        {s.SpanExcluding("dc"), "ab"},
        {s.SpanIncluding(nullptr), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.result, c.expected);
    // Even the whole text gets a block of its own.
    EXPECT_NE(Text(s.Mid(0)), Text(s));
    EXPECT_EQ(Refs(s), 1);
}

TEST(WyString, Find) {
    const WyString s("abcabc");
    EXPECT_EQ(s.Find('c'), 2);
    EXPECT_EQ(s.Find('z'), -1);
    // The terminating NUL counts as a match at index 6, the length of the text.
    EXPECT_EQ(s.Find('\0'), 6);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find('a', 1), 3);
    EXPECT_EQ(s.Find('c', 6), -1);
    EXPECT_EQ(s.Find("bc", 2), 4);
    // A search text may start at the length itself, where the empty text matches, but not beyond
    // it. A character search from there gives -1.
    EXPECT_EQ(s.Find("", 6), 6);
    EXPECT_EQ(s.Find("", 7), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('\0'), 6);

    const WyString abc("abc");
    EXPECT_EQ(abc.Find('c', 3), -1);
    EXPECT_EQ(abc.Find("", 3), 3);
}

TEST(WyString, DeleteReturnsTheOldLength) {
    struct Case {
        int index, count;
        const char* result;
    };
    // A negative index counts as 0, so {-2, 1} removes the 'a'. Excess counts stop at the end: {1,
    // 9} leaves "a". The return value stays 3 even when characters go.
    const Case cases[] = {{1, 1, "ac"}, {-2, 1, "bc"}, {0, 0, "abc"}, {1, -1, "abc"}, {3, 1, "abc"}, {1, 9, "a"}};
    for (const Case& c : cases) {
        WyString s("abc");
        EXPECT_EQ(s.Delete(c.index, c.count), 3);
        EXPECT_STREQ(s, c.result);
    }
}

TEST(WyString, Trim) {
    struct Case {
        const char* text;
        std::function<void(WyString&)> trim;
        const char* result;
    };
    // Without an argument the ASCII white space goes, while 0xA0, the no-break space of
    // Windows-1252, stays. Its literal is split because "\xA0a" would read the 'a' as another hex
    // digit.
    const Case cases[] = {
        {"a \t\n", [](WyString& s) { s.TrimRight(); }, "a"},
        {"\r\v\f a ", [](WyString& s) { s.TrimLeft(); }, "a "},
        {"xyxab", [](WyString& s) { s.TrimLeft("xy"); }, "ab"},
        {"abyx", [](WyString& s) { s.TrimRight("xy"); }, "ab"},
        {"xxab", [](WyString& s) { s.TrimLeft('x'); }, "ab"},
        {"abxx", [](WyString& s) { s.TrimRight('x'); }, "ab"},
        {"xab", [](WyString& s) { s.TrimLeft(""); }, "xab"},
        {"xab", [](WyString& s) { s.TrimLeft(static_cast<const char*>(nullptr)); }, "xab"},
        {"\xA0"
         "a",
         [](WyString& s) { s.TrimLeft(); },
         "\xA0"
         "a"},
    };
    for (const Case& c : cases) {
        WyString s(c.text);
        c.trim(s);
        EXPECT_STREQ(s, c.result) << c.text;
    }
}

TEST(WyString, Insert) {
    WyString s("ace");
    EXPECT_EQ(s.Insert(1, 'b'), 4);
    // A negative index inserts at the front and one past the end appends. The steps give "abce",
    // "<abce", "<abce>" and "<abcde>", and the new length is returned.
    EXPECT_EQ(s.Insert(-5, "<"), 5);
    EXPECT_EQ(s.Insert(99, ">"), 6);
    EXPECT_EQ(s.Insert(4, "d"), 7);
    EXPECT_STREQ(s, "<abcde>");
    EXPECT_EQ(s.GetAllocLength(), 7);
    EXPECT_EQ(s.Insert(2, ""), 7);
    EXPECT_EQ(s.Insert(2, static_cast<const char*>(nullptr)), 7);

    // In place when there is room, also with a text from the string itself.
    s.GetBuffer(20);
    const char* buffer = s;
    // The source "de>" lies in the part that moves up by three to make room, so it must be kept or
    // followed while the text shifts.
    EXPECT_EQ(s.Insert(0, Text(s) + 4), 10);
    EXPECT_EQ(Text(s), buffer);
    EXPECT_STREQ(s, "de><abcde>");
}

TEST(WyString, Replace) {
    WyString s("xabyab");
    EXPECT_EQ(s.Replace("ab", ""), 2);
    EXPECT_STREQ(s, "xy");
    EXPECT_EQ(s.GetAllocLength(), 6);  // shrinks in place

    const WyString shared("banana");
    WyString untouched(shared);
    // Replacing a character by itself counts as 0 replacements despite the three matches, and
    // without a replacement the block stays shared.
    EXPECT_EQ(untouched.Replace('a', 'a'), 0);
    EXPECT_EQ(untouched.Replace('q', 'z'), 0);
    EXPECT_EQ(untouched.Replace("q", "z"), 0);
    EXPECT_EQ(untouched.Replace(static_cast<const char*>(nullptr), "z"), 0);
    EXPECT_EQ(untouched.Replace("", "z"), 0);
    EXPECT_EQ(Text(untouched), Text(shared));

    WyString grow("a-b-c");
    EXPECT_EQ(grow.Replace("-", "--"), 2);
    EXPECT_STREQ(grow, "a--b--c");
    EXPECT_EQ(grow.GetAllocLength(), 7);

    // Growing in place, back to front, with a replacement taken from the string.
    WyString room("a-b-c");
    room.GetBuffer(32);
    const char* buffer = room;
    // The length grows from 5 to 5 + 2 * (3 - 1) = 9. The '-' brought in by the replacement is not
    // matched again.
    EXPECT_EQ(room.Replace("-", Text(room) + 2), 2);  // "b-c"
    EXPECT_EQ(Text(room), buffer);
    EXPECT_STREQ(room, "ab-cbb-cc");

    WyString mixed("One one ONE");
    EXPECT_EQ(mixed.ReplaceNoCase("one", "1"), 3);
    EXPECT_STREQ(mixed, "1 1 1");

    WyString chars("a.b.c");
    EXPECT_EQ(chars.Replace('.', '/'), 2);
    EXPECT_EQ(chars.Remove('/'), 2);
    EXPECT_STREQ(chars, "abc");
    EXPECT_EQ(chars.GetLength(), 3);
}

TEST(WyString, CaseAndComparison) {
    WyString s(
        "\xE4"
        "bc_Z");
    s.MakeUpper();
    EXPECT_STREQ(s,
                 "\xE4"
                 "BC_Z");  // ASCII letters only
    s.MakeLower();
    EXPECT_STREQ(s,
                 "\xE4"
                 "bc_z");

    const WyString abc("abc");
    EXPECT_EQ(abc.Compare("abd"), -1);
    EXPECT_EQ(abc.Compare("abc"), 0);
    // As a signed char 0xE4 would be negative and sort before 'a'.
    EXPECT_EQ(abc.Compare("\xE4"), -1);  // unsigned bytes
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    // '_' is 0x5F, between 'A' (0x41) and 'a' (0x61), so folding to upper case would turn this
    // result around.
    EXPECT_EQ(WyString("_").CompareNoCase("A"), -1);  // letters fold to lower case
    EXPECT_EQ(abc.Collate("abd"), -1);
    EXPECT_EQ(abc.CollateNoCase("ABD"), -1);
    // A null pointer is accepted and sorts before "abc".
    EXPECT_EQ(abc.Compare(nullptr), 1);

    EXPECT_TRUE(abc == "abc" && "abc" == abc && abc == WyString("abc"));
    EXPECT_TRUE(abc != "abd" && "abd" != abc);
    EXPECT_TRUE(abc < "abd" && "ab" < abc && abc < WyString("\xE4"));
    EXPECT_TRUE(abc > "ab" && "abd" > abc);
    EXPECT_TRUE(abc <= "abc" && "abc" <= abc && abc >= "abc" && "abd" >= abc);
}

TEST(WyString, FormatMeasuresTheWholeText) {
    const std::string longText(5000, 'x');
    WyString s("old");
    s.Format("%s-%d-%05.1f", longText.c_str(), 42, 2.5);
    EXPECT_EQ(s.GetLength(), 5000 + 9);
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());
    EXPECT_STREQ(Text(s) + 5000, "-42-002.5");

    s = "abc";
    // Both arguments point into the buffer that is being replaced, so the result must be complete
    // before the old text is overwritten or released.
    s.Format("[%s|%s]", static_cast<const char*>(s), static_cast<const char*>(s));  // arguments from itself
    EXPECT_STREQ(s, "[abc|abc]");
    s.Format("a%cb", 0);  // the length ends at the first NUL
    EXPECT_EQ(s.GetLength(), 1);
    // Three characters were measured and allocated, 'a', NUL and 'b', although the length stops at
    // 1.
    EXPECT_EQ(s.GetAllocLength(), 3);
    s.Format("%s", "");
    EXPECT_TRUE(IsNil(s));
}

TEST(WyString, FormatMessage) {
    WyString s;
    // %n gives a line break, %% a percent sign and %. a dot. -3 printed as an unsigned 16-bit
    // number is 65536 - 3 = 65533. %0 ends the message, so " never" is dropped.
    s.FormatMessage("%1 has %2!d! files%n%%%3!08X! %2!hu!%.%0 never", "Disk", -3, 0xBEEFu);
    EXPECT_STREQ(s, "Disk has -3 files\r\n%0000BEEF 65533.");
    // Two digits are read as one number: %10 is the tenth argument, not %1 followed by a 0.
    s.FormatMessage("%10%1", "a", "b", "c", "d", "e", "f", "g", "h", "i", WyString("j"));
    EXPECT_STREQ(s, "ja");
    s.FormatMessage("%1!5s!|%1!-3s!|%2!c!", "ab", 'z');
    EXPECT_STREQ(s, "   ab|ab |z");
    // The value is 2^32 + 1; !d! prints its low 32 bits, which are 1.
    s.FormatMessage("%1!I64d! %1!d!", 0x100000001LL);
    EXPECT_STREQ(s, "4294967297 1");

    const auto throws = [](const std::function<void(WyString&)>& format) {
        WyString t("kept");
        EXPECT_THROW(format(t), std::invalid_argument);
    };
    // Covered here are a missing argument, a type that does not suit its insert (a bare %1 wants
    // text), an unclosed format, a null text and a lone % at the end.
    throws([](WyString& t) { t.FormatMessage("%2", "a"); });
    throws([](WyString& t) { t.FormatMessage("%1"); });
    throws([](WyString& t) { t.FormatMessage("%1", 5); });
    throws([](WyString& t) { t.FormatMessage("%1!d!", "a"); });
    throws([](WyString& t) { t.FormatMessage("%1!f!", 1); });
    throws([](WyString& t) { t.FormatMessage("%1!d", 1); });
    throws([](WyString& t) { t.FormatMessage("%1", static_cast<const char*>(nullptr)); });
    throws([](WyString& t) { t.FormatMessage("50%"); });
}

TEST(WyString, WideTextLivesBehindTheNarrowText) {
    WyString s(
        "\xC4"
        "b\x80");
    const auto* wide = static_cast<const unsigned short*>(s);
    EXPECT_EQ(reinterpret_cast<const char*>(wide), Text(s) + 4);  // (3 + 2) & ~1
    // The narrow text with its NUL takes 4 bytes, the four 16-bit units behind it 8 more.
    EXPECT_EQ(s.GetAllocLength(), 12);
    EXPECT_STREQ(s,
                 "\xC4"
                 "b\x80");
    EXPECT_EQ(s.GetLength(), 3);
    // Windows-1252 0x80 is the euro sign, U+20AC, so widening the bytes one to one would not do.
    const std::vector<unsigned short> expected = {0xC4, 'b', 0x20AC, 0};
    EXPECT_EQ(std::vector<unsigned short>(wide, wide + 4), expected);

    WyString empty;
    const auto* none = static_cast<const unsigned short*>(empty);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(WyString, FromAndToCString) {
    WyString s(CString("from mfc"));
    EXPECT_STREQ(s, "from mfc");
    s = CString("again");
    EXPECT_STREQ(s, "again");
    const CString back(s);
    EXPECT_STREQ(back, "again");
}

TEST(WyString, OemConversion) {
    // The OEM side is code page 850: 0xFC becomes 0x81 and 0xD7 becomes 0x9E. The euro sign has no
    // place there and becomes '?'.
    WyString s("M\xFCller \x80 \xD7");
    s.CharToOem();
    EXPECT_STREQ(s, "M\x81ller ? \x9E");
    // On the way back the line-drawing bytes 0xC4 and 0xB3 turn into the similar '-' and '|',
    // while the solid block 0xDB becomes '?'.
    s = "\x81\xE1\xC4\xB3\xDB";
    s.OemToChar();
    EXPECT_STREQ(s, "\xFC\xDF-|?");
}

TEST(WyString, ConcurrentCopiesKeepTheCountExact) {
    const WyString shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared, t] {
            std::vector<WyString> copies;
            for (int i = 0; i < 2000; ++i) {
                copies.push_back(shared);
                WyString assigned;
                assigned = copies.back();
                // True 20 times in each thread, so writes that unshare run alongside the copying
                // and releasing.
                if (i % 100 == t) copies.back().SetAt(0, 'S');  // unshares one copy
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Each thread destroys its copies before join returns, so a single lost increment or decrement
    // would leave a count other than 1.
    EXPECT_EQ(Refs(shared), 1);
    EXPECT_STREQ(shared, "shared between threads");
}

}  // namespace
