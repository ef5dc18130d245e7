// A table lock taken and given back through the lock file (one try, then
// release) against the bare open-file-description lock calls on the same
// four bytes of the same file.  Before timing, each takes its lock once
// and must hold the same bytes as the other, and none after giving it back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Tools/Ordavest/lockfile/FileSemaphore.h"
#include "bench/support/WorkMismatch.h"

namespace {

// A database file in a fresh temporary folder, removed at the end.
class TemporaryDatabase {
public:
    TemporaryDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lockfile-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder_ = pattern;
        std::ofstream{Database()};
    }
    ~TemporaryDatabase() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryDatabase(const TemporaryDatabase&) = delete;
    TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;

    std::string Database() const { return folder_ + "/Gallery.mdb"; }
    std::string LockFile() const { return Database() + ".sem"; }

private:
    std::string folder_;
};

bool RawLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 32;
    lock.l_len = 4;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The lock file made as the lock file object makes it, with the slot of
// "Img"; the object, or null when the file was refused.
CFileSemaphore* OpenSemaphore(const TemporaryDatabase& database, int& slot) {
    auto* semaphore = new CFileSemaphore;
    semaphore->AddRef();
    if (!semaphore->Open(database.LockFile().c_str())) {
        semaphore->Release();
        return nullptr;
    }
    slot = semaphore->GetOrCreateSlot("Img");
    return semaphore;
}

// The first lock another open file description of the file runs into, as
// "write lock on bytes 32..35", or "no lock".
std::string LockSeen(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool asked = fd >= 0 && fcntl(fd, F_OFD_GETLK, &probe) == 0;
    if (fd >= 0) close(fd);
    if (!asked) return "no answer";
    if (probe.l_type == F_UNLCK) return "no lock";
    return std::string(probe.l_type == F_WRLCK ? "write" : "read") + " lock on bytes " + std::to_string(probe.l_start) +
           ".." + std::to_string(probe.l_start + probe.l_len - 1);
}

// Once before timing: the lock file's lock and the raw lock, each taken and
// given back once, hold the same bytes and leave none held.
bool SameLocks(benchmark::State& state) {
    TemporaryDatabase database;
    int slot = -1;
    CFileSemaphore* semaphore = OpenSemaphore(database, slot);
    if (semaphore == nullptr) {
        state.SkipWithError("lock file refused");
        return false;
    }
    const std::string file = database.LockFile();
    const bool took = semaphore->TryLock(slot);
    const std::string oursHeld = LockSeen(file);
    const bool gave = took && semaphore->Unlock(slot);
    const std::string oursAfter = LockSeen(file);
    semaphore->Release();
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    const bool rawTook = fd >= 0 && RawLock(fd, F_WRLCK);
    const std::string peerHeld = LockSeen(file);
    const bool rawGave = rawTook && RawLock(fd, F_UNLCK);
    const std::string peerAfter = LockSeen(file);
    if (fd >= 0) close(fd);
    if (!took || !gave || !rawTook || !rawGave) {
        state.SkipWithError("lock failed");
        return false;
    }
    if (oursHeld == peerHeld && oursAfter == "no lock" && peerAfter == "no lock") return true;
    benchsupport::StopOnMismatch(state, "held: the lock file's " + oursHeld + ", the raw " + peerHeld +
                                            "; given back: the lock file's " + oursAfter + ", the raw " + peerAfter);
    return false;
}

void BM_FileSemaphoreTryLockUnlock(benchmark::State& state) {
    if (!SameLocks(state)) return;
    TemporaryDatabase database;
    int slot = -1;
    CFileSemaphore* semaphore = OpenSemaphore(database, slot);
    if (semaphore == nullptr) {
        state.SkipWithError("lock file refused");
        return;
    }
    for (auto _ : state) {
        if (!semaphore->TryLock(slot) || !semaphore->Unlock(slot)) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    semaphore->Release();
    state.SetItemsProcessed(state.iterations());
}

void BM_RawOfdLockUnlock(benchmark::State& state) {
    if (!SameLocks(state)) return;
    TemporaryDatabase database;
    int slot = -1;
    if (CFileSemaphore* semaphore = OpenSemaphore(database, slot)) semaphore->Release();
    const int fd = open(database.LockFile().c_str(), O_RDWR | O_CLOEXEC);
    for (auto _ : state) {
        if (!RawLock(fd, F_WRLCK) || !RawLock(fd, F_UNLCK)) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FileSemaphoreTryLockUnlock);
BENCHMARK(BM_RawOfdLockUnlock);

}  // namespace
