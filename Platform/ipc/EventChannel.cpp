/*
 * Carries framed events over one stream socket, with sending done on the caller's thread and
 * receiving on a reader thread. Listen and Connect both end in the private constructor, which
 * starts that thread; it waits on the sockets, accepts a peer if listening, and feeds received
 * bytes through a frame reader to the arrival function. The connection descriptor is the shared
 * state: -1 means no peer, and the send lock keeps it from being closed while a frame is being
 * written. A listening channel goes on to accept another peer after one ends, while a connecting
 * channel's reader stops.
 */
#include "Platform/ipc/EventChannel.h"

#include <cerrno>
#include <cstring>

#include "Platform/kernel/Sync.h"
#include "Platform/ipc/UnixSocket.h"

namespace platform {

namespace {

// Credentials that cannot be read count as another account.
bool PeerIsThisAccount(int fd) {
    uint32_t uid = 0;
    return SocketPeerUid(fd, uid) && uid == CurrentUid();
}

}  // namespace

std::string EventChannel::SocketPath(const std::string& name) {
    const std::string folder = AccountLockFolder();
    if (folder.empty()) return {};
    // The 1 is the slash between folder and name. With a limit of 107 and a folder of 40
    // characters, 66 are left for the escaped name; a folder that fills the limit gives 0 instead
    // of wrapping the unsigned subtraction.
    const std::size_t room = MaxSocketPathLength() > folder.size() + 1 ? MaxSocketPathLength() - folder.size() - 1 : 0;
    return folder + "/" + EscapeObjectName("events-", name, room);
}

std::unique_ptr<EventChannel> EventChannel::Listen(const std::string& name, ArrivalFunction arrived,
                                                   ClosedFunction closed) {
    const std::string path = SocketPath(name);
    if (path.empty()) {
        errno = EACCES;
        return nullptr;
    }
    const int listener = ListenUnixSocket(path, 4);
    if (listener < 0) return nullptr;
    return std::unique_ptr<EventChannel>(new EventChannel(listener, -1, std::move(arrived), std::move(closed)));
}

std::unique_ptr<EventChannel> EventChannel::Connect(const std::string& name, ArrivalFunction arrived,
                                                    ClosedFunction closed) {
    const std::string path = SocketPath(name);
    if (path.empty()) {
        errno = EACCES;
        return nullptr;
    }
    const int fd = ConnectUnixSocket(path);
    if (fd < 0) return nullptr;
    if (!PeerIsThisAccount(fd)) {
        CloseSocket(fd);
        // Set after the close, which may itself change errno.
        errno = EACCES;
        return nullptr;
    }
    return std::unique_ptr<EventChannel>(new EventChannel(-1, fd, std::move(arrived), std::move(closed)));
}

EventChannel::EventChannel(int listener, int connection, ArrivalFunction arrived, ClosedFunction closed)
    : m_listener(listener), m_connection(connection), m_arrived(std::move(arrived)), m_closed(std::move(closed)) {
    // Send takes a short count for a broken connection, so the socket has to block until the whole
    // frame is written; a non-blocking one could stop halfway just because its buffer is full.
    if (connection >= 0) SetSocketNonBlocking(connection, false);
    m_reader = std::thread([this] { ReadLoop(); });
}

EventChannel::~EventChannel() {
    // Set before the shutdowns, so that the reader they wake finds the flag and leaves its loop.
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_connection.load() >= 0) ShutdownSocket(m_connection.load());
        if (m_listener >= 0) ShutdownSocket(m_listener);
    }
    // The descriptors are closed only after the join: the reader may still be using them, and a
    // closed number could be given to another file in the meantime.
    m_reader.join();
    if (m_connection.load() >= 0) CloseSocket(m_connection.load());
    if (m_listener >= 0) CloseSocket(m_listener);
}

bool EventChannel::Send(uint32_t message, const void* data, uint32_t length, int32_t dataWord) {
    if (length > kMaxEventData || (length > 0 && data == nullptr)) return false;
    const std::vector<unsigned char> frame = EncodeEventFrame(message, data, length, dataWord);
    std::lock_guard<std::mutex> lock(m_sendLock);
    const int fd = m_connection.load();
    if (fd < 0) return false;
    // After a partly written frame the peer would take the start of the next one for the missing
    // bytes, so the stream cannot be continued.
    if (SendOnSocket(fd, frame.data(), frame.size()) != static_cast<std::ptrdiff_t>(frame.size())) {
        // The reader sees the end and closes the connection.
        ShutdownSocket(fd);
        return false;
    }
    return true;
}

void EventChannel::CloseConnection() {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        // The exchange and the close share the lock with Send, which therefore sees either an open
        // descriptor or -1. The closed function runs after the lock is released, so it can call
        // Send (which answers false) without deadlock.
        fd = m_connection.exchange(-1);
        if (fd >= 0) CloseSocket(fd);
    }
    if (fd >= 0 && m_closed) m_closed();
}

// One read may hold several frames or only part of one, so this drains the reader until it asks
// for more bytes.
bool EventChannel::TakeFrames(EventFrameReader& reader) {
    for (;;) {
        ChannelEvent event;
        switch (reader.Next(event)) {
        case EventFrameReader::Status::kEvent:
            if (m_arrived) m_arrived(std::move(event));
            break;
        case EventFrameReader::Status::kMore:
            return true;
        case EventFrameReader::Status::kMalformed:
            return false;
        }
    }
}

void EventChannel::ReadLoop() {
    EventFrameReader reader;
    unsigned char chunk[16384];
    const bool listening = m_listener >= 0;
    while (!m_stopping) {
        SocketWait waits[2];
        std::size_t count = 0;
        const int connection = m_connection.load();
        // The connection goes in ahead of the listener. If one round brings both the old peer's
        // end and a new peer, the read frees the place before the accept below tests it.
        if (connection >= 0) waits[count++] = {connection, kSocketReadable, 0};
        if (listening) waits[count++] = {m_listener, kSocketReadable, 0};
        if (count == 0) break;  // a connecting channel whose connection ended
        if (WaitOnSockets(std::span<SocketWait>(waits, count), std::chrono::milliseconds(-1)) < 0) break;
        if (m_stopping) break;
        for (std::size_t i = 0; i < count; ++i) {
            // A hang-up or an error also counts as happened; the read that follows then reports
            // it.
            if (waits[i].happened == 0) continue;
            if (waits[i].fd == m_listener) {
                const int accepted = AcceptUnixSocket(m_listener);
                if (accepted < 0) {
                    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                        m_stopping = true;  // the listener was shut down
                    }
                    continue;
                }
                if (m_stopping || m_connection.load() >= 0 || !PeerIsThisAccount(accepted)) {
                    CloseSocket(accepted);
                    continue;
                }
                SetSocketNonBlocking(accepted, false);
                // Bytes left over from the previous peer must not be joined to the new peer's
                // first frame.
                reader = EventFrameReader();
                m_connection = accepted;
                continue;
            }
            const std::ptrdiff_t got = ReceiveFromSocket(waits[i].fd, chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                CloseConnection();
                reader = EventFrameReader();
                continue;
            }
            reader.Append(std::span<const unsigned char>(chunk, static_cast<std::size_t>(got)));
            if (!TakeFrames(reader)) {
                CloseConnection();
                reader = EventFrameReader();
            }
        }
    }
}

}  // namespace platform
