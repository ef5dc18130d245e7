// Another client's answer time while a connection that holds many objects
// ends: a client creates engines (each writes its trace lines to the log
// file, as in the server program) and closes its connection; meanwhile a
// second client calls IADOEngine::AddInstance over and over until the
// server has released every engine of the first.  The server loop runs on a
// thread of this process with the trace log in the benchmark's folder; the
// clients speak the wire directly.  Counters: the other client's worst,
// median and 99th-percentile answer time in milliseconds, its calls that
// waited more than 50 ms, its number of calls, and the seconds the release
// took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/process/Process.h"
#include "Platform/ipc/UnixSocket.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/protocol/WireCodec.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "bench/support/OrdavestBenchServer.h"

namespace {

namespace wire = ordavest::protocol;
using Clock = std::chrono::steady_clock;

// A blocking connection that sends frames and reads reply bodies.
class WireConnection {
public:
    explicit WireConnection(const std::string& path) : fd_(platform::ConnectUnixSocket(path)) {}
    ~WireConnection() { Close(); }
    void Close() {
        if (fd_ >= 0) platform::CloseSocket(fd_);
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }

    bool Send(const std::vector<uint8_t>& bytes) {
        return platform::SendOnSocket(fd_, bytes.data(), bytes.size()) == static_cast<std::ptrdiff_t>(bytes.size());
    }
    // The next reply body's HRESULT and first object handle (0 if none).
    std::optional<std::pair<int32_t, uint32_t>> Receive(uint16_t interfaceId, uint16_t method) {
        std::vector<uint8_t> body;
        for (;;) {
            if (reader_.Next(body) == wire::FrameReader::Status::kFrame) break;
            uint8_t buffer[65536];
            const std::ptrdiff_t got = platform::ReceiveFromSocket(fd_, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            reader_.Append({buffer, static_cast<std::size_t>(got)});
        }
        const auto reply = wire::DecodeReply(body, *wire::FindSignature(interfaceId, method));
        if (!reply) return std::nullopt;
        uint32_t handle = 0;
        if (!reply->outs.empty())
            if (const auto* object = std::get_if<wire::ObjectHandle>(&reply->outs[0])) handle = object->handle;
        return std::make_pair(reply->header.hr, handle);
    }
    std::optional<std::pair<int32_t, uint32_t>> Call(uint32_t handle, uint16_t interfaceId, uint16_t method,
                                                     std::vector<wire::Value> ins) {
        std::vector<uint8_t> frame;
        if (!wire::EncodeRequest({++callId_, handle, interfaceId, method}, ins, frame) || !Send(frame))
            return std::nullopt;
        return Receive(interfaceId, method);
    }
    bool Hello() {
        const auto reply = Call(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}});
        return reply && reply->first == 0;
    }
    // Creates `count` engines, a burst of requests at a time.
    bool CreateEngines(int count) {
        constexpr int kBurst = 512;
        std::vector<uint8_t> burst, frame;
        for (int done = 0; done < count;) {
            const int now = std::min(kBurst, count - done);
            burst.clear();
            for (int i = 0; i < now; ++i) {
                wire::EncodeRequest({++callId_, 0, wire::kControl, wire::kCreateInstance}, {{int32_t{wire::kEngine}}},
                                    frame);
                burst.insert(burst.end(), frame.begin(), frame.end());
            }
            if (!Send(burst)) return false;
            for (int i = 0; i < now; ++i) {
                const auto reply = Receive(wire::kControl, wire::kCreateInstance);
                if (!reply || reply->first != 0) return false;
            }
            done += now;
        }
        return true;
    }

private:
    int fd_;
    uint32_t callId_ = 0;
    wire::FrameReader reader_;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_AnswerWhileAConnectionEnds(benchmark::State& state) {
    const int held = static_cast<int>(state.range(0));
    bench_support::OrdavestBenchFolder folder{"ordavest-release-"};
    if (!folder.ok()) {
        state.SkipWithError("no folder");
        return;
    }
    TraceLog::sf_InitTrace(nullptr, false);
    ordavest::ServerModule& module = ordavest::ServerModule::Instance();
    ordavest::ServerLoop loop(module);
    const std::string path = wire::SocketPath();
    if (!loop.Listen(path)) {
        state.SkipWithError("cannot listen");
        return;
    }
    std::atomic<DWORD> serverThread{0};
    std::thread server([&] {
        serverThread = GetCurrentThreadId();
        loop.Run();
    });
    const LONG base = module.GetLockCount();

    std::vector<double> answers;
    double releaseSeconds = 0;
    for (auto _ : state) {
        WireConnection holder(path);
        WireConnection other(path);
        uint32_t engine = 0;
        if (!holder.Hello() || !other.Hello() || !holder.CreateEngines(held)) {
            state.SkipWithError("cannot create the objects");
            break;
        }
        if (const auto created = other.Call(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kEngine}}))
            engine = created->second;
        const auto start = Clock::now();
        holder.Close();
        // Calls until only the other client's engine is left.
        while (module.GetLockCount() > base + 1) {
            const auto sent = Clock::now();
            const auto reply = other.Call(engine, wire::kEngine, 13, {});  // AddInstance
            if (!reply || reply->first != 0) {
                state.SkipWithError("call failed");
                break;
            }
            answers.push_back(Milliseconds(Clock::now() - sent));
        }
        releaseSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    while (serverThread == 0 || !PostThreadMessageA(serverThread, WM_QUIT, 0, 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.join();
    loop.Close();
    if (answers.empty()) return;
    std::sort(answers.begin(), answers.end());
    state.counters["worst_ms"] = answers.back();
    state.counters["median_ms"] = answers[answers.size() / 2];
    state.counters["p99_ms"] = answers[answers.size() * 99 / 100];
    state.counters["over_50ms"] =
        static_cast<double>(std::count_if(answers.begin(), answers.end(), [](double ms) { return ms > 50; }));
    state.counters["calls"] = static_cast<double>(answers.size());
    state.counters["release_s"] = releaseSeconds;
}
BENCHMARK(BM_AnswerWhileAConnectionEnds)->Arg(2000)->Arg(65536)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
