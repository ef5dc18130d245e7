#include "Platform/kernel/Sync.h"
#include "Platform/ipc/UnixSocket.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

// ---------------------------------------------------------------------------
// Critical sections

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return section->mutex.try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }

// ---------------------------------------------------------------------------
// Mutexes

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;  // none: wait without limit

Deadline DeadlineAfter(DWORD milliseconds) {
    if (milliseconds == INFINITE) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// The state of one mutex in this process, shared by all its handles: the
// owning thread and its recursion count, and a condition on which the other
// threads of the process wait.  The first acquisition by a thread (and the
// last release) also takes (and gives back) whatever holds the mutex against
// other processes.
class MutexState {
public:
    virtual ~MutexState() = default;

    DWORD Wait(DWORD milliseconds) {
        const std::thread::id self = std::this_thread::get_id();
        const Deadline deadline = DeadlineAfter(milliseconds);
        std::unique_lock<std::mutex> lock(mutex_);
        if (owner_ == self) {
            ++count_;
            return WAIT_OBJECT_0;
        }
        auto available = [this] { return owner_ == std::thread::id() && !acquiring_; };
        if (!deadline) {
            changed_.wait(lock, available);
        } else if (!changed_.wait_until(lock, *deadline, available)) {
            return WAIT_TIMEOUT;
        }
        // Only one thread of the process goes after the outer lock at a time.
        acquiring_ = true;
        lock.unlock();
        const DWORD result = AcquireOuter(deadline);
        lock.lock();
        acquiring_ = false;
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            owner_ = self;
            count_ = 1;
        } else {
            changed_.notify_one();
        }
        return result;
    }

    BOOL Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ != std::this_thread::get_id()) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--count_ == 0) {
            ReleaseOuter();
            owner_ = std::thread::id();
            changed_.notify_one();
        }
        return TRUE;
    }

    // Records the creating thread as owner once the outer lock is held.
    void TakeInitialOwnership() {
        std::lock_guard<std::mutex> lock(mutex_);
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }

protected:
    virtual DWORD AcquireOuter(const Deadline&) { return WAIT_OBJECT_0; }
    virtual void ReleaseOuter() {}

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread::id owner_;
    uint64_t count_ = 0;
    bool acquiring_ = false;
};

// Named mutexes live in one file each in the account's lock folder, locked
// with open-file-description locks (per open file like flock, and freed by
// the kernel when the holder ends):
//   byte 0: the ownership lock, exclusive;
//   byte 1: the presence lock, shared by every process with the name open;
//           a process that can lock it exclusively is the only one.
// The file's first byte is '1' while an owner holds the mutex, so the next
// owner sees that the previous one ended without releasing it.
constexpr off_t kOwnership = 0;
constexpr off_t kPresence = 1;
constexpr char kHeld = '1';
constexpr char kFree = '0';

