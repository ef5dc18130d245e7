// A table lock taken and given back through the lock file (one try, then
// release) against the bare open-file-description lock calls on the same
// four bytes of the same file.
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

void BM_FileSemaphoreTryLockUnlock(benchmark::State& state) {
    TemporaryDatabase database;
    auto* semaphore = new CFileSemaphore;
    semaphore->AddRef();
    if (!semaphore->Open(database.LockFile().c_str())) state.SkipWithError("lock file refused");
    const int slot = semaphore->GetOrCreateSlot("Img");
    for (auto _ : state) {
        if (!semaphore->TryLock(slot) || !semaphore->Unlock(slot)) {
            state.SkipWithError("lock failed");
            break;
        }
    }
    semaphore->Release();
    state.SetItemsProcessed(state.iterations());
}

bool RawLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 32;
    lock.l_len = 4;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void BM_RawOfdLockUnlock(benchmark::State& state) {
    TemporaryDatabase database;
    {
        // The same file, made as the lock file makes it.
        auto* semaphore = new CFileSemaphore;
        semaphore->AddRef();
        semaphore->Open(database.LockFile().c_str());
        semaphore->GetOrCreateSlot("Img");
        semaphore->Release();
    }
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
