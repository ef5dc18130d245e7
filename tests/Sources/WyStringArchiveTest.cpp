// WyString meeting CString and MFC archives.
#include <gtest/gtest.h>

#include "Platform/mfc/Exceptions.h"
#include "Sources/WyStringMfc.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LargestAllocation.h"

namespace {

using testsupport::Bytes;

// The target starts as "old", so a load that failed to replace it, with an empty text for
// instance, would show in the result.
WyString ReadBack(const std::string& bytes) {
    testsupport::Loading loading(bytes);
    WyString text = "old";
    loading.ar() >> text;
    return text;
}

// -1 means the load threw no CArchiveException; an exception of another type leaves the function
// and fails the calling test.
int EndOfFileCause(const std::string& bytes) {
    try {
        ReadBack(bytes);
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    return -1;
}

TEST(WyStringArchive, LengthPrefixFormsByLength) {
    struct Case {
        int length;
        std::string prefix;
    };
    // The lengths sit on both sides of each change of form: 254 still fits one byte, 255 needs
    // 0xFF and a 16-bit length, low byte first. 65534 would come out as 0xFF 0xFE 0xFF, the mark
    // of 16-bit text, so it takes the 32-bit form.
    for (const Case& c :
         {Case{0, Bytes({0x00})}, Case{254, Bytes({0xFE})}, Case{255, Bytes({0xFF, 0xFF, 0x00})},
          Case{65533, Bytes({0xFF, 0xFD, 0xFF})}, Case{65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})}}) {
        const WyString text('q', c.length);
        const std::string stored = testsupport::Stored([&](CArchive& ar) { ar << text; });
        EXPECT_EQ(stored, c.prefix + std::string(static_cast<size_t>(c.length), 'q')) << c.length;
        EXPECT_EQ(ReadBack(stored), text) << c.length;
    }
}

TEST(WyStringArchive, ReadsLongerPrefixesAndSixteenBitCharacters) {
    EXPECT_EQ(ReadBack(Bytes({0xFF, 0x05, 0x00}) + "abcde"), "abcde");
    // The count after the mark is in characters, not bytes: 2 here covers four bytes.
    EXPECT_EQ(ReadBack(Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0})), "hi");
    // A Unicode build's text becomes Windows-1252 (U+00E9 is 0xE9).
    EXPECT_EQ(ReadBack(Bytes({0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, '!', 0})), "\xE9!");
    EXPECT_EQ(ReadBack(Bytes({0x00})), "");
    // The bytes end with the mark, so getting 0xFFFFFFFF back shows that no count is read after
    // it.
    testsupport::Loading loading(Bytes({0xFF, 0xFE, 0xFF}));
    EXPECT_EQ(ReadArchiveStringLength(loading.ar()), 0xFFFFFFFFu);
}

TEST(WyStringArchive, CutShortOrHugeLengthsThrowEndOfFileWithoutAllocatingThem) {
    EXPECT_EQ(EndOfFileCause(Bytes({0x05}) + "abc"), CArchiveException::endOfFile);
    EXPECT_EQ(EndOfFileCause(Bytes({0xFF, 0x05})), CArchiveException::endOfFile);
    EXPECT_EQ(EndOfFileCause(Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80})), CArchiveException::endOfFile);
    // 0x40000000 characters of two bytes make 2^31 bytes, one more than a signed 32-bit size can
    // hold.
    EXPECT_EQ(EndOfFileCause(Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40})),
              CArchiveException::endOfFile);
    // A forged length of 2^31 - 1 with 3 bytes behind it.
    const std::size_t largest = testsupport::LargestAllocation::During([] {
        EXPECT_EQ(EndOfFileCause(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'})),
                  CArchiveException::endOfFile);
    });
    EXPECT_LT(largest, 1u << 20);
}

TEST(WyStringArchive, ConcatenationWithCString) {
    EXPECT_EQ(WyString("ab") + CString("cd"), "abcd");
    EXPECT_EQ(CString("ab") + WyString("cd"), "abcd");
    // The CString counts with its stored length, NULs included.
    const WyString withNul = WyString("a") + CString("x\0y", 3);
    EXPECT_EQ(withNul.GetLength(), 4);
    WyString text = "ab";
    const char* block = text;
    text += CString();
    // Appending an empty CString must leave the text in its block.
    EXPECT_EQ(static_cast<const char*>(text), block);
    text += CString("cd");
    EXPECT_EQ(text, "abcd");
}

}  // namespace