bool SetLock(int fd, off_t byte, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool IsBusy(int err) { return err == EAGAIN || err == EACCES; }

void WriteMarker(int fd, char marker) {
    // The marker only refines WAIT_OBJECT_0 into WAIT_ABANDONED; a failed
    // write cannot be reported anywhere useful and changes nothing else.
    [[maybe_unused]] const ssize_t written = pwrite(fd, &marker, 1, 0);
}

class NamedMutexState : public MutexState {
public:
    explicit NamedMutexState(int fd) : fd_(fd) {}
    ~NamedMutexState() override {
        if (marker_ != nullptr) munmap(marker_, 1);
        close(fd_);  // frees both locks of this process
    }

    int fd() const { return fd_; }

protected:
    DWORD AcquireOuter(const Deadline& deadline) override {
        if (!deadline) {
            if (!SetLock(fd_, kOwnership, F_WRLCK, true)) return Failed();
        } else {
            // Poll with a growing pause, so that short waits stay short.
            auto pause = std::chrono::milliseconds(1);
            while (!SetLock(fd_, kOwnership, F_WRLCK, false)) {
                if (!IsBusy(errno)) return Failed();
                const auto now = Clock::now();
                if (now >= *deadline) return WAIT_TIMEOUT;
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(pause, *deadline - now));
                pause = std::min(pause * 2, std::chrono::milliseconds(16));
            }
        }
        const bool abandoned = ReadMarker() == kHeld;
        PutMarker(kHeld);
        return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }

    void ReleaseOuter() override {
        PutMarker(kFree);
        SetLock(fd_, kOwnership, F_UNLCK, false);
    }

private:
    DWORD Failed() {
        platform::SetLastErrorFromErrno(errno);
        return WAIT_FAILED;
    }

    // The marker byte in a shared mapping of the file, made once the file
    // holds the byte (its creator writes it before anyone else may take the
    // mutex), so that reading and writing it takes no system call; null
    // while it cannot be mapped, and the marker goes through pread and
    // pwrite.  Called with the ownership lock held, whose taking and giving
    // back order the byte's accesses between processes.  Nothing shortens
    // the file: the folder is the account's own and no code truncates it.
    char* MappedMarker() {
        if (marker_ != nullptr) return marker_;
        struct stat info {};
        if (fstat(fd_, &info) != 0 || info.st_size < 1) return nullptr;
        void* map = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (map != MAP_FAILED) marker_ = static_cast<char*>(map);
        return marker_;
    }

    // The marker, through the mapping when there is one; kFree when it
    // cannot be read.
    char ReadMarker() {
        if (char* marker = MappedMarker()) return std::atomic_ref<char>(*marker).load(std::memory_order_relaxed);
        char marker = kFree;
        return pread(fd_, &marker, 1, 0) == 1 ? marker : kFree;
    }

    void PutMarker(char value) {
        if (char* marker = MappedMarker())
            std::atomic_ref<char>(*marker).store(value, std::memory_order_relaxed);
        else
            WriteMarker(fd_, value);
    }

    int fd_;
    char* marker_ = nullptr;
};

class MutexObject : public platform::KernelObject {
public:
    explicit MutexObject(std::shared_ptr<MutexState> state) : state_(std::move(state)) {}
    DWORD Wait(DWORD milliseconds) override { return state_->Wait(milliseconds); }
    MutexState& state() { return *state_; }

private:
    std::shared_ptr<MutexState> state_;
};

// The named mutexes this process has open, so that all its handles of one
// name share one state (and one lock file description).
struct NamedMutexes {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<NamedMutexState>> byName;
};

NamedMutexes& Named() {
    static NamedMutexes* named = new NamedMutexes;  // outlives static destructors
    return *named;
}

// A folder is usable for locks only when it is a real directory of this
// account that no other account can enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 07777) == 0700;
}

