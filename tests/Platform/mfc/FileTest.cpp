/*
 * Exercises CFile on real files in a temporary folder and CMemFile on plain memory, checking
 * return values as well as the bytes left behind. The fixture gives each CFile test a fresh folder
 * with one ten-byte file. Names reach CFile through m_sys in the system's backslash form, while
 * results are read back through the native m_dir, so the name mapping is checked against what is
 * really on disk.
 */
#include "Platform/mfc/File.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/fs/NativePath.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_dir + "/Sub");
        WriteFile(m_dir + "/Sub/Data.BIN", "0123456789");
    }

    // Must stay the first member: the two strings below call its path() while they are
    // initialized, which happens in declaration order.
    testsupport::TempFolder m_folder;
    const std::string m_dir = m_folder.path();                        // native
    const std::string m_sys = platform::SystemPath(m_folder.path());  // as the system writes it
};

TEST_F(CFileTest, ReadsWritesAndSeeksThroughBackslashNamesInAnyCase) {
    // On disk the name is Sub/Data.BIN, so the open depends on a lookup that ignores case; the
    // name getters still return the caller's spelling.
    const std::string name = m_sys + "\\sub\\DATA.bin";
    CFile file(name.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite);
    EXPECT_EQ(std::string(file.GetFileName()), "DATA.bin");
    EXPECT_EQ(std::string(file.GetFilePath()), name);
    EXPECT_EQ(file.GetLength(), 10u);

    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 4), 4u);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(file.Seek(-2, CFile::end), 8);
    EXPECT_EQ(file.Read(buf, 8), 2u);  // short only at the end
    EXPECT_EQ(file.Read(buf, 8), 0u);
    file.Seek(2, CFile::begin);
    // Replaces bytes 2 and 3, giving 01ab456789. Appending XY makes 12 bytes, and SetLength(11)
    // then cuts off the Y.
    file.Write("ab", 2);
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.SeekToEnd(), 10u);
    file.Write("XY", 2);
    file.SetLength(11);
    // The file is still open when ReadFile looks at it by name, so the writes have to be pushed
    // out first.
    file.Flush();
    EXPECT_EQ(ReadFile(m_dir + "/Sub/Data.BIN"), "01ab456789X");

    try {
        file.Seek(-1, CFile::begin);
        ADD_FAILURE();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST_F(CFileTest, CreateTruncatesUnlessToldAndFindsFoldersInAnyCase) {
    {
        CFile created((m_sys + "\\SUB\\New.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        created.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(m_dir + "/Sub/New.txt"), "new");
    {
        // A length of 3 shows both that the old contents survive and that the differently spelled
        // name found New.txt instead of creating a second, empty file.
        CFile kept((m_sys + "\\sub\\new.TXT").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(kept.GetLength(), 3u);
    }
    { CFile truncated((m_sys + "\\sub\\new.TXT").c_str(), CFile::modeCreate | CFile::modeWrite); }
    EXPECT_EQ(ReadFile(m_dir + "/Sub/New.txt"), "");
}

TEST_F(CFileTest, OpenFailuresCarryCauseErrnoAndName) {
    struct Case {
        std::string name;
        UINT flags;
        int cause;
    };
    // modeCreate makes a file but not its missing parent folder, hence fileNotFound for the second
    // case; a file used as a folder gives badPath.
    const Case cases[] = {
        {m_sys + "\\missing.txt", CFile::modeRead, CFileException::fileNotFound},
        {m_sys + "\\none\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {m_sys + "\\Sub\\Data.BIN\\x", CFile::modeRead, CFileException::badPath},
        {m_sys + "\\Sub", CFile::modeRead, CFileException::accessDenied},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.name.c_str(), c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_GT(error.m_lOsError, 0);
        EXPECT_EQ(std::string(error.m_strFileName), c.name);
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    // The constructor has no result to return, so it throws where Open returns FALSE and fills in
    // the error.
    EXPECT_THROW(CFile((m_sys + "\\missing.txt").c_str(), CFile::modeRead), CFileException);
}

TEST_F(CFileTest, RangeLocksExcludeOtherOpenFiles) {
    const std::string name = m_sys + "\\Sub\\Data.BIN";
    CFile a(name.c_str(), CFile::modeReadWrite);
    CFile b(name.c_str(), CFile::modeReadWrite);
    // Arguments are offset and count, so this holds bytes 0 to 4. The request for 4 and 5 collides
    // on byte 4, while 5 to 9 only touches the range and succeeds. Both files are in one process,
    // so locks must belong to the open file, not the process.
    a.LockRange(0, 5);
    try {
        b.LockRange(4, 2);
        ADD_FAILURE();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::lockViolation);
    }
    b.LockRange(5, 5);
    a.UnlockRange(0, 5);
    b.LockRange(0, 5);
    EXPECT_THROW(a.LockRange(0, 1), CFileException);
}

TEST_F(CFileTest, WrappedDescriptorIsLeftOpen) {
    const int fd = ::open((m_dir + "/Sub/Data.BIN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        // Wrapping takes no ownership: the destructor at the end of this block must leave fd
        // valid, which fcntl confirms by not returning -1.
        CFile wrapped(fd);
        char c;
        EXPECT_EQ(wrapped.Read(&c, 1), 1u);
    }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

TEST(CMemFile, GrowsSeeksAndHandsOverItsBuffer) {
    CMemFile file(16);
    file.Write("abc", 3);
    // The end is at 3, so the position becomes 5 and the d makes the length 6.
    file.Seek(2, CFile::end);  // beyond the end: the gap reads as zeros once written
    file.Write("d", 1);
    EXPECT_EQ(file.GetLength(), 6u);
    file.SeekToBegin();
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), std::string("abc\0\0d", 6));
    // Shrinking pulls the position back from 6 to 2, so moving by -3 would land at -1 and throws.
    file.SetLength(2);
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_THROW(file.Seek(-3, CFile::current), CFileException);
    EXPECT_THROW(file.LockRange(0, 1), CNotSupportedException);

    // Detach hands the buffer to the caller, who releases it with free, and leaves the file empty.
    BYTE* p = file.Detach();
    EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
    EXPECT_EQ(file.GetLength(), 0u);
    std::free(p);
}

TEST(CMemFile, AttachedBufferIsTheContentsAndDoesNotGrow) {
    BYTE data[4] = {'w', 'x', 'y', 'z'};
    CMemFile file(data, sizeof data);
    char buf[4];
    EXPECT_EQ(file.Read(buf, 4), 4u);
    file.Seek(1, CFile::begin);
    file.Write("X", 1);
    EXPECT_EQ(data[1], 'X');
    file.SeekToEnd();
    // The attached four bytes are full and can't be extended, so a write at the end throws instead
    // of reallocating the caller's array.
    EXPECT_THROW(file.Write("!", 1), CMemoryException);
    EXPECT_EQ(file.Detach(), data);  // still the caller's
}

}  // namespace
