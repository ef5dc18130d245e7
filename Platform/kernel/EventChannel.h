#pragma once
// Events between two processes of this account: a stream socket in the
// account's lock folder, named after the channel the way named mutexes are
// ("events-" and the escaped name), carrying frames of
//     u32 frame length (the bytes that follow it), u32 message,
//     u32 data length, then the data (at most kMaxEventData bytes), or the
//     32-bit data word when the data length is 0
// all little-endian.  One side listens (the process that serves the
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

namespace platform {

constexpr uint32_t kMaxEventData = 64 * 1024;

struct ChannelEvent {
    uint32_t message = 0;
    int32_t dataWord = 0;              // meaningful when data is empty
    std::vector<unsigned char> data;  // the block, when the event has one
};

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
    // Reads the frames that are complete in the buffer; false when the
    // peer sent a malformed one.
    bool TakeFrames(std::vector<unsigned char>& buffer);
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
