/*
 * Checks a stream adapter laid over a CFile object, first on a memory file and then on one that
 * fails every call. The first test follows the position through writes, reads and seeks and finds
 * the exact limits of a seek. The second pins down which code and text a stream user gets in place
 * of a file exception. ThrownBy runs one operation and reports what it threw, with code 0 for
 * nothing, so accepted and refused calls fit the same table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Sources/WyCFile.h"
#include "tests/support/Streams.h"

namespace {

using testsupport::Thrown;
using testsupport::ThrownBy;

TEST(WyCFileTest, ReadsWritesAndSeeksWithinTheFile) {
    CMemFile file;
    WyCFile stream(&file);
    EXPECT_EQ(stream.stWrite("abcdef", 6), 0u);  // a write answers 0, not the count
    EXPECT_EQ(stream.stLength(), 6u);
    EXPECT_EQ(stream.stPosition(), 6u);

    EXPECT_EQ(stream.stSeek(1, IWySeek::kBegin), 1u);
    char buffer[8] = {};
    // From position 1 of 6 only 5 bytes are left, so a request for 8 is cut short. The zeroed
    // buffer supplies the terminator that the string comparison needs.
    EXPECT_EQ(stream.stRead(buffer, 8), 5u);
    EXPECT_STREQ(buffer, "bcdef");
    EXPECT_EQ(stream.stRead(buffer, 8), 0u);

    // Exactly to the end is allowed from every origin; one byte beyond, or
    // before the start, is out of bounds.
    struct Case {
        LONG offset;
        int origin;
        int code;
    } cases[] = {
        {6, IWySeek::kBegin, 0},   {0, IWySeek::kEnd, 0},     {-6, IWySeek::kEnd, 0},
        {7, IWySeek::kBegin, 4},   {1, IWySeek::kEnd, 4},     {-7, IWySeek::kEnd, 4},
        {3, IWySeek::kCurrent, 0}, {4, IWySeek::kCurrent, 4}, {-4, IWySeek::kCurrent, 4},
        {-1, IWySeek::kBegin, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        // Starting at 3 fixes the outcome of the kCurrent rows: 3 + 3 = 6 is just the end, while 3
        // + 4 = 7 and 3 - 4 = -1 are refused.
        stream.stSeek(3, IWySeek::kBegin);
        const Thrown thrown = ThrownBy([&] { stream.stSeek(c.offset, c.origin); });
        EXPECT_EQ(thrown.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(thrown.text, "WyCFile::stSeek - out of Bounds");
            EXPECT_EQ(stream.stPosition(), 3u);  // a refused seek does not move
        }
    }
}

// A file whose every operation fails with a file exception.
class FailingFile : public CFile {
public:
    UINT Read(void*, UINT) override { Fail(); }
    void Write(const void*, UINT) override { Fail(); }
    LONG Seek(LONG, UINT) override { Fail(); }
    DWORD GetLength() const override { Fail(); }
    DWORD GetPosition() const override { Fail(); }
    void LockRange(DWORD, DWORD) override { Fail(); }
    void UnlockRange(DWORD, DWORD) override { Fail(); }

private:
    // Being noreturn lets the overrides with a result call it without a return statement.
    [[noreturn]] static void Fail() { AfxThrowFileException(CFileException::hardIO, 5); }
};

TEST(WyCFileTest, FileExceptionsBecomeStreamExceptions) {
    FailingFile file;
    WyCFile stream(&file);
    char buffer[4];
    struct Case {
        std::function<void()> operation;
        int code;
        const char* text;
    } cases[] = {
        {[&] { stream.stRead(buffer, 4); }, 1, "WyCFile::stRead - CFileException caught"},
        {[&] { stream.stWrite(buffer, 4); }, 2, "WyCFile::stWrite - CFileException caught"},
        {[&] { stream.stSeek(0, IWySeek::kBegin); }, 4, "WyCFile::stSeek - CFileException caught"},
        {[&] { stream.stLock(0, 4, 0); }, 4, "WyCFile::stLock - CFileException caught"},
        {[&] { stream.stUnlock(0, 4); }, 4, "WyCFile::stUnlock - CFileException caught"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Thrown thrown = ThrownBy(c.operation);
        EXPECT_EQ(thrown.code, c.code);
        EXPECT_EQ(thrown.text, c.text);
    }
    // Length and position never throw.
    EXPECT_EQ(stream.stLength(), 0u);
    // A failure looks the same as an empty file here, since both calls answer 0.
    EXPECT_EQ(stream.stPosition(), 0u);
}

}  // namespace
