#pragma once
// A bare client of the server's socket for tests: it speaks the frames
// directly, so tests can send what no proxy would (foreign handles, frames
// beyond the limits, requests before the hello) and see the connection end.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ipc/UnixSocket.h"
#include "Tools/Ordavest/protocol/WireCodec.h"

namespace ordavesttest {

namespace wire = ordavest::protocol;

// The method number of IADOEngine::AddInstance, which tests send to take a
// second reference to an engine.
constexpr uint16_t kAddInstance = 13;

class WireTestClient {
public:
    explicit WireTestClient(const std::string& path) : fd_(platform::ConnectUnixSocket(path)) {}
    ~WireTestClient() {
        if (fd_ >= 0) platform::CloseSocket(fd_);
    }
    WireTestClient(const WireTestClient&) = delete;
    WireTestClient& operator=(const WireTestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool SendBytes(const std::vector<uint8_t>& bytes) {
        return fd_ >= 0 &&
               platform::SendOnSocket(fd_, bytes.data(), bytes.size()) == static_cast<std::ptrdiff_t>(bytes.size());
    }

    // Sends a request; false when it cannot be encoded or sent.
    bool Send(uint32_t handle, uint16_t interfaceId, uint16_t method, std::vector<wire::Value> ins) {
        std::vector<uint8_t> frame;
        if (!wire::EncodeRequest({++callId_, handle, interfaceId, method}, ins, frame)) return false;
        return SendBytes(frame);
    }

    // The next reply for a call of that interface and method; nothing when
    // the connection ends or no reply comes within the time.
    std::optional<wire::Reply> Receive(uint16_t interfaceId, uint16_t method,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::vector<uint8_t> body;
        if (!NextBody(body, timeout)) return std::nullopt;
        const wire::Signature* signature = wire::FindSignature(interfaceId, method);
        if (signature == nullptr) return std::nullopt;
        return wire::DecodeReply(body, *signature);
    }

    std::optional<wire::Reply> Call(uint32_t handle, uint16_t interfaceId, uint16_t method,
                                    std::vector<wire::Value> ins = {}) {
        if (!Send(handle, interfaceId, method, std::move(ins))) return std::nullopt;
        return Receive(interfaceId, method);
    }

    bool Hello() {
        const auto reply = Call(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}});
        return reply && reply->header.hr == 0;
    }
    // The handle of a new object of the class (0 on failure).
    uint32_t Create(uint16_t interfaceId) {
        const auto reply = Call(0, wire::kControl, wire::kCreateInstance, {int32_t{interfaceId}});
        if (!reply || reply->header.hr != 0 || reply->outs.size() != 1) return 0;
        return std::get<wire::ObjectHandle>(reply->outs[0]).handle;
    }
    bool Release(uint32_t handle, int32_t count) { return Send(handle, wire::kControl, wire::kRelease, {count}); }

    // Whether the server closes the connection within the time (replies
    // that still come are read and dropped).
    bool ClosedByServer(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        uint8_t buffer[4096];
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            platform::SocketWait wait{fd_, platform::kSocketReadable, 0};
            if (platform::WaitOnSockets({&wait, 1}, left) <= 0) continue;
            const std::ptrdiff_t got = platform::ReceiveFromSocket(fd_, buffer, sizeof buffer);
            if (got <= 0) return true;
        }
    }

private:
    bool NextBody(std::vector<uint8_t>& body, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            switch (reader_.Next(body)) {
                case wire::FrameReader::Status::kFrame: return true;
                case wire::FrameReader::Status::kBad: return false;
                case wire::FrameReader::Status::kNeedMore: break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (fd_ < 0 || left.count() <= 0) return false;
            platform::SocketWait wait{fd_, platform::kSocketReadable, 0};
            if (platform::WaitOnSockets({&wait, 1}, left) <= 0) continue;
            uint8_t buffer[65536];
            const std::ptrdiff_t got = platform::ReceiveFromSocket(fd_, buffer, sizeof buffer);
            if (got <= 0) return false;
            reader_.Append({buffer, static_cast<std::size_t>(got)});
        }
    }

    int fd_;
    uint32_t callId_ = 0;
    wire::FrameReader reader_;
};

}  // namespace ordavesttest
