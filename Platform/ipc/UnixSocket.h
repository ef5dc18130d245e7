#pragma once
// Local stream sockets (AF_UNIX) between processes of this account, as plain
// descriptors: listening, accepting, connecting, sending and receiving
// without blocking, waiting on several sockets at once, and the peer's
// account (SO_PEERCRED).  Every descriptor is close-on-exec; sends never
// raise SIGPIPE.  Failures answer -1 (or false) with errno set.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The account's private lock folder (the one named mutexes use:
// $XDG_RUNTIME_DIR/ozmar, else /tmp/ozmar-<uid>, mode 0700), made when
// missing; empty when it cannot be made or is not private.
std::string AccountLockFolder();

// Makes `path` a folder of this account with mode 0700 (when missing) and
// checks that it is one: a real directory, owned by this account, that no
// other account can enter.
bool MakePrivateFolder(const std::string& path);

// The longest socket path a listener or connection takes (without the
// terminator).
std::size_t MaxSocketPathLength();

// Creates a listening socket at `path` with mode 0600, non-blocking.  A
// socket file left by a listener that is gone (a connect is refused) is
// replaced; a live listener gives -1 with EADDRINUSE; a path that is too
// long, ENAMETOOLONG.
int ListenUnixSocket(const std::string& path, int backlog);

// Accepts one waiting connection, non-blocking; -1 with EAGAIN when none
// waits.
int AcceptUnixSocket(int listener);

// Connects to the listener at `path`; the connection blocks (see
// SetSocketNonBlocking).  -1 with ENOENT or ECONNREFUSED when nobody
// listens there.
int ConnectUnixSocket(const std::string& path);

bool SetSocketNonBlocking(int fd, bool nonBlocking);

// The account of the process at the other end; false when the kernel does
// not tell.
bool SocketPeerUid(int fd, uint32_t& uid);
// The process id at the other end (as the kernel recorded it at connect).
bool SocketPeerPid(int fd, int32_t& pid);
// This process's effective account.
uint32_t CurrentUid();

// Sends as much of the bytes as the socket takes: the count sent (0 when a
// non-blocking socket is full, errno EAGAIN), or -1.  A blocking socket
// sends all or fails.
std::ptrdiff_t SendOnSocket(int fd, const void* data, std::size_t size);
// Receives what is there, up to `size` bytes: the count, 0 at the end of
// the stream, -1 on failure (EAGAIN when a non-blocking socket has
// nothing).
std::ptrdiff_t ReceiveFromSocket(int fd, void* data, std::size_t size);

// ReceiveFromSocket on a non-blocking socket that looks again, yielding
// the processor between looks, while nothing is there, for up to `spin`:
// data that comes meanwhile is taken by the look that finds it, without a
// wait to set up first.  After the spin, -1 with EAGAIN as ReceiveFromSocket.
std::ptrdiff_t ReceiveFromSocketSpinning(int fd, void* data, std::size_t size, std::chrono::microseconds spin);

// Ends both directions at once (a blocked receive on the socket returns 0);
// the descriptor stays open.
void ShutdownSocket(int fd);
void CloseSocket(int fd);

// Waiting on several descriptors: what to wait for and what happened.
enum SocketEvent : uint16_t {
    kSocketReadable = 1,  // data, a connection to accept, or the end of the stream
    kSocketWritable = 2,
    kSocketHangUp = 4,  // only in `happened`
    kSocketError = 8,   // only in `happened`
};

struct SocketWait {
    int fd = -1;
    uint16_t wanted = 0;
    uint16_t happened = 0;
};

// Waits until one of the descriptors has an event or the time is up
// (negative: no limit); interrupted waits continue.  The number of entries
// with events, 0 at the time-out, -1 on failure.
//
// With a `spin`, it first looks without sleeping, again and again, for up
// to that long (within the time-out): an event that comes meanwhile is
// taken at once, without the wake-up of a sleeping thread, which costs a
// round trip between two processes more than the rest of it.  The spin
// costs processor time, so it is for a wait that is likely to end soon.
int WaitOnSockets(std::span<SocketWait> waits, std::chrono::milliseconds timeout,
                  std::chrono::microseconds spin = std::chrono::microseconds::zero());

// Removes a socket file (only when `path` is one); false otherwise.
bool RemoveSocketFile(const std::string& path);

}  // namespace platform
