#pragma once
// Events between two processes of this account: a stream socket in the
// account's lock folder, named after the channel the way named mutexes are
// ("events-" and the escaped name), carrying the frames of EventFrames.h.  One side listens (the process that serves the
// channel), the other connects.  A listener serves one peer at a time;
// connections from another account, and a second connection while one is
// served, are closed at once.
//
// Ownership and threads: a channel owns its socket and one reader thread,
// which hands every arrival, in order, to the arrival function and reports
// the end of a connection to the closed function; both run on that thread
// and must not destroy the channel.  Send may be called from any thread
// (sends are serialised).  The destructor ends the reader thread.
//
// A peer that sends a malformed frame (a length that disagrees with its
// data length, more data than kMaxEventData) is cut off.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/EventFrames.h"

namespace platform {

class EventChannel {
public:
    using ArrivalFunction = std::function<void(ChannelEvent&&)>;
    using ClosedFunction = std::function<void()>;

    // The socket path of a channel name; empty when the lock folder cannot
    // be used.
    static std::string SocketPath(const std::string& name);

    // Listens under the name.  Null (with errno) when the socket cannot be
    // made, e.g. EADDRINUSE while another process serves the name.
    static std::unique_ptr<EventChannel> Listen(const std::string& name, ArrivalFunction arrived,
                                                ClosedFunction closed = {});
    // Connects to the process that serves the name; null (with errno) when
    // nobody listens there or the listener runs under another account
    // (EACCES).
    static std::unique_ptr<EventChannel> Connect(const std::string& name, ArrivalFunction arrived,
                                                 ClosedFunction closed = {});

    ~EventChannel();
    EventChannel(const EventChannel&) = delete;
    EventChannel& operator=(const EventChannel&) = delete;

    // Sends one event to the peer: true when it was written whole.  False
    // with no peer connected, with data longer than kMaxEventData, or when
    // the connection broke (it is then closed).
    bool Send(uint32_t message, const void* data, uint32_t length, int32_t dataWord);
    // Whether a peer is connected now.
    bool IsConnected() const { return m_connection.load() >= 0; }

private:
    EventChannel(int listener, int connection, ArrivalFunction arrived, ClosedFunction closed);
    void ReadLoop();
    // Hands on the events that are complete in the reader; false when the
    // peer sent a malformed frame.
    bool TakeFrames(EventFrameReader& reader);
    void CloseConnection();

    int m_listener;
    std::atomic<int> m_connection;
    ArrivalFunction m_arrived;
    ClosedFunction m_closed;
    std::mutex m_sendLock;  // one frame at a time; guards closing the connection
    std::atomic<bool> m_stopping{false};
    std::thread m_reader;
};

}  // namespace platform
