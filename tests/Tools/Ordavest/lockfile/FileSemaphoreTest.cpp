/*
 * Checks CFileSemaphore, which keeps named locks in a file that several processes share, and
 * CFileSemaphoreLock, which counts nested requests for one name. The expected file is built byte
 * by byte from a 32-byte header and 32-byte slots and compared with what is on disk. Where another
 * process is needed, a forked Child opens the file for itself, reports a number over its socket
 * and, in the tests that hold a lock, keeps it until told to go on. Slot 0 guards the making of
 * new names, and names take slots from 1 upwards.
 */
#include "Tools/Ordavest/lockfile/FileSemaphore.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "Platform/time/Time.h"
#include "Platform/testing/TestTime.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::Bytes;
using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// A forked process that runs `body` and talks to the test over a socket
// pair: it tells numbers and waits for the test's go.  (A socket, so that a
// go sent to a child that has ended costs no SIGPIPE.)
class Child {
public:
    // Runs `body` inside the constructor of the forked copy and ends with _exit, so the child
    // never returns into the test program. The result becomes an exit code and must fit 8 bits. If
    // the socket pair or the fork fails, pid_ stays -1, and Go and Wait do nothing.
    explicit Child(const std::function<int(Child&)>& body) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends_[0]);
            _exit(body(*this));
        }
        // With the test's copy of the child's end closed, Hear sees the stream end when the child
        // exits and does not block for good.
        close(ends_[1]);
    }
    // Go comes before Wait, or a child still in AwaitGo would be waited for without end, for
    // instance after a failed ASSERT left the test early. Both are harmless if the test has
    // already called them.
    ~Child() {
        Go();
        Wait();
        close(ends_[0]);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // In the child.
    void Tell(int32_t value) {
        // Codes 99 and 98 mark a broken conversation and differ from the results the bodies
        // return.
        if (send(ends_[1], &value, sizeof value, MSG_NOSIGNAL) != sizeof value) _exit(99);
    }
    void AwaitGo() {
        char go;
        if (recv(ends_[1], &go, 1, 0) != 1) _exit(98);
    }

    // In the test: the next number told, -1000 when the child ended first.
    int32_t Hear() {
        int32_t value = -1000;
        // MSG_WAITALL because a stream socket may hand over fewer than the four bytes at once.
        return recv(ends_[0], &value, sizeof value, MSG_WAITALL) == sizeof value ? value : -1000;
    }
    void Go() {
        if (pid_ > 0) static_cast<void>(send(ends_[0], "g", 1, MSG_NOSIGNAL));
    }
    // The exit code, -1 for a child that did not end normally.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, 0);
        // Marks the child as collected: a second Wait returns -1 and a later Go sends nothing.
        pid_ = 0;
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The test uses index 0, the child index 1.
    int ends_[2] = {-1, -1};
    // Positive in the test while the child is uncollected, 0 in the child itself and after Wait,
    // -1 when none was started.
    pid_t pid_ = -1;
};

// 32 bytes: the slot count (4), the signature with its closing NUL (8), the version, 1 (4), and 16
// zero bytes.
const std::string kFreshHeader =
    Bytes({0, 0, 0, 0}) + std::string("$SEMAP$", 8) + Bytes({1, 0, 0, 0}) + std::string(16, '\0');

// 32 bytes: four zero bytes and the name padded with NULs to 28. A longer name would make the
// unsigned subtraction wrap, so callers must keep to 28.
std::string Slot(const std::string& name) { return std::string(4, '\0') + name + std::string(28 - name.size(), '\0'); }

// Sets the two low bytes of the little-endian count, enough for the largest used here: 1023
// becomes FF 03.
std::string HeaderWithCount(int count) {
    std::string header = kFreshHeader;
    header[0] = static_cast<char>(count & 0xFF);
    header[1] = static_cast<char>(count >> 8);
    return header;
}

class FileSemaphoreTest : public ::testing::Test {
protected:
    // The database itself stays empty; the write-protection test later takes away its write
    // permission.
    FileSemaphoreTest() { WriteFile(database_, ""); }

