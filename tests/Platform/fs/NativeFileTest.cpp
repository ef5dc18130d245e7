/*
 * Exercises the File wrapper and the file copy built for the platform, with real files in
 * temporary folders. Calls return 0 or an errno value, and the results come back through reference
 * arguments. The tests cover how a file is created or refused, who closes a descriptor, what
 * remains after a failure, and whether copies are exact. Failures that a healthy disk would not
 * produce come from a FaultInjector, which acts while it is in scope.
 */
#include "Platform/fs/NativeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/FaultInjector.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::File;
using platform::FileCreation;
using platform::FileOpenOptions;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Shortens the calls that vary just the creation rule; the other options keep their defaults.
FileOpenOptions Options(FileCreation creation, platform::FileAccess access = platform::FileAccess::ReadWrite) {
    FileOpenOptions options;
    options.access = access;
    options.creation = creation;
    return options;
}

TEST(NativeFile, CreationRulesAndRefusedNames) {
    TempFolder temp;
    const std::string name = temp / "a.bin";
    File file;
    // The failed open must not create the file, or CreateNew on the next line would fail as well.
    EXPECT_EQ(file.Open(name, Options(FileCreation::OpenExisting)), ENOENT);
    ASSERT_EQ(file.Open(name, Options(FileCreation::CreateNew)), 0);
    // Uses a temporary File, so the one opened above stays open for the write.
    EXPECT_EQ(File().Open(name, Options(FileCreation::CreateNew)), EEXIST);
    std::size_t done = 0;
    ASSERT_EQ(file.Write("hello", 5, done), 0);
    EXPECT_EQ(done, 5u);
    ASSERT_EQ(file.Close(), 0);

    ASSERT_EQ(file.Open(name, Options(FileCreation::OpenAlways)), 0);  // kept as it is
    std::uint64_t length = 0;
    ASSERT_EQ(file.Length(length), 0);
    EXPECT_EQ(length, 5u);
    // Opens again on a File that is already open, without a Close in between.
    ASSERT_EQ(file.Open(name, Options(FileCreation::CreateAlways)), 0);  // emptied
    ASSERT_EQ(file.Length(length), 0);
    EXPECT_EQ(length, 0u);

    // A directory is refused when it is opened, not at the first read.
    EXPECT_EQ(File().Open(temp.path(), {}), EISDIR);
    std::filesystem::create_symlink(name, temp / "link");
    FileOpenOptions noFollow;
    noFollow.noFollow = true;
    // The link is refused although its target is a regular file that opens; the next line shows
    // the same link followed by default.
    EXPECT_EQ(File().Open(temp / "link", noFollow), ELOOP);
    EXPECT_EQ(File().Open(temp / "link", {}), 0);
}

