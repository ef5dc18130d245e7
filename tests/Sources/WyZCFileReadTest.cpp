#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZCFileRead.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Streams.h"

namespace {

using ByteVector = std::vector<BYTE>;
using testsupport::Compress;

// Bytes 0, 1, 2, ... 250, 0, 1, ...: every position tells where it is.
ByteVector Counting(size_t size) {
    ByteVector out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<BYTE>(i % 251);
    return out;
}

// A source stream over a memory file holding `prefix` and then `compressed`,
// positioned at the compressed data.
class Source {
public:
    Source(const ByteVector& compressed, const std::string& prefix = "") : stream_(&file_) {
        file_.Write(prefix.data(), static_cast<UINT>(prefix.size()));
        file_.Write(compressed.data(), static_cast<UINT>(compressed.size()));
        file_.Seek(static_cast<LONG>(prefix.size()), CFile::begin);
    }
    IWyReadSeek& stream() { return stream_; }

private:
    CMemFile file_;
    WyCFile stream_;
};

struct FileError {
    bool thrown = false;
    int cause = 0;
    LONG osError = 0;
    std::string fileName;
};

FileError FileErrorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const CFileException& e) {
        return {true, e.m_cause, e.m_lOsError, static_cast<const char*>(e.m_strFileName)};
    }
    return {};
}

constexpr size_t kSize = 5000;

TEST(WyZCFileReadTest, ReadsSeeksAndMeasuresTheInflatedData) {
    const ByteVector data = Counting(kSize);
    // The compressed data starts behind a header of the source: restarting
    // goes back there, not to the source's start.
    Source source(Compress(data), "HEADER");
    WyZCFileRead file(source.stream());

    ByteVector got(3000);
    ASSERT_EQ(file.Read(got.data(), 3000), 3000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    EXPECT_EQ(file.GetPosition(), 3000u);

    // Measuring in the middle keeps the position: the next read goes on.
    EXPECT_EQ(file.GetLength(), kSize);
    EXPECT_EQ(file.GetPosition(), 3000u);
    BYTE byte = 0;
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[3000]);

    // One byte back re-reads the same byte.
    EXPECT_EQ(file.Seek(-1, CFile::current), 3000);
    BYTE again = 0;
    ASSERT_EQ(file.Read(&again, 1), 1u);
    EXPECT_EQ(again, byte);

    struct Case {
        LONG offset;
        UINT from;
        LONG expected;
    } cases[] = {
        {10, CFile::begin, 10},      {-10, CFile::end, 4990}, {-1000, CFile::current, 3991},
        {100, CFile::current, 4092}, {50, CFile::end, 5000},  // beyond the end stops there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.from);
        ASSERT_EQ(file.Seek(c.offset, c.from), c.expected);
        EXPECT_EQ(file.GetPosition(), static_cast<DWORD>(c.expected));
        if (c.expected < static_cast<LONG>(kSize)) {
            ASSERT_EQ(file.Read(&byte, 1), 1u);
            EXPECT_EQ(byte, data[c.expected]);
        }
    }
    EXPECT_EQ(file.Read(got.data(), 10), 0u);  // at the end
}

TEST(WyZCFileReadTest, RefusesWritesAndBadSeeks) {
    Source source(Compress(Counting(100)));
    WyZCFileRead file(source.stream());
    file.Seek(5, CFile::begin);
    struct Case {
        const char* what;
        std::function<void()> operation;
        int cause;
    } cases[] = {
        {"write", [&] { file.Write("x", 1); }, -1},
        {"unknown origin", [&] { file.Seek(0, 3); }, -1},
        {"before the start", [&] { file.Seek(-6, CFile::current); }, CFileException::badSeek},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileError error = FileErrorOf(c.operation);
        EXPECT_TRUE(error.thrown);
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.osError, -1);
        EXPECT_EQ(error.fileName, "");
    }
    EXPECT_EQ(file.GetPosition(), 5u);
}

// Truncated or damaged compressed data: the bytes before the fault can be
// read, then a read that falls short throws, and so does measuring.
TEST(WyZCFileReadTest, DamagedStreamEndsTheReadWithAnError) {
    const ByteVector data = Counting(kSize);
    const ByteVector compressed = Compress(data);
    ByteVector corrupted = compressed;
    for (size_t i = corrupted.size() / 2; i < corrupted.size() / 2 + 8; ++i) corrupted[i] ^= 0x5A;
    const struct Case {
        const char* what;
        ByteVector bytes;
    } cases[] = {
        {"truncated", ByteVector(compressed.begin(), compressed.begin() + compressed.size() / 2)},
        {"corrupted", corrupted},
        {"check value cut short", ByteVector(compressed.begin(), compressed.end() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Source source(c.bytes);
        WyZCFileRead file(source.stream());
        BYTE first[10];
        ASSERT_EQ(file.Read(first, 10), 10u);
        EXPECT_EQ(first[9], data[9]);

        for (auto operation : {std::function<void()>([&] { file.GetLength(); }), std::function<void()>([&] {
                                   ByteVector rest(kSize);
                                   file.Read(rest.data(), kSize);
                               })}) {
            const FileError error = FileErrorOf(operation);
            EXPECT_TRUE(error.thrown);
            EXPECT_EQ(error.cause, CFileException::endOfFile);
            EXPECT_EQ(error.osError, -1);
            EXPECT_EQ(error.fileName, "Zlib-Fehler");
        }
        // A later read keeps reporting the fault instead of a quiet end.
        EXPECT_TRUE(FileErrorOf([&] { file.Read(first, 1); }).thrown);
    }
}

// A stream exception of the source becomes a file exception with its code
// and text; an archive over the view sees its data.
TEST(WyZCFileReadTest, SourceErrorsBecomeFileErrorsAndArchivesLoad) {
    class BrokenSource : public IWyReadSeek {
    public:
        DWORD stRead(void*, DWORD) override { throw WyStreamException(1, "read failed"); }
        DWORD stLength() override { return 0; }
        DWORD stPosition() override { return 0; }
        DWORD stSeek(LONG, int) override { return 0; }
        int stLock(DWORD, DWORD, DWORD) override { return 0; }
        void stUnlock(DWORD, DWORD) override {}
    } broken;
    WyZCFileRead brokenFile(broken);
    BYTE byte;
    const FileError error = FileErrorOf([&] { brokenFile.Read(&byte, 1); });
    EXPECT_TRUE(error.thrown);
    EXPECT_EQ(error.cause, 1);
    EXPECT_EQ(error.osError, -1);
    EXPECT_EQ(error.fileName, "read failed");

    const std::string stored = testsupport::Stored(
        [](CArchive& ar) { ar << static_cast<DWORD>(0xCAFEBABE) << static_cast<WORD>(7); });
    const ByteVector plain(stored.begin(), stored.end());
    Source source(Compress(plain));
    WyZCFileRead file(source.stream());
    CArchive ar(&file, CArchive::load);
    DWORD word = 0;
    WORD small = 0;
    ar >> word >> small;
    EXPECT_EQ(word, 0xCAFEBABEu);
    EXPECT_EQ(small, 7);
}

}  // namespace
