#include "Tools/Ordavest/process/ServerLoop.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "Platform/ipc/SharedPage.h"
#include "Platform/ipc/UnixSocket.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/process/CallDispatcher.h"
#include "Tools/Ordavest/query/QueryCursor.h"

namespace ordavest {

namespace {

std::atomic<ServerLoop*> g_active{nullptr};

// How long the loop waits at most before it looks at the thread's window
// messages, which wake no socket wait.
constexpr int kMessagePollMs = 100;
constexpr std::size_t kReadChunk = ServerLoop::kReadShare;
// How long the wait after an answer looks for the next call before it
// sleeps.  Waking the sleeping server costs a round trip about a third of
// its time; a client busy with something else costs the server this much
// processor time once.
constexpr std::chrono::microseconds kNextCallSpin(50);

// Takes and dispatches the thread's waiting window messages.  A quit
// message is taken off the queue like any other but not lost: true, with its
// exit code, when one was taken.
bool DrainWindowMessages(WPARAM& quitCode) {
    bool quit = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD)) {
        if (GetMessageA(&message, nullptr, 0, 0) == 0) {
            quit = true;
            quitCode = message.wParam;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return quit;
}

}  // namespace

struct ServerLoop::Connection {
    int fd = -1;
    protocol::FrameReader reader;
    bool hasFrame = false;  // `body` holds the next request
    std::vector<uint8_t> body;
    std::vector<uint8_t> out;  // replies not yet sent, from outStart
    std::size_t outStart = 0;
    HandleTable table;
    bool hello = false;
    // The generation page goes with the next bytes sent (the hello reply).
    bool sendPage = false;
    bool busy = false;   // a call of this connection runs
    bool ended = false;  // the client closed its side: serve what came, then close
    bool closed = false;
    std::size_t partialBytes = 0;  // the reader's bytes, as counted in m_partialBytes
    uint64_t readRound = 0;        // the round of reads that readInRound counts
    std::size_t readInRound = 0;   // bytes received in that round
    uint64_t sendRound = 0;        // the round of reads that sentInRound counts
    std::size_t sentInRound = 0;   // bytes sent in that round