    // A semaphore opened on the lock file, as the database object holds it.
    struct Opened {
        // Holds one reference from here to the destructor. The object exists even when Open fails,
        // so tests can also make calls on a refused file.
        explicit Opened(const std::string& path) : semaphore(new CFileSemaphore) {
            semaphore->AddRef();
            ok = semaphore->Open(path.c_str());
        }
        ~Opened() { semaphore->Release(); }
        CFileSemaphore* operator->() const { return semaphore; }
        CFileSemaphore* semaphore;
        bool ok;
    };

    TempFolder temp_;
    const std::string database_ = temp_ / "Gallery.mdb";
    // The name given to Open, while native_ is the path of the same file for direct reads and
    // writes.
    const std::string lockFile_ = temp_.SystemName("Gallery.mdb.sem");
    const std::string native_ = temp_ / "Gallery.mdb.sem";
};

TEST_F(FileSemaphoreTest, FreshFileHasTheHeaderAndTheFirstNameTakesSlotOneInEveryProcess) {
    {
        Opened semaphore(lockFile_);
        ASSERT_TRUE(semaphore.ok);
        EXPECT_EQ(ReadFile(native_), kFreshHeader);
        EXPECT_EQ(ModeOf(native_), 0600u);
        EXPECT_FALSE(semaphore->IsReadOnly());
        // FindSlot only looks and answers 0 for an unknown name; GetOrCreateSlot is what extends
        // the file.
        EXPECT_EQ(semaphore->FindSlot("Img"), 0);
        EXPECT_EQ(semaphore->GetOrCreateSlot("Img"), 1);
        EXPECT_EQ(ReadFile(native_), HeaderWithCount(1) + Slot("Img"));

        // The child's exit code carries the slot number, or 100 if it could not open the file.
        Child other([&](Child&) {
            Opened again(lockFile_);
            return again.ok ? again->GetOrCreateSlot("Img") : 100;
        });
        EXPECT_EQ(other.Wait(), 1);
        // One header and one slot, 32 + 32 bytes: the second process found the name.
        EXPECT_EQ(ReadFile(native_).size(), 64u) << "nothing added";

        char name[CFileSemaphore::kNameBytes];
        ASSERT_TRUE(semaphore->ReadSlotName(1, name));
        // Compares the whole 28-byte field, so the NUL padding is checked as well.
        EXPECT_EQ(std::string(name, sizeof name), Slot("Img").substr(4));
        EXPECT_EQ(semaphore->ReadSlotValue(1), 0);
        EXPECT_TRUE(semaphore->WriteSlotValue(1, 0x01020304));
        EXPECT_EQ(semaphore->ReadSlotValue(1), 0x01020304);
        EXPECT_EQ(semaphore->ReadSlotValue(2), -2) << "past the end";
    }
    // Reopened, the file is checked and kept; an empty file counts as new.
    Opened reopened(lockFile_);
    ASSERT_TRUE(reopened.ok);
    EXPECT_EQ(reopened->FindSlot("Img"), 1);
    WriteFile(temp_ / "Empty.mdb.sem", "");
    Opened empty(temp_.SystemName("Empty.mdb.sem"));
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(ReadFile(temp_ / "Empty.mdb.sem"), kFreshHeader);
}

