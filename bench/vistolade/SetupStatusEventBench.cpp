// The installer's question to the setup-status process: a 672-byte block
// event sent to the process dispatcher, carried to a peer over the event
// channel, and the peer's answer posted back and delivered to the receiver
// by staticDispatchEvents.  The peer is a listening channel in this process
// that answers every question at once.  Against it: the same frame (684
// bytes with its header) echoed by Debian's socat over a Unix socket (from
// tools/setup-debian --bench).  Both measure one frame out and one frame
// back per iteration, in wall and process CPU time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/EventChannel.h"
#include "Platform/ipc/UnixSocket.h"
#include "Vistolade/norvadex/COProcDispatcher.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/SocatEcho.h"

namespace {

constexpr UINT kAsk = 57512;
constexpr UINT kAnswer = 57513;
constexpr const char* kName = "ProcessSetupStatusDispatcher";

// Takes the answers the dispatcher delivers.
class Receiver : public CommonObjectBase {
public:
    Receiver() { Request(kName); }
    ~Receiver() override { Unrequest(kName); }
    int answer = -1;

protected:
    bool HandleEvent(COEvent* event) override {
        if (event->message != kAnswer) return false;
        answer = static_cast<int32_t>(event->data);
        return true;
    }
};

void BM_SetupQuestion_ProcDispatcher(benchmark::State& state) {
    bench_support::BenchFolder folder("vistolade-bench-");
    ::chmod(folder.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    std::unique_ptr<platform::EventChannel> peer;
    peer = platform::EventChannel::Listen(kName, [&peer](platform::ChannelEvent&& event) {
        if (event.message == kAsk) peer->Send(kAnswer, nullptr, 0, 0);
    });
    if (peer == nullptr) {
        state.SkipWithError("cannot listen");
        return;
    }
    {
        CommonObjectEventManager manager(nullptr);
        COProcDispatcher dispatcher(kName);
        Receiver receiver;
        if (!dispatcher.IsPeerConnected()) state.SkipWithError("not connected");
        std::vector<unsigned char> block(672, 0);
        std::copy_n("DBREP_REPAIR_NOW", 16, block.begin());
        for (auto _ : state) {
            receiver.answer = -1;
            CommonObjectEventManager::staticSendEvent(0, dispatcher.GetID(), kAsk, block.data(), 672, 0);
            while (receiver.answer == -1) CommonObjectEventManager::staticDispatchEvents(1);
        }
    }
    peer.reset();
    ::unsetenv("XDG_RUNTIME_DIR");
}
BENCHMARK(BM_SetupQuestion_ProcDispatcher)->UseRealTime()->MeasureProcessCPUTime();

void BM_SetupQuestion_SocatEcho(benchmark::State& state) {
    std::vector<unsigned char> frame(12 + 672, 0);
    const uint32_t header[3] = {8 + 672, kAsk, 672};
    std::memcpy(frame.data(), header, sizeof header);
    bench_support::EchoThroughSocat(state, "vistolade-bench-", frame);
}
BENCHMARK(BM_SetupQuestion_SocatEcho)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