    std::size_t Unsent() const { return out.size() - outStart; }
};

ServerLoop::ServerLoop(ServerModule& module) : m_module(module), m_monitor(module, [this] { return MonitorHeld(); }) {}

ServerLoop::~ServerLoop() {
    Close();
    ServerLoop* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

ServerLoop* ServerLoop::Active() { return g_active.load(std::memory_order_acquire); }

bool ServerLoop::Listen(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    m_listener = platform::ListenUnixSocket(path, 64);
    if (m_listener < 0) return false;
    m_path = path;
    return true;
}

bool ServerLoop::MonitorHeld() const { return ConnectionCount() > 0 || ShutdownMonitor::MonitorMutexExists(); }

void ServerLoop::Run() {
    g_active.store(this, std::memory_order_release);
    // Makes the thread's message queue, so that other threads can post to it.
    MSG peeked;
    PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE);
    while (!Turn()) {}
    g_active.store(nullptr, std::memory_order_release);
}

bool ServerLoop::Turn() {
    // A quit that a drain took ends the loop before anything else.
    if (std::exchange(m_quitTaken, false)) return true;
    // The lines traced outside the calls (connections refused or closed,
    // the budget's evictions) are made durable together when the turn ends:
    // one sync a turn rather than one a line, which clients connecting again
    // as fast as they are closed would make the turn wait for.
    TraceLog::SyncGroup traceLines;
    const bool waiting = std::any_of(m_connections.begin(), m_connections.end(),
                                     [](const auto& c) { return c->hasFrame && !c->closed; });
    int timeout = 0;
    if (!waiting && m_releases.Empty() && !WalkAheadWaiting()) {
        const DWORD deadline = m_monitor.TimeToDeadline(m_module.Clock().Now());
        timeout = static_cast<int>(std::min<DWORD>(deadline, kMessagePollMs));
    }
    // A client that had an answer often sends its next call within
    // microseconds: the wait looks for it a while before it sleeps.
    WaitAndRead(timeout, std::exchange(m_answered, false) ? kNextCallSpin : std::chrono::microseconds::zero());
    // While no request waits, one walk's next block is prepared: a
    // request that comes meanwhile waits one block at most.
    if (std::none_of(m_connections.begin(), m_connections.end(),
                     [](const auto& c) { return c->hasFrame && !c->closed; }))
        PrepareWalkAhead();
    bool quit = ServeRound(true);
    RemoveClosed();
    // Between two rounds: a request that comes meanwhile waits one slice.
    if (!quit) m_releases.ReleaseSlice(m_module.Clock());
    PumpWindowMessages(quit);
    if (m_monitor.Poll(m_module.Clock().Now())) quit = true;
    return quit;
}

void ServerLoop::Drain() {
    // A long call drains between its steps: its trace lines so far go to disk.
    TraceLog::sf_SyncPending();
    WaitAndRead(0);
    ServeRound(false);
    WPARAM quitCode = 0;
    if (DrainWindowMessages(quitCode)) m_quitTaken = true;
}

void DrainServerQueue() {
    if (ServerLoop* loop = ServerLoop::Active()) {
        loop->Drain();
        return;
    }
    // No loop to tell: the quit goes back to the thread's queue, after the
    // messages the drain took.
    WPARAM quitCode = 0;
    if (DrainWindowMessages(quitCode)) PostQuitMessage(static_cast<int>(quitCode));
}

ServerLoop::Connection* ServerLoop::SoleReader() {
    Connection* reader = nullptr;
    for (auto& connection : m_connections) {
        if (connection->closed) continue;
        if (reader != nullptr) return nullptr;
        reader = connection.get();
    }
    if (reader == nullptr || reader->hasFrame || reader->ended || reader->Unsent() > 0) return nullptr;
    return reader;
}

void ServerLoop::WaitAndRead(int timeoutMs, std::chrono::microseconds spin) {
    // Every connection has its share of reads again.
    ++m_readRound;
    // With one client, which has its answer: the spin looks for its next
    // call with the receive itself, one system call when the call is there
    // rather than a wait and then a receive.  A connection that comes
    // meanwhile is taken by the wait after the spin.
    if (spin.count() > 0 && timeoutMs != 0) {
        if (Connection* reader = SoleReader()) {
            ReadFrom(*reader, spin);
            if (reader->hasFrame || reader->closed) return;
            spin = std::chrono::microseconds::zero();
        }
    }
    // Kept from turn to turn: a turn follows every request.
    std::vector<platform::SocketWait>& waits = m_waits;
    std::vector<Connection*>& owners = m_waitOwners;
    waits.clear();
    owners.clear();
    if (m_listener >= 0) {
        waits.push_back({m_listener, platform::kSocketReadable, 0});
        owners.push_back(nullptr);
    }
    for (auto& connection : m_connections) {
        if (connection->closed) continue;
        uint16_t wanted = 0;
        if (!connection->hasFrame && !connection->ended) wanted |= platform::kSocketReadable;
        if (connection->Unsent() > 0) wanted |= platform::kSocketWritable;
        if (wanted == 0) continue;
        waits.push_back({connection->fd, wanted, 0});
        owners.push_back(connection.get());
    }
    if (platform::WaitOnSockets(waits, std::chrono::milliseconds(timeoutMs), spin) <= 0) return;
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const uint16_t happened = waits[i].happened;
        if (happened == 0) continue;
        Connection* connection = owners[i];
        if (connection == nullptr) {
            Accept();
            continue;
        }
        if (connection->closed) continue;
        if (happened & platform::kSocketWritable) Flush(*connection);
        if (!connection->closed &&
            (happened & (platform::kSocketReadable | platform::kSocketHangUp | platform::kSocketError))) {
            ReadFrom(*connection);
        }
    }
}

void ServerLoop::Accept() {
    // Refused connections count too: each costs an accept and a close.
    for (std::size_t accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
        const int fd = platform::AcceptUnixSocket(m_listener);
        if (fd < 0) return;
        uint32_t uid = 0;
        if (!platform::SocketPeerUid(fd, uid) || uid != platform::CurrentUid()) {
            WY_TRACE(0, "Ordavest: refused a connection of another account (uid %u)", uid);
            platform::CloseSocket(fd);
            continue;
        }
        if (ConnectionCount() >= kMaxConnections) {
            WY_TRACE(0, "Ordavest: refused a connection, %u connections are open", unsigned(kMaxConnections));
            platform::CloseSocket(fd);
            continue;
        }
        platform::SetSocketNonBlocking(fd, true);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        m_connections.push_back(std::move(connection));
        m_openConnections.fetch_add(1, std::memory_order_acq_rel);
        ReadFrom(*m_connections.back());  // what it sent already waits too
    }
}

