/*
 * Runs a file stream against real files, a full device, a pipe and bare descriptors. Refused
 * operations are told apart by the exception code: 1 for reading, 2 for a write that stored
 * nothing, 3 for one that stored a part, 4 for seeking or asking the position, 6 for unlocking and
 * 7 for opening. Locking is different, as a conflict is answered with -1 instead of an exception.
 * The tests prepare and inspect files through native paths but mostly open them under the system
 * name, so the translation of names is exercised as well.
 */
#include "Sources/WyFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Streams.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using testsupport::CodeOf;

// Each test gets its own temporary folder. Put, Get and Native bypass the class under test, so its
// results are checked independently.
class WyFileTest : public ::testing::Test {
protected:
    std::string Native(const std::string& name) const { return folder_ / name; }
    void Put(const std::string& name, const std::string& content) const {
        testsupport::WriteFile(Native(name), content);
    }
    std::string Get(const std::string& name) const { return testsupport::ReadFile(Native(name)); }

    testsupport::TempFolder folder_;
};

// Each row opens f.bin with one flag combination, tries to read one byte and then to write "X",
// and compares what is left on disk. The read comes first and moves the position: with "abc" a
// successful read puts the X at 1, giving "aXc", while a refused read leaves it at 0, giving
// "Xbc".
TEST_F(WyFileTest, OpenFlagTable) {
    struct Case {
        const char* label;
        bool exists;  // "abc" before the open
        UINT flags;
        bool opens;
        int read;  // reading one byte: -1 throws, 0 gets nothing, 1 gets it
        bool writable;
        const char* after;  // content after reading one byte and writing "X"
    };
    const Case cases[] = {
        {"read", true, WyFile::modeRead, true, 1, false, "abc"},
        {"read deny write", true, WyFile::modeRead | WyFile::shareDenyWrite, true, 1, false, "abc"},
        {"write", true, WyFile::modeWrite | WyFile::shareExclusive, true, -1, true, "Xbc"},
        {"read write", true, WyFile::modeReadWrite | WyFile::shareDenyNone, true, 1, true, "aXc"},
        {"create replaces", true, WyFile::modeCreate | WyFile::modeWrite, true, -1, true, "X"},
        {"create read", false, WyFile::modeCreate, true, 0, false, ""},
        {"no truncate keeps", true, WyFile::modeCreate | WyFile::modeNoTruncate | WyFile::modeReadWrite, true,
         1, true, "aXc"},
        {"no truncate creates", false, WyFile::modeCreate | WyFile::modeNoTruncate | WyFile::modeReadWrite, true,
         0, true, "X"},
        {"missing", false, WyFile::modeRead, false, 0, false, nullptr},
        {"no truncate alone", false, WyFile::modeNoTruncate | WyFile::modeReadWrite, false, 0, false, nullptr},
        {"access 3", true, 0x0003, false, 0, false, nullptr},
        {"sharing 0x50", true, WyFile::modeRead | 0x0050, false, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous row left, so that "exists" alone decides whether the file is
        // there.
        fs::remove(Native("f.bin"));
        if (c.exists) Put("f.bin", "abc");
        // Windows separators, and an existing file named in another case.
        const std::string name = folder_.SystemName(c.exists ? "F.BIN" : "f.bin");
        if (!c.opens) {
            try {
                WyFile file(name.c_str(), c.flags);
                ADD_FAILURE() << "opened";
            } catch (const WyStreamException& e) {
                EXPECT_EQ(e.GetCode(), 7);
                // The exception carries the name exactly as the caller passed it, not the
                // translated path.
                EXPECT_STREQ(e.GetText(), name.c_str());
            }
            continue;
        }
        {
            WyFile file(name.c_str(), c.flags);
            char byte = 0;
            if (c.read < 0)
                EXPECT_EQ(CodeOf([&] { file.stRead(&byte, 1); }), 1);
            else
                EXPECT_EQ(file.stRead(&byte, 1), static_cast<DWORD>(c.read));
            if (c.writable)
                EXPECT_EQ(file.stWrite("X", 1), 1u);
            else
                EXPECT_EQ(CodeOf([&] { file.stWrite("X", 1); }), 2);
            // Closed before the content is read back through the native path.
            file.Close();
        }
        EXPECT_EQ(Get("f.bin"), c.after);
    }
}

TEST_F(WyFileTest, OpeningADirectoryFails) {
    fs::create_directory(Native("d"));
    EXPECT_EQ(CodeOf([&] { WyFile(folder_.SystemName("d").c_str(), WyFile::modeRead); }), 7);
}

TEST_F(WyFileTest, ReadsSeeksAndMeasures) {
    Put("f.bin", "hello world");
    WyFile file(folder_.SystemName("f.bin").c_str(), WyFile::modeRead);
    char buf[32] = {};
    // A request for no bytes succeeds with 0 and does not count as an error.
    EXPECT_EQ(file.stRead(buf, 0), 0u);
    EXPECT_EQ(file.stSeek(6, IWySeek::kBegin), 6u);
    EXPECT_EQ(file.stLength(), 11u);
    EXPECT_EQ(file.stPosition(), 6u);  // measuring keeps the position
    EXPECT_EQ(file.stSeek(-2, IWySeek::kCurrent), 4u);
    // Position 4 of 11 leaves 7 bytes, fewer than the buffer holds.
    EXPECT_EQ(file.stRead(buf, sizeof buf), 7u);
    EXPECT_EQ(std::string(buf, 7), "o world");
    // Past the end: 0, no exception, also after seeking beyond it.
    EXPECT_EQ(file.stRead(buf, sizeof buf), 0u);
    // Seeking beyond the end is allowed here: 11 + 5 = 16. Only a target before the start or an
    // unknown origin is refused, and the position then stays at 16.
    EXPECT_EQ(file.stSeek(5, IWySeek::kEnd), 16u);
    EXPECT_EQ(file.stRead(buf, sizeof buf), 0u);

    EXPECT_EQ(CodeOf([&] { file.stSeek(-1, IWySeek::kBegin); }), 4);
    EXPECT_EQ(CodeOf([&] { file.stSeek(0, 3); }), 4);
    EXPECT_EQ(file.stPosition(), 16u);
}

TEST_F(WyFileTest, WriteFailuresTellNothingWrittenFromPartWritten) {
    // Every write to /dev/full fails for lack of space, so nothing at all is stored and the code
    // is 2.
    WyFile full("/dev/full", WyFile::modeWrite);
    EXPECT_EQ(CodeOf([&] { full.stWrite("x", 1); }), 2);

    // A non-blocking pipe takes part of a large write, then refuses the rest.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        WyFile pipeEnd(fds[1]);
        // One megabyte is more than the empty pipe takes by default, and nobody reads from the
        // other end. The first part goes in and the next attempt would block, which gives code 3
        // instead of 2.
        const std::vector<char> big(1 << 20, 'x');
        EXPECT_EQ(CodeOf([&] { pipeEnd.stWrite(big.data(), static_cast<DWORD>(big.size())); }), 3);
    }
    close(fds[0]);
    close(fds[1]);
}

