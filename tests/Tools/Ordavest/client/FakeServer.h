/*
 * Plays the server's end of the protocol on a real listening socket. Start opens the socket and a
 * thread that loops: accept, read, cut into frames, decode, record, answer. AnswerFor gives the
 * content of a reply, and the Answer's action decides whether it goes out whole, spoiled or not at
 * all. Tests watch from their own thread through the atomic counters and the locked request list;
 * the connections belong to the serving thread until Stop has joined it. stop_ is not set back, so
 * an object serves for one Start.
 */
#pragma once
// A listener that answers the client library's frames as a scripted server
// would: hello and create instance by itself, every other call through the
// test's handler.  It runs on a thread of its own over the real socket and
// codec, and records every request it decoded.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/UnixSocket.h"
#include "Tools/Ordavest/protocol/WireCodec.h"

namespace ordavesttest {

namespace protocol = ordavest::protocol;

struct Answer {
    enum Action {
        kReply,         // hr and outs
        kClose,         // the connection ends without a reply
        kOffSignature,  // a reply with a byte more than the signature has
        kWrongCallId,   // a reply for another call
        kHugeFrame,     // a length of 16 MiB + 1
    };
    HRESULT hr = S_OK;
    std::vector<protocol::Value> outs{};
    Action action = kReply;
};

class FakeServer {
public:
    using Handler = std::function<Answer(const protocol::Request&)>;

    FakeServer(std::string path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {}
    ~FakeServer() { Stop(); }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Starts listening and serving.
    bool Start() {
        // Listening begins before the thread does, so a client can connect as soon as Start
        // returns; the kernel queues it until the accept.
        listener_ = platform::ListenUnixSocket(path_, 8);
        if (listener_ < 0) return false;
        thread_ = std::thread([this] { Serve(); });
        return true;
    }

    void Stop() {
        // Nothing to do before Start or after an earlier Stop, so the destructor may follow an
        // explicit call.
        if (!thread_.joinable()) return;
        stop_ = true;
        // The join comes first: peers_ has no lock, and the thread may use it until it ends.
        thread_.join();
        for (Peer& peer : peers_) platform::CloseSocket(peer.fd);
        peers_.clear();
        platform::CloseSocket(listener_);
        platform::RemoveSocketFile(path_);
    }

    std::vector<protocol::Request> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The requests of one call.
    std::vector<protocol::Request> Requests(uint16_t interfaceId, uint16_t method) {
        std::vector<protocol::Request> found;
        for (const protocol::Request& r : Requests())
            if (r.header.interfaceId == interfaceId && r.header.method == method) found.push_back(r);
        return found;
    }
    int Accepted() const { return accepted_; }
    int Open() const { return open_; }

private:
    struct Peer {
        int fd;
        protocol::FrameReader reader;
    };

    void Serve() {
        while (!stop_) {
            // waits[0] is the listener and waits[i] is peers_[i - 1]; the pairing must hold for
            // the whole round.
            std::vector<platform::SocketWait> waits{{listener_, platform::kSocketReadable}};
            for (Peer& peer : peers_) waits.push_back({peer.fd, platform::kSocketReadable});
            // The 10 ms limit lets the loop see stop_ when nothing arrives.
            if (platform::WaitOnSockets(waits, std::chrono::milliseconds(10)) <= 0) continue;
            if (waits[0].happened) {
                const int fd = platform::AcceptUnixSocket(listener_);
                if (fd >= 0) {
                    platform::SetSocketNonBlocking(fd, false);
                    // Has no entry in waits yet, so it is first served in a later round.
                    peers_.push_back({fd, {}});
                    ++accepted_;
                    ++open_;
                }
            }
            for (std::size_t i = 1; i < waits.size(); ++i) {
                if (waits[i].happened && !ServePeer(peers_[i - 1])) {
                    platform::CloseSocket(peers_[i - 1].fd);
                    // Marked, not erased, since erasing here would shift the peers behind it
                    // against waits.
                    peers_[i - 1].fd = -1;
                    --open_;
                }
            }
            std::erase_if(peers_, [](const Peer& p) { return p.fd < 0; });
        }
    }

    // Reads what arrived and answers each whole request; false when the
    // connection is to end.
    bool ServePeer(Peer& peer) {
        uint8_t buffer[65536];
        const std::ptrdiff_t n = platform::ReceiveFromSocket(peer.fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        peer.reader.Append(std::span<const uint8_t>(buffer, static_cast<std::size_t>(n)));
        std::vector<uint8_t> body;
        protocol::FrameReader::Status status;
        // One read can bring several frames or part of one, which waits in the reader for the next
        // read.
        while ((status = peer.reader.Next(body)) == protocol::FrameReader::Status::kFrame) {
            std::optional<protocol::Request> request = protocol::DecodeRequest(body);
            if (!request) return false;
            {
                // Recorded before the answer goes out, so a client that has its reply finds the
                // request in the list. The handler runs outside the lock.
                std::lock_guard lock(mutex_);
                requests_.push_back(*request);
            }
            if (request->signature->oneWay) continue;
            Answer answer = AnswerFor(*request);
            std::vector<uint8_t> frame;
            switch (answer.action) {
            case Answer::kClose:
                return false;
            case Answer::kHugeFrame:
                // Low byte first: 0x01 + (0x01 << 24) = 16,777,217, one more than 16 MiB.
                frame = {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0};
                break;
            default: {
                protocol::ReplyHeader header{request->header.callId, answer.hr};
                if (answer.action == Answer::kWrongCallId) ++header.callId;
                if (!protocol::EncodeReply(header, *request->signature, answer.outs, frame)) return false;
                if (answer.action == Answer::kOffSignature) {
                    frame.push_back(0);
                    // Raises the length's low byte to cover the added one; there is no carry, so
                    // it suits frames whose low byte is below 255.
                    ++frame[0];
                }
            }
            }
            if (platform::SendOnSocket(peer.fd, frame.data(), frame.size()) != static_cast<std::ptrdiff_t>(frame.size()))
                return false;
        }
        // An unfinished frame keeps the connection; a bad one ends it.
        return status != protocol::FrameReader::Status::kBad;
    }

    Answer AnswerFor(const protocol::Request& request) {
        if (request.header.interfaceId == protocol::kControl) {
            if (request.header.method == protocol::kHello) return {S_OK, {protocol::kProtocolVersion}};
            // The first object is 1001, and the count goes on over all connections of this
            // listener.
            if (request.header.method == protocol::kCreateInstance) return {S_OK, {protocol::ObjectHandle{++lastHandle_}}};
        }
        return handler_ ? handler_(request) : Answer{E_NOTIMPL};
    }

    std::string path_;
    Handler handler_;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<Peer> peers_;
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
    uint32_t lastHandle_ = 1000;
    std::mutex mutex_;
    std::vector<protocol::Request> requests_;
};

}  // namespace ordavesttest