void ServerLoop::ReadFrom(Connection& connection, std::chrono::microseconds spin) {
    // One buffer for every read: a read follows each reply.
    static thread_local std::vector<uint8_t> chunk(kReadChunk);
    while (!connection.hasFrame && !connection.closed) {
        const protocol::FrameReader::Status status = connection.reader.Next(connection.body);
        CountPartial(connection);
        switch (status) {
            case protocol::FrameReader::Status::kFrame: connection.hasFrame = true; return;
            case protocol::FrameReader::Status::kBad:
                CloseConnection(connection, "a frame outside the allowed sizes");
                return;
            case protocol::FrameReader::Status::kNeedMore: break;
        }
        if (connection.ended) {
            CloseConnection(connection, nullptr);
            return;
        }
        // The connection's share of this round is read: the rest waits in
        // the socket, whose wait reports it again next turn.
        if (connection.readRound != m_readRound) {
            connection.readRound = m_readRound;
            connection.readInRound = 0;
        }
        if (connection.readInRound >= kReadShare) return;
        const std::size_t room = std::min(chunk.size(), kReadShare - connection.readInRound);
        const std::ptrdiff_t got =
            spin.count() > 0
                ? platform::ReceiveFromSocketSpinning(connection.fd, chunk.data(), room,
                                                      std::exchange(spin, std::chrono::microseconds::zero()))
                : platform::ReceiveFromSocket(connection.fd, chunk.data(), room);
        if (got > 0) {
            connection.readInRound += static_cast<std::size_t>(got);
            m_receivedBytes += static_cast<uint64_t>(got);
            connection.reader.Append(std::span<const uint8_t>(chunk.data(), static_cast<std::size_t>(got)));
            CountPartial(connection);
            if (!KeepPartialFramesInBudget(connection)) return;
        } else if (got == 0) {
            connection.ended = true;  // what is buffered is still served
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return;
        } else {
            CloseConnection(connection, nullptr);
            return;
        }
    }
}

void ServerLoop::CountPartial(Connection& connection) {
    const std::size_t held = connection.closed ? 0 : connection.reader.Buffered();
    m_partialBytes = m_partialBytes - connection.partialBytes + held;
    if (connection.partialBytes == 0 && held > 0) ++m_partialHolders;
    if (connection.partialBytes > 0 && held == 0) --m_partialHolders;
    connection.partialBytes = held;
}

bool ServerLoop::KeepPartialFramesInBudget(Connection& reading) {
    // Bytes that complete the frame being read leave the reader at its next
    // Next; only a frame still missing bytes counts against the reader.
    if (m_partialBytes <= m_partialBudget || reading.reader.Missing() == 0) return true;
    const std::size_t share = m_partialBudget / m_partialHolders;
    if (reading.partialBytes > share) {
        const std::string reason = "its partial frame (" + std::to_string(reading.partialBytes) +
                                   " bytes) passes its share (" + std::to_string(share) +
                                   " bytes) of the budget of all partial frames";
        CloseConnection(reading, reason.c_str());
        return false;
    }
    // The reader is within its share; past the bound, the largest holder
    // holds more than the average and so more than its share.
    const std::size_t bound = m_partialBudget + m_partialBudget / 4;
    while (m_partialBytes > bound) {
        Connection* largest = nullptr;
        for (auto& connection : m_connections) {
            if (connection->closed || connection->reader.Missing() == 0) continue;
            if (largest == nullptr || connection->partialBytes > largest->partialBytes) largest = connection.get();
        }
        if (largest == nullptr) break;
        const std::string reason = "its partial frame (" + std::to_string(largest->partialBytes) +
                                   " bytes) is the largest when all partial frames (" + std::to_string(m_partialBytes) +
                                   " bytes) pass their bound (" + std::to_string(bound) + " bytes)";
        CloseConnection(*largest, reason.c_str());
    }
    return !reading.closed;
}

bool ServerLoop::ServeRound(bool stopAtQuit) {
    const std::size_t count = m_connections.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t index = (m_nextServe + step) % count;
        Connection& connection = *m_connections[index];
        if (connection.closed || connection.busy || !connection.hasFrame) continue;
        ServeOne(connection);
        // A drain inside the call may have taken the quit already.
        if (stopAtQuit && (std::exchange(m_quitTaken, false) || TakeQuitMessage())) {
            m_nextServe = (index + 1) % count;
            return true;
        }
    }
    if (count > 0) m_nextServe = (m_nextServe + 1) % count;
    return false;
}

