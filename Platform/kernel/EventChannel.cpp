/*
 * Carries framed events over one stream socket at a time. Send builds a whole frame and writes it
 * under the send lock, while the reader thread waits on the sockets, gathers bytes in a buffer and
 * hands each complete frame to the arrival function. The reader alone accepts and closes
 * connections while the channel lives; a failing Send merely shuts the socket down and leaves the
 * closing to it. The connection descriptor is the shared state, with -1 for no peer.
 */
#include "Platform/kernel/EventChannel.h"

#include <cerrno>
#include <cstring>

#include "Platform/kernel/Sync.h"
#include "Platform/kernel/UnixSocket.h"

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 12;  // frame length, message, data length

void PutU32(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t GetU32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

bool PeerIsThisAccount(int fd) {
    uint32_t uid = 0;
    return SocketPeerUid(fd, uid) && uid == CurrentUid();
}

}  // namespace

// The folder and its slash use up part of the longest socket path, and the name gets the rest:
// with a limit of 107 and a folder of 20 characters, 86 remain. A folder that fills the limit
// gives 0 instead of letting the unsigned subtraction wrap.
std::string EventChannel::SocketPath(const std::string& name) {
    const std::string folder = AccountLockFolder();
    if (folder.empty()) return {};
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
        errno = EACCES;
        return nullptr;
    }
    return std::unique_ptr<EventChannel>(new EventChannel(-1, fd, std::move(arrived), std::move(closed)));
}

// The thread starts in the body, when every member it reads has been initialised. A blocking
// connection lets Send write a frame whole; the reader waits for an event before it receives.
EventChannel::EventChannel(int listener, int connection, ArrivalFunction arrived, ClosedFunction closed)
    : m_listener(listener), m_connection(connection), m_arrived(std::move(arrived)), m_closed(std::move(closed)) {
    if (connection >= 0) SetSocketNonBlocking(connection, false);
    m_reader = std::thread([this] { ReadLoop(); });
}

// The order matters: the flag is set first, so the reader finds it when the shutdown wakes it from
// its unlimited wait. The descriptors are closed only after the join, because until then the
// reader may still use them, and a closed number could be given to another file.
EventChannel::~EventChannel() {
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_connection.load() >= 0) ShutdownSocket(m_connection.load());
        if (m_listener >= 0) ShutdownSocket(m_listener);
    }
    m_reader.join();
    if (m_connection.load() >= 0) CloseSocket(m_connection.load());
    if (m_listener >= 0) CloseSocket(m_listener);
}

bool EventChannel::Send(uint32_t message, const void* data, uint32_t length, int32_t dataWord) {
    if (length > kMaxEventData || (length > 0 && data == nullptr)) return false;
    // An event without data still carries the four-byte data word. Its frame length is 8 + 4 = 12
    // and it takes 16 bytes in all; 100 bytes of data give a frame length of 108 and 112 bytes in
    // all.
    const uint32_t payload = length > 0 ? length : 4;
    std::vector<unsigned char> frame(kHeaderSize + payload);
    PutU32(frame.data(), static_cast<uint32_t>(8 + payload));
    PutU32(frame.data() + 4, message);
    PutU32(frame.data() + 8, length);
    if (length > 0) {
        std::memcpy(frame.data() + kHeaderSize, data, length);
    } else {
        PutU32(frame.data() + kHeaderSize, static_cast<uint32_t>(dataWord));
    }
    std::lock_guard<std::mutex> lock(m_sendLock);
    const int fd = m_connection.load();
    if (fd < 0) return false;
    // After a part of a frame the peer could no longer tell where the next one starts, so the
    // connection is given up.
    if (SendOnSocket(fd, frame.data(), frame.size()) != static_cast<std::ptrdiff_t>(frame.size())) {
        // The reader sees the end and closes the connection.
        ShutdownSocket(fd);
        return false;
    }
    return true;
}

// Closing under the send lock keeps Send from writing to a descriptor that is already closed or
// reused. The closed function runs after the lock is released, so it may call Send, which then
// answers false, without a deadlock.
void EventChannel::CloseConnection() {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        fd = m_connection.exchange(-1);
        if (fd >= 0) CloseSocket(fd);
    }
    if (fd >= 0 && m_closed) m_closed();
}

bool EventChannel::TakeFrames(std::vector<unsigned char>& buffer) {
    std::size_t used = 0;
    while (buffer.size() - used >= kHeaderSize) {
        const unsigned char* at = buffer.data() + used;
        const uint32_t frameLength = GetU32(at);
        const uint32_t length = GetU32(at + 8);
        // Checked before the data has arrived, so a bad length cannot make the buffer grow without
        // end. The size limit comes first, which also keeps 8 + length from overflowing. Frames
        // ahead of the malformed one have already been delivered.
        if (length > kMaxEventData || frameLength != 8 + (length > 0 ? length : 4)) return false;
        if (buffer.size() - used < 4 + static_cast<std::size_t>(frameLength)) break;
        ChannelEvent event;
        event.message = GetU32(at + 4);
        if (length > 0) {
            event.data.assign(at + kHeaderSize, at + kHeaderSize + length);
        } else {
            event.dataWord = static_cast<int32_t>(GetU32(at + kHeaderSize));
        }
        used += 4 + static_cast<std::size_t>(frameLength);
        if (m_arrived) m_arrived(std::move(event));
    }
    // The start of an incomplete frame stays at the front for the next receive to continue.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

void EventChannel::ReadLoop() {
    std::vector<unsigned char> buffer;
    unsigned char chunk[16384];
    const bool listening = m_listener >= 0;
    while (!m_stopping) {
        SocketWait waits[2];
        std::size_t count = 0;
        const int connection = m_connection.load();
        // The connection goes before the listener, so when the old peer's end and a new peer show
        // up in one round, the old connection is closed first and the new one can be taken.
        if (connection >= 0) waits[count++] = {connection, kSocketReadable, 0};
        if (listening) waits[count++] = {m_listener, kSocketReadable, 0};
        if (count == 0) break;  // a connecting channel whose connection ended
        if (WaitOnSockets(std::span<SocketWait>(waits, count), std::chrono::milliseconds(-1)) < 0) break;
        if (m_stopping) break;
        for (std::size_t i = 0; i < count; ++i) {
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
                // AcceptUnixSocket gives a non-blocking socket, on which a full socket would make
                // Send come up short and drop the peer.
                SetSocketNonBlocking(accepted, false);
                buffer.clear();
                m_connection = accepted;
                continue;
            }
            const std::ptrdiff_t got = ReceiveFromSocket(waits[i].fd, chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                CloseConnection();
                buffer.clear();
                continue;
            }
            buffer.insert(buffer.end(), chunk, chunk + got);
            if (!TakeFrames(buffer)) {
                CloseConnection();
                buffer.clear();
            }
        }
    }
}

}  // namespace platform