// Two processes wait for the lock of slot 0 to make their names; each gets
// its own slot, in the order they obtain that lock.
TEST_F(FileSemaphoreTest, ProcessesMakingNewNamesGetSlotsOneAfterTheOther) {
    Opened guard(lockFile_);
    ASSERT_TRUE(guard.ok);
    // Making a name needs slot 0, so holding it stops both children just before they write.
    ASSERT_TRUE(guard->Lock(0, CFileSemaphore::kOneTry));
    auto maker = [&](const char* name) {
        // `name` is captured by value because maker has returned, and its parameter is gone, by
        // the time Child runs the body.
        return [&, name](Child& self) {
            Opened semaphore(lockFile_);
            // Told after opening but before asking for the slot, so both files are known to be
            // open when the test goes on.
            self.Tell(semaphore.ok ? 0 : 100);
            return semaphore->GetOrCreateSlot(name);
        };
    };
    Child first(maker("Img"));
    Child second(maker("Album"));
    ASSERT_EQ(first.Hear(), 0);
    ASSERT_EQ(second.Hear(), 0);
    // Gives both children time to reach the wait. On a slow machine the check below would prove
    // less, but it would not fail wrongly.
    usleep(120 * 1000);
    EXPECT_EQ(ReadFile(native_), kFreshHeader) << "nobody makes a slot while slot 0 is held";
    ASSERT_TRUE(guard->Unlock(0));

    const int a = first.Wait();
    const int b = second.Wait();
    // Which child gets slot 0 first is left open; only the pair of numbers is fixed.
    EXPECT_EQ((std::set<int>{a, b}), (std::set<int>{1, 2}));
    // The guard was opened before either name existed and must still find both. Two slots make the
    // file 32 + 2 * 32 = 96 bytes.
    EXPECT_EQ(guard->FindSlot("Img"), a);
    EXPECT_EQ(guard->FindSlot("Album"), b);
    EXPECT_EQ(ReadFile(native_).size(), 96u);
    EXPECT_EQ(guard->GetOrCreateSlot("Img"), a) << "found, not made again";
}

TEST_F(FileSemaphoreTest, ASlotHeldByAnotherProcessRefusesTheLock) {
    Opened semaphore(lockFile_);
    ASSERT_TRUE(semaphore.ok);
    // Building the lock object already makes the slot, without locking it.
    CFileSemaphoreLock table(semaphore.semaphore, "Img");
    ASSERT_EQ(table.Slot(), 1);

    {
        Child holder([&](Child& self) {
            Opened own(lockFile_);
            CFileSemaphoreLock lock(own.semaphore, "Img");
            self.Tell(lock.Acquire(CFileSemaphore::kOneTry) ? lock.Slot() : -1);
            self.AwaitGo();
            return 0;  // the lock goes with the process
        });
        ASSERT_EQ(holder.Hear(), 1);

        platform::ScopedTestTime frozen(5000);  // a single try must not wait for the clock
        EXPECT_FALSE(table.Acquire(CFileSemaphore::kOneTry));
        EXPECT_FALSE(semaphore->TryLock(1));
        // A refused request must not be counted, or a later Release would have something to undo.
        EXPECT_EQ(table.Count(), 0);
    }
    {
        // With a time-out the request gives up once it has passed.
        Child holder([&](Child& self) {
            Opened own(lockFile_);
            self.Tell(own->Lock(1, CFileSemaphore::kOneTry) ? 1 : 0);
            self.AwaitGo();
            return 0;
        });
        ASSERT_EQ(holder.Hear(), 1);
        const DWORD start = GetTickCount();
        EXPECT_FALSE(semaphore->Lock(1, 120));
        // The unsigned difference stays right when the tick counter wraps. 110 instead of 120
        // leaves room for a coarse tick.
        EXPECT_GE(static_cast<LONG>(GetTickCount() - start), 110);
        holder.Go();
        // Collecting the child first makes sure that its lock is gone before the next request.
        ASSERT_EQ(holder.Wait(), 0);
        EXPECT_TRUE(semaphore->Lock(1, 2000));
        EXPECT_TRUE(semaphore->Unlock(1));
    }
    EXPECT_TRUE(table.Acquire(CFileSemaphore::kOneTry));
}

