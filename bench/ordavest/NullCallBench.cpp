// The database server's null call: IADOEngine::AddInstance through the
// client library's proxy, over the real socket and codec, against a
// minimal responder thread that decodes each request and encodes its reply
// as the server does; the peer is the same request frame echoed back by
// socat (Debian's socat, from tools/setup-debian --bench) over a Unix
// socket.  Both measure one frame out and one frame back per iteration.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/kernel/UnixSocket.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/SocatEcho.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/protocol/WireCodec.h"

namespace {

using namespace ordavest;

// A private folder for the sockets, removed at the end.
class SocketFolder : public bench_support::BenchFolder {
public:
    SocketFolder() : BenchFolder("ordavest-bench-") {}
};

// Answers every request of one connection: hello, create instance, and
// S_OK for everything else, as the server's loop does for a null call.
class Responder {
public:
    explicit Responder(const std::string& path) : listener_(platform::ListenUnixSocket(path, 4)) {
        if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
    }
    ~Responder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        platform::CloseSocket(listener_);
    }
    bool ok() const { return listener_ >= 0; }

private:
    void Serve() {
        int fd = -1;
        while (!stop_ && fd < 0) {
            platform::SocketWait wait{listener_, platform::kSocketReadable};
            if (platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(20)) > 0)
                fd = platform::AcceptUnixSocket(listener_);
        }
        if (fd < 0) return;
        platform::SetSocketNonBlocking(fd, false);
        protocol::FrameReader reader;
        std::vector<uint8_t> body, frame;
        uint8_t buffer[65536];
        for (;;) {
            const std::ptrdiff_t n = platform::ReceiveFromSocket(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            reader.Append(std::span<const uint8_t>(buffer, static_cast<std::size_t>(n)));
            while (reader.Next(body) == protocol::FrameReader::Status::kFrame) {
                const std::optional<protocol::Request> request = protocol::DecodeRequest(body);
                if (!request || request->signature->oneWay) continue;
                std::vector<protocol::Value> outs;
                if (request->header.interfaceId == protocol::kControl) {
                    if (request->header.method == protocol::kHello) outs = {protocol::kProtocolVersion};
                    if (request->header.method == protocol::kCreateInstance) outs = {protocol::ObjectHandle{1}};
                }
                protocol::EncodeReply({request->header.callId, S_OK}, *request->signature, outs, frame);
                platform::SendOnSocket(fd, frame.data(), frame.size());
            }
        }
        platform::CloseSocket(fd);
    }

    int listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_NullCall_Ordavest(benchmark::State& state) {
    SocketFolder folder;
    Responder responder(folder / "server");
    if (!folder.ok() || !responder.ok()) {
        state.SkipWithError("cannot listen");
        return;
    }
    client::ClientOptions options;
    options.socketPath = folder / "server";
    options.spawnLockPath = folder / "spawn.lock";
    options.holdMonitorMutex = false;
    client::ForgetCurrentConnection();
    IADOEngine* engine = nullptr;
    if (FAILED(client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine, reinterpret_cast<void**>(&engine), options))) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (engine->AddInstance() != S_OK) {
            state.SkipWithError("call failed");
            break;
        }
    }
    engine->Release();
    client::ForgetCurrentConnection();
}
BENCHMARK(BM_NullCall_Ordavest);

void BM_NullCall_SocatEcho(benchmark::State& state) {
    std::vector<uint8_t> frame;
    protocol::EncodeRequest({1, 1, protocol::kEngine, 13}, {}, frame);
    bench_support::EchoThroughSocat(state, "ordavest-bench-", frame);
}
BENCHMARK(BM_NullCall_SocatEcho);

}  // namespace
