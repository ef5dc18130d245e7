#pragma once
// The server's one thread of work: it waits on the listening socket, the
// connections and the lifetime monitor's next deadline, and serves the
// requests one at a time, taking one request from each connection in turn.
// Reads are shared out the same way: each turn receives at most kReadShare
// bytes from each connection, so a peer streaming a large (or endless)
// frame delays another client's call by one turn at most: a call of up to
// kReadShare bytes is read and answered in the turn it arrives, whatever
// the streaming peers send.  New connections too: each turn accepts at most
// kAcceptsPerTurn of them, and the rest wait in the listening socket's
// backlog, whose wait reports them again next turn; clients that connect as
// fast as the server takes (or closes) them cannot keep a turn from ending.
// And replies: each turn sends at most kSendShare bytes to each connection;
// what is left goes when its socket can take more, at the next turns.
// It also takes the thread's window messages; a quit message ends the loop
// after the reply in progress.  After an answer, the wait looks for the
// client's next call a little while before it sleeps.
//
// Connections come only from processes of the server's own account
// (SO_PEERCRED).  Limits: 256 connections, 65,536 handles and 32 MiB of
// unsent replies per connection, and a budget of 64 MiB for frames not yet
// whole, shared by the connections that hold one (below); a connection that
// exceeds one, sends a frame outside 8 bytes to 16 MiB or a request off its
// signature is closed, and the objects it held are released, as when the
// client goes away.  The objects of a connection that ended are released a
// slice at a time between rounds of requests (ReleaseQueue.h), so other
// clients go on being served.
//
// Partial frames: while all of them together stay within the budget, any
// connection may read.  Past it, each connection holding one has an equal
// share (the budget divided by their number): the connection whose read
// takes its frame past its share is closed, one within its share goes on.
// Past the bound, a quarter above the budget (80 MiB), the connection with
// the largest partial frame, which is past its share, is closed.  So the
// readers never hold more than the bound, and a call within its share is
// not dropped because others hold the budget.  Every connection is of the
// same account, so the share is per connection, not per peer.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ipc/UnixSocket.h"
#include "Tools/Ordavest/protocol/WireCodec.h"
#include "Tools/Ordavest/process/HandleTable.h"
#include "Tools/Ordavest/process/ReleaseQueue.h"
#include "Tools/Ordavest/process/ServerModule.h"
#include "Tools/Ordavest/process/ShutdownMonitor.h"

namespace ordavest {

class ServerLoop {
public:
    static constexpr std::size_t kMaxConnections = 256;
    static constexpr std::size_t kMaxUnsent = 32u * 1024 * 1024;
    // The budget of partial frames; their bound is a quarter above it.
    static constexpr std::size_t kMaxPartialFrames = 64u * 1024 * 1024;
    // The bytes received from one connection in one turn (one receive).
    static constexpr std::size_t kReadShare = 64u * 1024;
    // The new connections one turn accepts (a quarter of the backlog).
    static constexpr std::size_t kAcceptsPerTurn = 16;
    // The bytes sent to one connection in one turn: about what its socket
    // takes at once (the kernel's default send buffer is 208 KiB), so a
    // client that reads its reply only once it has sent its call waits for
    // no more turns than before.
    static constexpr std::size_t kSendShare = 256u * 1024;

    explicit ServerLoop(ServerModule& module);
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    ShutdownMonitor& Monitor() { return m_monitor; }

    // Replaces the budget of partial frames (kMaxPartialFrames); for tests,
    // before the loop runs.
    void SetPartialFrameBudget(std::size_t bytes) { m_partialBudget = bytes; }

    // Listens at `path`.  False (errno set) when the socket cannot be made.
    bool Listen(const std::string& path);

    // Serves until the monitor ends the server or a quit message is taken.
    void Run();

    // One turn of Run: waits for sockets (not while requests or releases
    // wait; otherwise at most until the monitor's next deadline), serves
    // one request of each connection, releases one slice of the objects of
    // connections that ended, takes the thread's window messages and asks
    // the monitor.  True when the server is to end.
    bool Turn();

    // Serves the requests that wait already (one per connection; not those
    // of connections whose call is running) and the thread's window
    // messages, without waiting.  A quit message taken here is kept: the
    // loop ends once the running call has returned (or at its next turn).
    void Drain();

    // Closes every connection, releasing its objects, and the listening
    // socket, and removes the socket file.
    void Close();

    // Open connections; may be read from any thread.
    std::size_t ConnectionCount() const { return m_openConnections.load(std::memory_order_acquire); }

    // Bytes received from all connections so far; read on the loop's thread.
    uint64_t ReceivedBytes() const { return m_receivedBytes; }

    // Objects of ended connections that wait to be released.
    std::size_t PendingReleases() const { return m_releases.size(); }

    // The loop that is running on this process's server thread, or null.
    static ServerLoop* Active();

private:
    struct Connection;

    void WaitAndRead(int timeoutMs, std::chrono::microseconds spin = std::chrono::microseconds::zero());
    void Accept();
    // Reads what the connection has, at most its share of the round of
    // reads; with a spin, the first receive looks again for that long while
    // nothing is there.
    void ReadFrom(Connection& connection, std::chrono::microseconds spin = std::chrono::microseconds::zero());
    // The one open connection when it waits for its next request only
    // (nothing buffered or unsent), else null.
    Connection* SoleReader();
    void TakeBuffered(Connection& connection);
    void ServeOne(Connection& connection);
    bool ServeRound(bool stopAtQuit);
    void Flush(Connection& connection);
    void CloseConnection(Connection& connection, const char* reason);
    void CountPartial(Connection& connection);
    bool KeepPartialFramesInBudget(Connection& reading);
    void RemoveClosed();
    bool TakeQuitMessage();
    void PumpWindowMessages(bool& quit);
    bool MonitorHeld() const;

    ServerModule& m_module;
    ShutdownMonitor m_monitor;
    int m_listener = -1;
    std::string m_path;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<platform::SocketWait> m_waits;  // WaitAndRead's, kept between turns
    std::vector<Connection*> m_waitOwners;
    std::atomic<std::size_t> m_openConnections{0};
    ReleaseQueue m_releases;
    std::size_t m_partialBudget = kMaxPartialFrames;
    std::size_t m_partialBytes = 0;    // bytes the connections' frame readers hold
    std::size_t m_partialHolders = 0;  // connections whose frame reader holds any
    std::size_t m_nextServe = 0;
    uint64_t m_readRound = 0;  // counts the waits: each gives every connection its read and send shares
    uint64_t m_receivedBytes = 0;
    int m_depth = 0;           // nesting of calls (a drain inside a call serves further calls)
    bool m_quitTaken = false;  // a drain took the quit message
    bool m_answered = false;   // the last turn sent an answer
};

// The drain of the running server loop (ServerLoop::Drain); without one, the
// thread's window messages only, a quit message among them posted again.
void DrainServerQueue();

}  // namespace ordavest