// The lock of an object nests through CFileSemaphoreLock; the semaphore
// itself refuses a second request for a slot it holds, at once, also when
// asked to wait without end.
TEST_F(FileSemaphoreTest, NestingIsCountedByTheLockHolder) {
    Opened semaphore(lockFile_);
    // A second opening in the same process is a separate holder, so it serves to probe whether the
    // slot is really locked.
    Opened other(lockFile_);
    ASSERT_TRUE(semaphore.ok && other.ok);
    {
        CFileSemaphoreLock table(semaphore.semaphore, "Img");
        ASSERT_TRUE(table.Acquire(CFileSemaphore::kOneTry));
        // Returns although the slot is held and no time-out is set, because the holder only raises
        // its count.
        ASSERT_TRUE(table.Acquire(CFileSemaphore::kNoTimeOut));
        EXPECT_EQ(table.Count(), 2);
        EXPECT_FALSE(semaphore->TryLock(1));
        EXPECT_FALSE(semaphore->Lock(1, CFileSemaphore::kNoTimeOut));

        EXPECT_TRUE(table.Release());
        EXPECT_FALSE(other->TryLock(1)) << "still held once";
        EXPECT_TRUE(table.Release());
        EXPECT_EQ(table.Count(), 0);
        // The probe succeeds only after the second Release, and must be unlocked again for the
        // Acquire below.
        ASSERT_TRUE(other->TryLock(1));
        ASSERT_TRUE(other->Unlock(1));
        EXPECT_FALSE(table.Release()) << "nothing left to release";

        ASSERT_TRUE(table.Acquire(CFileSemaphore::kOneTry));
    }
    EXPECT_TRUE(other->TryLock(1)) << "the holder's destructor released it";
}

