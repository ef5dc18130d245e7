#include "Platform/ipc/UnixSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() > MaxSocketPathLength() || path.find('\0') != std::string::npos) {
        errno = path.empty() ? ENOENT : ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// Closes without touching errno, so the caller's failure stays visible.
void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

bool IsSocketFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether some process listens at the path.
bool SomeoneListens(const std::string& path) {
    const int fd = ConnectUnixSocket(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

ucred PeerCredentials(int fd, bool& ok) {
    ucred credentials {};
    socklen_t length = sizeof credentials;
    ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof credentials;
    return credentials;
}

}  // namespace

std::size_t MaxSocketPathLength() { return sizeof(sockaddr_un{}.sun_path) - 1; }

namespace {

// A name in the path's folder for the socket until it listens.
std::string StagingPath(const std::string& path) {
    static std::atomic<unsigned> next{0};
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    return folder + "/.listening-" + std::to_string(getpid()) + "-" + std::to_string(next++);
}

// A socket bound at the address, mode 0600, listening and non-blocking.
int BoundListener(const sockaddr_un& address, const char* file, int backlog) {
    const int fd = NewSocket();
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    // The socket file gets the umask's mode; the folder around it is
    // private, so nobody else reaches it before the change.
    if (chmod(file, 0600) != 0 || listen(fd, backlog) != 0 || !SetSocketNonBlocking(fd, true)) {
        const int saved = errno;
        unlink(file);
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

int ListenUnixSocket(const std::string& path, int backlog) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return -1;
    // The socket listens under a name of its own and only then takes its
    // path: a client that finds the path connects at once (bound at the
    // path, it would be refused until the listen, and a second listener
    // would take the file for a stale one).  A folder whose names leave no
    // room for the other name binds at the path itself.
    const std::string staging = StagingPath(path);
    sockaddr_un stagingAddress;
    const bool staged = FillAddress(staging, stagingAddress);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!staged) {
            const int fd = BoundListener(address, path.c_str(), backlog);
            if (fd >= 0 || errno != EADDRINUSE) return fd;
        } else {
            // The name is this process's: a file under it is left by a
            // process that had the same number and is gone.
            unlink(staging.c_str());
            const int fd = BoundListener(stagingAddress, staging.c_str(), backlog);
            if (fd < 0) return -1;
            if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return fd;
            const int saved = errno;
            unlink(staging.c_str());
            close(fd);
            errno = saved == EEXIST ? EADDRINUSE : saved;
            if (saved != EEXIST) return -1;
        }
        // A socket file of a listener that is gone is replaced; any other
        // file, or a live listener, stays.
        if (attempt > 0 || !IsSocketFile(path) || SomeoneListens(path)) {
            errno = EADDRINUSE;
            return -1;
        }
        if (unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    }
    return -1;
}

int AcceptUnixSocket(int listener) {
    int fd;
    do {
        fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EWOULDBLOCK) errno = EAGAIN;
    return fd;
}

int ConnectUnixSocket(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return -1;
    const int fd = NewSocket();
    if (fd < 0) return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return fd;
}

bool SetSocketNonBlocking(int fd, bool nonBlocking) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return wanted == flags || fcntl(fd, F_SETFL, wanted) == 0;
}

bool SocketPeerUid(int fd, uint32_t& uid) {
    bool ok = false;
    const ucred credentials = PeerCredentials(fd, ok);
    if (ok) uid = credentials.uid;
    return ok;
}

bool SocketPeerPid(int fd, int32_t& pid) {
    bool ok = false;
    const ucred credentials = PeerCredentials(fd, ok);
    if (ok) pid = credentials.pid;
    return ok;
}

uint32_t CurrentUid() { return geteuid(); }

std::ptrdiff_t SendOnSocket(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                errno = EAGAIN;
                return static_cast<std::ptrdiff_t>(sent);
            }
            return -1;
        }
        sent += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(sent);
}

std::ptrdiff_t ReceiveFromSocket(int fd, void* data, std::size_t size) {
    ssize_t n;
    do {
        n = recv(fd, data, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EWOULDBLOCK) errno = EAGAIN;
    return n;
}

std::ptrdiff_t ReceiveFromSocketSpinning(int fd, void* data, std::size_t size, std::chrono::microseconds spin) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + spin;
    for (;;) {
        const std::ptrdiff_t n = ReceiveFromSocket(fd, data, size);
        if (n >= 0 || errno != EAGAIN || Clock::now() >= end) return n;
        sched_yield();
    }
}

void ShutdownSocket(int fd) { shutdown(fd, SHUT_RDWR); }

void CloseSocket(int fd) {
    if (fd >= 0) close(fd);
}

int WaitOnSockets(std::span<SocketWait> waits, std::chrono::milliseconds timeout, std::chrono::microseconds spin) {
    // A few descriptors (a client's one, the server's listener and its
    // usual connection) go on the stack: the wait follows every call.
    constexpr std::size_t kOnStack = 8;
    pollfd few[kOnStack];
    std::vector<pollfd> many;
    if (waits.size() > kOnStack) many.resize(waits.size());
    const std::span<pollfd> fds = waits.size() > kOnStack ? std::span<pollfd>(many) : std::span<pollfd>(few, waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) {
        fds[i].fd = waits[i].fd;
        fds[i].events = static_cast<short>(((waits[i].wanted & kSocketReadable) ? POLLIN : 0) |
                                           ((waits[i].wanted & kSocketWritable) ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    using Clock = std::chrono::steady_clock;
    const bool unlimited = timeout.count() < 0;
    const Clock::time_point deadline = Clock::now() + (unlimited ? Clock::duration::zero() : Clock::duration(timeout));
    int rc = 0;
    if (spin.count() > 0 && timeout.count() != 0) {
        const Clock::time_point spun = Clock::now() + spin;
        const Clock::time_point spinEnd = unlimited ? spun : std::min(spun, deadline);
        do {
            rc = poll(fds.data(), fds.size(), 0);
            if (rc < 0 && errno == EINTR) rc = 0;
            // The thread that is to send may wait for this processor: it
            // gets it at once (with nothing else to run, the yield returns
            // at once), not when the spin is over.
            if (rc == 0) sched_yield();
        } while (rc == 0 && Clock::now() < spinEnd);
    }
    while (rc == 0) {
        int wait = -1;
        if (!unlimited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, std::min<std::chrono::milliseconds::rep>(left.count(), 1 << 30)));
        }
        rc = poll(fds.data(), fds.size(), wait);
        if (rc >= 0 || errno != EINTR) break;
        rc = 0;
    }
    if (rc < 0) return -1;
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const short got = fds[i].revents;
        waits[i].happened = static_cast<uint16_t>(((got & POLLIN) ? kSocketReadable : 0) |
                                                  ((got & POLLOUT) ? kSocketWritable : 0) |
                                                  ((got & POLLHUP) ? kSocketHangUp : 0) |
                                                  ((got & (POLLERR | POLLNVAL)) ? kSocketError : 0));
    }
    return rc;
}

bool RemoveSocketFile(const std::string& path) { return IsSocketFile(path) && unlink(path.c_str()) == 0; }

}  // namespace platform