bool MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) {
        chmod(path.c_str(), 0700);  // whatever the umask took away
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

// $XDG_RUNTIME_DIR/ozmar, else /tmp/ozmar-<uid>.  Empty (and the last error
// set) when the folder is missing and cannot be made, or is not private.
std::string LockFolder() {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        if (!IsPrivateFolder(runtime)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return {};
        }
        folder = std::string(runtime) + "/ozmar";
    } else {
        folder = "/tmp/ozmar-" + std::to_string(geteuid());
    }
    if (!MakePrivateFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder;
}

uint64_t Fnv1a(std::string_view text, uint64_t seed) {
    uint64_t hash = seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A mutex name as a file name (see platform::EscapeObjectName).
std::string LockFileName(std::string_view name) { return platform::EscapeObjectName("mutex-", name); }

// Opens the lock file of a name; -1 with the last error set.
int OpenLockFile(const char* name, bool create) {
    const std::string folder = LockFolder();
    if (folder.empty()) return -1;
    const std::string path = folder + "/" + LockFileName(name);
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) platform::SetLastErrorFromErrno(errno);
    return fd;
}

bool CheckName(const char* name) {
    if (std::strlen(name) > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

// The open state of a name in this process, if any.  Called with the map locked.
std::shared_ptr<NamedMutexState> FindOpen(NamedMutexes& named, const std::string& name) {
    auto it = named.byName.find(name);
    if (it == named.byName.end()) return nullptr;
    return it->second.lock();
}

void Remember(NamedMutexes& named, const std::string& name,
              const std::shared_ptr<NamedMutexState>& state) {
    std::erase_if(named.byName, [](const auto& entry) { return entry.second.expired(); });
    named.byName[name] = state;
}

HANDLE HandleFor(std::shared_ptr<MutexState> state) {
    return platform::RegisterKernelObject(std::make_shared<MutexObject>(std::move(state)));
}

// Joins the processes that have the name open.  Waits out a process that is
// just creating the name.
bool JoinPresence(int fd) {
    if (SetLock(fd, kPresence, F_RDLCK, true)) return true;
    platform::SetLastErrorFromErrno(errno);
    return false;
}

}  // namespace

namespace platform {

std::string EscapeObjectName(std::string_view prefix, std::string_view name, std::size_t maxLength) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped(prefix);
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    if (escaped.size() <= maxLength) return escaped;
    char hashed[48];
    std::snprintf(hashed, sizeof hashed, "#%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(name, 0xcbf29ce484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(name, 0x84222325cbf29ce4ull)));
    return std::string(prefix) + hashed;
}

}  // namespace platform

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL initialOwner, const char* name) {
    if (name == nullptr || name[0] == '\0') {
        auto state = std::make_shared<MutexState>();
        if (initialOwner) state->TakeInitialOwnership();
        HANDLE handle = HandleFor(std::move(state));
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    if (!CheckName(name)) return nullptr;

    NamedMutexes& named = Named();
    std::unique_lock<std::mutex> lock(named.mutex);
    std::shared_ptr<NamedMutexState> state = FindOpen(named, name);
    if (state) {
        lock.unlock();
        HANDLE handle = HandleFor(std::move(state));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    const int fd = OpenLockFile(name, true);
    if (fd < 0) return nullptr;
    state = std::make_shared<NamedMutexState>(fd);  // owns fd from here on
    bool existed;
    if (SetLock(fd, kPresence, F_WRLCK, false)) {
        // No other process has the name: it is ours to create.  A marker left
        // by an earlier generation of the name means nothing now.  Initial
        // ownership is taken before others can see the name.
        existed = false;
        WriteMarker(fd, kFree);
        if (initialOwner) {
            if (!SetLock(fd, kOwnership, F_WRLCK, false)) {
                platform::SetLastErrorFromErrno(errno);
                return nullptr;
            }
            WriteMarker(fd, kHeld);
            state->TakeInitialOwnership();
        }
        // Turning the exclusive presence lock into a shared one is atomic.
        if (!SetLock(fd, kPresence, F_RDLCK, false)) {
            platform::SetLastErrorFromErrno(errno);
            return nullptr;
        }
    } else if (IsBusy(errno)) {
        existed = true;
        if (!JoinPresence(fd)) return nullptr;
    } else {
        platform::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    Remember(named, name, state);
    lock.unlock();
    HANDLE handle = HandleFor(std::move(state));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexA(DWORD, BOOL, const char* name) {
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!CheckName(name)) return nullptr;

    NamedMutexes& named = Named();
    std::unique_lock<std::mutex> lock(named.mutex);
    std::shared_ptr<NamedMutexState> state = FindOpen(named, name);
    if (!state) {
        const int fd = OpenLockFile(name, false);
        if (fd < 0) {
            if (GetLastError() == ERROR_PATH_NOT_FOUND) SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        state = std::make_shared<NamedMutexState>(fd);
        if (SetLock(fd, kPresence, F_WRLCK, false)) {
            SetLastError(ERROR_FILE_NOT_FOUND);  // a file left behind, nobody has the name open
            return nullptr;
        }
        if (!IsBusy(errno)) {
            platform::SetLastErrorFromErrno(errno);
            return nullptr;
        }
        if (!JoinPresence(fd)) return nullptr;
        Remember(named, name, state);
    }
    lock.unlock();
    HANDLE handle = HandleFor(std::move(state));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::shared_ptr<MutexObject> object = platform::LookupKernelObjectAs<MutexObject>(mutex);
    if (!object) return FALSE;
    return object->state().Release();
}

// The lock folder and its privacy check, for the local sockets that live
// beside the named mutexes (Platform/ipc/UnixSocket.h).
std::string platform::AccountLockFolder() { return LockFolder(); }

bool platform::MakePrivateFolder(const std::string& path) { return ::MakePrivateFolder(path); }