// A stream built from a descriptor does not own it. Both ways of ending its use are tried, an
// explicit Close and plain destruction, and the descriptor must survive both.
TEST_F(WyFileTest, WrappedDescriptorStaysOpen) {
    Put("f.bin", "abc");
    const int fd = open(Native("f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        WyFile file(fd);
        char buf[3];
        EXPECT_EQ(file.stRead(buf, 3), 3u);
        file.Close();
    }
    {
        WyFile file(fd);
    }
    // F_GETFD fails with -1 on a closed descriptor, so any other answer proves it is still open.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);

    // A default-constructed stream has no file, and using it throws the ordinary codes for reading
    // and positioning.
    WyFile none;
    char byte;
    EXPECT_EQ(CodeOf([&] { none.stRead(&byte, 1); }), 1);
    EXPECT_EQ(CodeOf([&] { none.stPosition(); }), 4);
}

// Both streams live in one process, so the locks must belong to the open file and not to the
// process; with locks owned by the process, the second stream would never be refused.
TEST_F(WyFileTest, RangeLocksExcludeOtherDescriptors) {
    Put("f.bin", std::string(100, 'x'));
    const std::string name = folder_.SystemName("f.bin");
    WyFile a(name.c_str(), WyFile::modeReadWrite | WyFile::shareDenyNone);
    WyFile b(name.c_str(), WyFile::modeReadWrite | WyFile::shareDenyNone);

    EXPECT_EQ(a.stLock(0, 10, 0), 0);
    // Bytes 5 to 14 overlap the locked 0 to 9.
    EXPECT_EQ(b.stLock(5, 10, 0), -1);
    EXPECT_EQ(b.stLock(10, 10, 0), 0);  // adjacent ranges do not overlap
    // The other direction: b now holds 10 to 19, so even the single byte 15 is refused to a.
    EXPECT_EQ(a.stLock(15, 1, 0), -1);
    a.stUnlock(0, 10);
    EXPECT_EQ(b.stLock(0, 5, 0), 0);

    EXPECT_EQ(a.stLock(50, 10, 0), 0);
    a.Close();  // closing releases the locks of the descriptor
    EXPECT_EQ(b.stLock(50, 10, 0), 0);

    // Unlocking needs an open file, so after Close it throws.
    EXPECT_EQ(CodeOf([&] { a.stUnlock(0, 10); }), 6);
}

}  // namespace