void ServerLoop::ServeOne(Connection& connection) {
    connection.hasFrame = false;
    const std::vector<uint8_t> body = std::move(connection.body);
    connection.body.clear();
    const std::optional<protocol::Request> request = protocol::DecodeRequest(body);
    if (!request) {
        CloseConnection(connection, "a request off its signature");
        return;
    }
    CallOutcome outcome;
    connection.busy = true;
    ++m_depth;
    const bool helloBefore = connection.hello;
    {
        // The call's trace lines are made durable together, before it answers.
        TraceLog::SyncGroup traceLines;
        DispatchRequest(connection.table, connection.hello, *request, outcome);
    }
    if (!helloBefore && connection.hello && GenerationPageDescriptor() >= 0) connection.sendPage = true;
    // Clients see every change of this call before its answer.
    PublishWriteGeneration();
    --m_depth;
    connection.busy = false;
    if (connection.closed) return;
    if (outcome.closeConnection) {
        CloseConnection(connection, "a request beyond its limits or before its hello");
        return;
    }
    if (outcome.reply) {
        std::vector<uint8_t> frame;
        const protocol::ReplyHeader header{request->header.callId, outcome.hr};
        if (!protocol::EncodeReply(header, *request->signature, outcome.outs, frame)) {
            // Outs too large for a frame: the call fails for the client.
            protocol::EncodeReply({request->header.callId, E_OUTOFMEMORY}, *request->signature, {}, frame);
        }
        connection.out.insert(connection.out.end(), frame.begin(), frame.end());
        Flush(connection);
        m_answered = true;
    }
    // The next request may already be buffered (a one-way release, or calls
    // sent together).  The socket itself is not read now: the client is
    // waiting for this reply, so a read would only find nothing; the next
    // wait reports what it sends.
    if (!connection.closed) TakeBuffered(connection);
}

void ServerLoop::TakeBuffered(Connection& connection) {
    if (connection.hasFrame || connection.reader.Buffered() == 0) {
        if (connection.ended && !connection.hasFrame) CloseConnection(connection, nullptr);
        return;
    }
    ReadFrom(connection);
}

void ServerLoop::Flush(Connection& connection) {
    // A client that reads while the server sends would otherwise take a
    // whole reply (up to 16 MiB), and more behind it, in one turn.
    if (connection.sendRound != m_readRound) {
        connection.sendRound = m_readRound;
        connection.sentInRound = 0;
    }
    while (connection.Unsent() > 0 && connection.sentInRound < kSendShare) {
        const std::size_t size = std::min(connection.Unsent(), kSendShare - connection.sentInRound);
        const std::ptrdiff_t sent =
            connection.sendPage
                ? platform::SendOnSocketWithDescriptor(connection.fd, connection.out.data() + connection.outStart, size,
                                                       GenerationPageDescriptor())
                : platform::SendOnSocket(connection.fd, connection.out.data() + connection.outStart, size);
        if (sent > 0) connection.sendPage = false;
        if (sent > 0) {
            connection.outStart += static_cast<std::size_t>(sent);
            connection.sentInRound += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
        CloseConnection(connection, nullptr);
        return;
    }
    if (connection.Unsent() == 0) {
        connection.out.clear();
        connection.outStart = 0;
    } else if (connection.Unsent() > kMaxUnsent) {
        CloseConnection(connection, "more unsent replies than allowed");
    } else if (connection.outStart > kReadChunk) {
        connection.out.erase(connection.out.begin(),
                             connection.out.begin() + static_cast<std::ptrdiff_t>(connection.outStart));
        connection.outStart = 0;
    }
}

void ServerLoop::CloseConnection(Connection& connection, const char* reason) {
    if (connection.closed) return;
    if (reason != nullptr) WY_TRACE(0, "Ordavest: closing a connection: %s", reason);
    connection.closed = true;
    m_openConnections.fetch_sub(1, std::memory_order_acq_rel);
    connection.hasFrame = false;
    platform::CloseSocket(connection.fd);
    connection.fd = -1;
    connection.out.clear();
    connection.outStart = 0;
    connection.reader = protocol::FrameReader();
    connection.body = std::vector<uint8_t>();
    CountPartial(connection);
    // A call of the connection may still run (a drain inside it closed the
    // connection): its objects go when the call is over.
    if (!connection.busy) m_releases.Add(connection.table.TakeAll());
}

void ServerLoop::RemoveClosed() {
    if (m_depth > 0) return;
    for (auto& connection : m_connections)
        if (connection->closed) m_releases.Add(connection->table.TakeAll());
    const std::size_t before = m_connections.size();
    std::erase_if(m_connections, [](const auto& c) { return c->closed; });
    if (m_connections.size() != before) m_nextServe = 0;
}

bool ServerLoop::TakeQuitMessage() {
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD) != FALSE;
}

void ServerLoop::PumpWindowMessages(bool& quit) {
    MSG message;
    while (!quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) {
            quit = true;
            break;
        }
        DispatchMessageA(&message);
    }
}

void ServerLoop::Close() {
    for (auto& connection : m_connections) {
        if (!connection->closed) {
            Flush(*connection);  // what the socket takes at once
            CloseConnection(*connection, nullptr);
        }
        m_releases.Add(connection->table.TakeAll());
    }
    m_connections.clear();
    // The server ends: nothing is left for later.
    m_releases.ReleaseAll();
    if (m_listener >= 0) {
        platform::CloseSocket(m_listener);
        m_listener = -1;
        platform::RemoveSocketFile(m_path);
    }
}

}  // namespace ordavest