TEST(NativeFile, WrappedDescriptorsStayOpenAdoptedOnesClose) {
    TempFolder temp;
    WriteFile(temp / "a.bin", "abcdef");
    const int fd = ::open((temp / "a.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        // Wrap borrows the descriptor: the end of this block must leave it open.
        File wrapped = File::Wrap(fd);
        std::int64_t position = 0;
        ASSERT_EQ(wrapped.Seek(2, 0, position), 0);
        EXPECT_EQ(position, 2);
        // Origin 1 counts from the current position, so 2 - 5 would be -3. Both refused seeks
        // leave the position at 2, which the read below depends on.
        EXPECT_EQ(wrapped.Seek(-5, 1, position), EINVAL);  // before the start
        EXPECT_EQ(wrapped.Seek(0, 3, position), EINVAL);   // no such origin
    }
    char c = 0;
    // The position belongs to the open descriptor, so a plain read continues at offset 2 of
    // "abcdef" and gets 'c'.
    ASSERT_EQ(::read(fd, &c, 1), 1);  // still open, where the wrapper left it
    EXPECT_EQ(c, 'c');
    // Declared outside the block, so that adopted is destroyed first. Had the move left ownership
    // behind, its destructor would close the descriptor here.
    File moved;
    {
        File adopted = File::Adopt(fd);
        moved = std::move(adopted);
    }
    EXPECT_EQ(moved.Descriptor(), fd);
    EXPECT_EQ(moved.Close(), 0);
    // Asking for the flags of a closed descriptor fails. The number has not been reused, since
    // nothing was opened after the close.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed by its owner
}

// The seam fails the chosen operation only, after moving the bytes it lets through.
TEST(NativeFile, InjectedFaultsFailTheChosenOperation) {
    TempFolder temp;
    const std::string name = temp / "a.bin";
    File file;
    ASSERT_EQ(file.Open(name, Options(FileCreation::CreateAlways)), 0);
    std::size_t done = 0;
    {
        // Fails the second write with ENOSPC after letting 3 bytes through. The third write
        // succeeds, so the fault strikes once while the counter goes on to 3.
        testsupport::FaultInjector fault(platform::IoOperation::Write, 2, ENOSPC, 3);
        EXPECT_EQ(file.Write("first", 5, done), 0);
        EXPECT_EQ(file.Write("second", 6, done), ENOSPC);
        EXPECT_EQ(done, 3u);
        EXPECT_EQ(file.Write("third", 5, done), 0);
        EXPECT_TRUE(fault.Fired());
        EXPECT_EQ(fault.Seen(), 3);
    }
    // The 3 bytes written before the failure stay in the file: 5 + 3 + 5 = 13 bytes, the position
    // checked further down.
    EXPECT_EQ(ReadFile(name), "firstsecthird");
    {
        // DataSync counts as a Sync operation; it uses up the fault, and the full Sync after it
        // succeeds.
        testsupport::FaultInjector fault(platform::IoOperation::Sync, 1, EIO);
        EXPECT_EQ(file.DataSync(), EIO);
        EXPECT_EQ(file.Sync(), 0);
    }
    std::int64_t position = 0;
    {
        testsupport::FaultInjector fault(platform::IoOperation::Seek, 1, EIO);
        EXPECT_EQ(file.Seek(0, 0, position), EIO);
        EXPECT_EQ(file.Position(position), 0);
        EXPECT_EQ(position, 13);  // the failed seek did not move
    }
    ASSERT_EQ(file.Seek(0, 0, position), 0);
    char buffer[16] = {};
    {
        // The failing read still delivers 4 bytes and moves the position by 4, so the next read
        // starts at the 't' of "first".
        testsupport::FaultInjector fault(platform::IoOperation::Read, 1, EIO, 4);
        EXPECT_EQ(file.Read(buffer, sizeof buffer, done), EIO);
        EXPECT_EQ(std::string(buffer, done), "firs");
    }
    // Only 9 bytes are left for a buffer of 16: reaching the end is a short count with result 0,
    // not an error.
    EXPECT_EQ(file.Read(buffer, sizeof buffer, done), 0);
    EXPECT_EQ(std::string(buffer, done), "tsecthird");  // the end of the file
}

TEST(NativeFile, CopyKeepsBytesAndModeAndLeavesNothingOnFailure) {
    TempFolder temp;
    // The 17 bytes beyond 3 MiB make sure that an incomplete last block is copied too.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    // The first term repeats every 256 bytes, and the shift adds 1 for each further 4096. Byte 0
    // is 0 and byte 4096 is 1, so neighbouring blocks that were swapped or repeated would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    const std::string source = temp / "source.mdb";
    WriteFile(source, bytes);
    // Owner read and write, nothing for group and others; the copy has to carry the same mode.
    std::filesystem::permissions(source, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    platform::FileCopyOptions options;
    options.sync = true;
    ASSERT_EQ(platform::CopyFileTo(source, temp / "copy.mdb", options), 0);
    EXPECT_EQ(ReadFile(temp / "copy.mdb"), bytes);
    EXPECT_EQ(std::filesystem::status(temp / "copy.mdb").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Replacing an existing target, or refusing to.
    WriteFile(temp / "old.mdb", "previous contents, longer than nothing");
    // Default options replace an existing target.
    ASSERT_EQ(platform::CopyFileTo(temp / "copy.mdb", temp / "old.mdb"), 0);
    EXPECT_EQ(ReadFile(temp / "old.mdb"), bytes);
    options.failIfExists = true;
    EXPECT_EQ(platform::CopyFileTo(source, temp / "old.mdb", options), EEXIST);
    // The refusal must come before the target is emptied, so the old contents are still complete.
    EXPECT_EQ(ReadFile(temp / "old.mdb"), bytes);

    // Links are refused on request, and only regular files are copied.
    std::filesystem::create_symlink(source, temp / "link");
    platform::FileCopyOptions noFollow;
    noFollow.noFollow = true;
    EXPECT_EQ(platform::CopyFileTo(temp / "link", temp / "x", noFollow), ELOOP);
    EXPECT_EQ(platform::CopyFileTo(temp.path(), temp / "x"), EISDIR);
    // Neither refused copy may leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(temp / "x"));

    // A disk that fills up in the middle: the partial copy goes.
    {
        // The injector sees the writes of the copy as well; Fired confirms that ENOSPC came from
        // it and not from a disk that is really full.
        testsupport::FaultInjector fault(platform::IoOperation::Write, 1, ENOSPC);
        EXPECT_EQ(platform::CopyFileTo(source, temp / "cut.mdb"), ENOSPC);
        EXPECT_TRUE(fault.Fired());
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "cut.mdb"));
    // The failure removes the target alone and leaves the source as it was.
    EXPECT_EQ(ReadFile(source), bytes);

    // An empty file copies to an empty file.
    WriteFile(temp / "empty", "");
    ASSERT_EQ(platform::CopyFileTo(temp / "empty", temp / "empty2"), 0);
    EXPECT_EQ(std::filesystem::file_size(temp / "empty2"), 0u);
}

TEST(NativeFile, CopyCrossesFileSystems) {
    // /dev/shm is a memory file system: the kernel refuses the copy across
    // and the bytes go through a buffer.
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    TempFolder temp;
    std::string bytes(2 * 1024 * 1024 + 5, 'q');
    // One differing byte among equal ones shows whether the data kept its place.
    bytes[12345] = 'z';
    WriteFile(temp / "a", bytes);
    // The process id keeps test runs that happen at the same time from sharing a target.
    const std::string target = "/dev/shm/nativefile-copy-" + std::to_string(::getpid());
    ASSERT_EQ(platform::CopyFileTo(temp / "a", target), 0);
    EXPECT_EQ(ReadFile(target), bytes);
    // The target lies outside the temporary folder, so it has to be removed by hand.
    std::filesystem::remove(target);
}

}  // namespace