TEST_F(FileSemaphoreTest, ADamagedFileIsRefusedAndNothingWaitsOnIt) {
    // Each case breaks one rule: 40 bytes are a header and a quarter of a slot, four FF bytes are
    // -1 as a signed count, and 16 bytes are half a header.
    const struct {
        const char* what;
        std::string contents;
    } cases[] = {
        {"40 bytes", kFreshHeader + std::string(8, '\0')},
        {"other signature", Bytes({0, 0, 0, 0}) + std::string("$SEMAP!", 8) + Bytes({1, 0, 0, 0}) + std::string(16, '\0')},
        {"version 2", Bytes({0, 0, 0, 0}) + std::string("$SEMAP$", 8) + Bytes({2, 0, 0, 0}) + std::string(16, '\0')},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + kFreshHeader.substr(4)},
        {"shorter than a header", kFreshHeader.substr(0, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(native_, c.contents);
        Opened semaphore(lockFile_);
        EXPECT_FALSE(semaphore.ok);
        EXPECT_EQ(semaphore->GetOrCreateSlot("Img"), 0);
        CFileSemaphoreLock table(semaphore.semaphore, "Img");
        EXPECT_EQ(table.Slot(), -1);
        // This request and the one for slot 0 have no time-out, so if they waited on the refused
        // file the test would hang.
        EXPECT_FALSE(table.Acquire(CFileSemaphore::kNoTimeOut));
        EXPECT_FALSE(semaphore->Lock(0, CFileSemaphore::kNoTimeOut));
        // A refused file is neither repaired nor started anew.
        EXPECT_EQ(ReadFile(native_), c.contents);
    }
}

// With the database write-protected, every process locks every table; the
// lock file is not even made.  (Root writes anything, so the processes run
// as "nobody" then.)
TEST_F(FileSemaphoreTest, WriteProtectedDatabaseLetsEveryProcessLock) {
    // Lets the unprivileged user of the children enter the temporary folder.
    ASSERT_EQ(chmod(temp_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(database_.c_str(), 0444), 0);
    auto locker = [&](Child& self) {
        // The group must change first: after setuid the process may no longer change it. Exit code
        // 97 shows that the switch failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 97;
        Opened semaphore(lockFile_);
        CFileSemaphoreLock table(semaphore.semaphore, "Img");
        // The direct requests for slot 1 succeed although `table` already holds it, which a
        // writable file would refuse. FindSlot answers 0 as there is no file to search, yet the
        // lock object reports slot 1.
        const bool all = semaphore.ok && semaphore->IsReadOnly() && table.Acquire(CFileSemaphore::kOneTry) &&
                         semaphore->TryLock(1) && semaphore->Lock(1, CFileSemaphore::kNoTimeOut) &&
                         semaphore->FindSlot("Img") == 0 && semaphore->ReadSlotValue(1) == 0;
        self.Tell(all ? table.Slot() : -1);
        self.AwaitGo();
        return 0;
    };
    Child first(locker);
    Child second(locker);
    EXPECT_EQ(first.Hear(), 1);
    // The first child is still in AwaitGo, so both hold the lock at the same moment.
    EXPECT_EQ(second.Hear(), 1) << "while the first holds it";
    first.Go();
    second.Go();
    // An exit code of 0 also rules out 97 to 99, a failed user switch or a broken conversation.
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(ModeOf(native_), 0xFFFFu) << "no lock file";
}

TEST_F(FileSemaphoreTest, LongNamesAreStoredShortenedAndStayApart) {
    const std::string stem = "PictureCollection_Holiday_2";  // 27 bytes
    // 30 bytes, three more than fit beside the closing NUL in the 28-byte field. The two long
    // names differ only in their last byte.
    const std::string first = stem + "004";
    const std::string second = stem + "005";
    Opened semaphore(lockFile_);
    ASSERT_TRUE(semaphore.ok);
    EXPECT_EQ(semaphore->GetOrCreateSlot(stem.c_str()), 1);
    EXPECT_EQ(semaphore->GetOrCreateSlot(first.c_str()), 2);
    EXPECT_EQ(semaphore->GetOrCreateSlot(second.c_str()), 3);
    EXPECT_EQ(semaphore->GetOrCreateSlot("pictureCollection_Holiday_2"), 4) << "names keep their case";

    char name[CFileSemaphore::kNameBytes];
    ASSERT_TRUE(semaphore->ReadSlotName(1, name));
    EXPECT_EQ(std::string(name), stem);
    ASSERT_TRUE(semaphore->ReadSlotName(2, name));
    const std::string stored(name);
    ASSERT_EQ(stored.size(), 27u);
    // The stored form is the first 18 bytes, a tilde and 8 hexadecimal digits: 18 + 1 + 8 = 27. As
    // both names begin alike, only the digits keep them apart.
    EXPECT_EQ(stored.substr(0, 19), first.substr(0, 18) + "~");
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef", 19), std::string::npos);
    ASSERT_TRUE(semaphore->ReadSlotName(3, name));
    EXPECT_NE(std::string(name), stored);

    // A new opening must reach the same shortened forms from the names alone to find the slots.
    Opened fresh(lockFile_);
    EXPECT_EQ(fresh->FindSlot(first.c_str()), 2);
    EXPECT_EQ(fresh->FindSlot(second.c_str()), 3);
}

// Held flags and the name field have room for slot indices up to 1023.
TEST_F(FileSemaphoreTest, NoSlotBeyondIndex1023) {
    // Builds a full file directly: a header and 1023 slots, 1024 * 32 = 32768 bytes.
    std::string full = HeaderWithCount(1023);
    for (int slot = 1; slot <= 1023; ++slot) full += Slot("T" + std::to_string(slot));
    WriteFile(native_, full);
    Opened semaphore(lockFile_);
    ASSERT_TRUE(semaphore.ok);
    EXPECT_EQ(semaphore->GetOrCreateSlot("T1023"), 1023);
    // With no index left the answer is 0, and the file stays as it was.
    EXPECT_EQ(semaphore->GetOrCreateSlot("New"), 0);
    EXPECT_EQ(ReadFile(native_), full);
    CFileSemaphoreLock table(semaphore.semaphore, "New");
    // A name without a slot can't be waited for, so the request fails at once even without a
    // time-out.
    EXPECT_FALSE(table.Acquire(CFileSemaphore::kNoTimeOut));
    // 1023 is the last valid index; 1024 and -1 are refused without waiting.
    EXPECT_TRUE(semaphore->Lock(1023, CFileSemaphore::kOneTry));
    EXPECT_FALSE(semaphore->Lock(1024, CFileSemaphore::kNoTimeOut));
    EXPECT_FALSE(semaphore->TryLock(-1));
}

}  // namespace
