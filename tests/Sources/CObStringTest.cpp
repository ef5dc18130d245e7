/*
 * Checks the string class that can be archived and the function that groups digits in thousands.
 * The archive tests compare exact bytes or feed handwritten ones to a loading archive, and
 * ReadOwned takes the objects out one after another. The class's version word is static state
 * shared by all its strings, so what the first object reads or writes decides what the next one
 * expects. The grouping tests swap the language through a scoped double and also run with no
 * services at all.
 */
#include "Sources/CObString.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "Sources/StringFunctions.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/Sources/doubles/RuntimeDoubles.h"

namespace {

using doubles::Bytes;
using doubles::ClassRecord;
using doubles::Loading;
using doubles::ReadOwned;
using doubles::Stored;

TEST(CObString, TwoStringsCarryOneVersionWordAndReadBack) {
    CObString a("ab"), b("ab");
    const std::string bytes = Stored([&](CArchive& ar) { ar << &a << &b; });
    // The first object has the class record, the version word 02 00, the length 02 and its text.
    // The second has the class back-reference 01 80 and then its length at once, because the
    // version went out with the first.
    EXPECT_EQ(bytes, ClassRecord("CObString") + Bytes({0x02, 0x00, 0x02}) + "ab" + Bytes({0x01, 0x80, 0x02}) + "ab");

    Loading in(bytes);
    auto first = ReadOwned<CObString>(in.ar());
    auto second = ReadOwned<CObString>(in.ar());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(*first, "ab");
    EXPECT_EQ(*second, "ab");
    EXPECT_EQ(CObString::sm_versionCObString, 2);
}

TEST(CObString, OldVersionArchiveCarriesAWordBeforeEveryObject) {
    // Written at version 1: each CObString has its own word.
    const std::string bytes = ClassRecord("CObString") + Bytes({0x01, 0x00, 0x02}) + "ab" +
                              Bytes({0x01, 0x80, 0x01, 0x00, 0x03}) + "cde";
    // If the reader expected a single version word here, it would take the second object's 01 as a
    // length and produce a one-byte string instead of "cde".
    Loading in(bytes);
    auto first = ReadOwned<CObString>(in.ar());
    auto second = ReadOwned<CObString>(in.ar());
    EXPECT_EQ(*first, "ab");
    EXPECT_EQ(*second, "cde");
}

TEST(CObString, VersionOutsideTheAcceptedRangeIsNotSupported) {
    // 0 and 3 lie just outside the accepted versions 1 and 2, and 0xFFFF is the largest a word can
    // hold.
    for (int version : {0, 3, 0xFFFF}) {
        SCOPED_TRACE(version);
        Loading in(ClassRecord("CObString") + Bytes({version & 0xFF, version >> 8, 0x02}) + "ab");
        EXPECT_THROW(ReadOwned<CObString>(in.ar()), CNotSupportedException);
    }
}

TEST(CObString, OperationsAnswerCObStrings) {
    const CObString s("abcdef");
    // The results are CObStrings, so they can be archived and killed as such.
    const CObString mid = s.Mid(1, 2);
    EXPECT_EQ(mid, "bc");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Left(2), "ab");
    // A count beyond the length is cut to the whole string.
    EXPECT_EQ(s.Right(10), "abcdef");
    // The argument is a set of characters, not a sequence: 'a' and 'b' both belong to "ba", and
    // 'c' ends the span.
    EXPECT_EQ(s.SpanIncluding("ba"), "ab");
    EXPECT_EQ(s.SpanExcluding("d"), "abc");

    EXPECT_EQ(s + CObString("g"), "abcdefg");
    EXPECT_EQ(s + "x", "abcdefx");
    EXPECT_EQ("x" + s, "xabcdef");
    EXPECT_EQ(s + 'z', "abcdefz");

    CObString t;
    t = 'q';
    EXPECT_EQ(t, "q");
    t += "rs";
    t += 't';
    t += CString("u");
    EXPECT_EQ(t, "qrstu");
    // These are 16-bit units ended by a zero; 0xE9 must arrive as the single byte E9.
    const unsigned short wide[] = {'w', 0xE9, 0};
    t = wide;
    EXPECT_EQ(t, "w\xE9");
    t = CString("from CString");
    EXPECT_EQ(t, "from CString");
    EXPECT_EQ(CObString('-', 3), "---");
    EXPECT_EQ(CObString("abc", 2), "ab");
}

TEST(CObString, KillAndDump) {
    CObString* p = new CObString("name");
    std::string dumped;
    CDumpContext dc(dumped);
    p->Dump(dc);
    EXPECT_NE(dumped.find("= \"name\""), std::string::npos);
    p->Kill();
    // The static form accepts null, so callers need no check of their own.
    DObject::Kill(nullptr);
}

TEST(ThousandsToCString, GroupsDigitsByThreeWithTheLanguagesSeparator) {
    struct Case {
        int n;
        int language;
        const char* text;
    };
    // The edges are a minus sign before exactly three digits, which must not gain a separator, and
    // INT_MIN, whose positive value does not fit an int. Language 2 separates with points, 0 and 1
    // with commas.
    const Case cases[] = {
        {0, 0, "0"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {-999, 0, "-999"},
        {-123456, 0, "-123,456"},
        {1234567890, 0, "1,234,567,890"},
        {INT_MIN, 0, "-2,147,483,648"},
        {1234567, 2, "1.234.567"},
        {-1000, 2, "-1.000"},
        {1234567, 1, "1,234,567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The language has to stay in force until the comparison below is done, and it is put back
        // before the next case.
        doubles::ScopedLanguage language(c.language);
        EXPECT_EQ(ThousandsToCString(c.n), c.text);
    }
}

TEST(ThousandsToCString, WithoutTheRuntimesServicesSeparatesWithCommas) {
    EXPECT_EQ(ThousandsToCString(-1234567), "-1,234,567");
}

}  // namespace
