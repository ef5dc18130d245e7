// The installer's question to the setup-status process: a 672-byte block
// event sent to the process dispatcher, carried to a peer over the event
// channel, and the peer's answer posted back and delivered to the receiver
// by staticDispatchEvents.  The peer is a listening channel in this process
// that answers every question at once.  Against it: the same frame (684
// bytes with its header) echoed by Debian's socat over a Unix socket (from
// tools/setup-debian --bench).  Both measure one frame out and one frame
// back per iteration, in wall and process CPU time; socat's frame back is
// the whole question (its name says so), the peer's answer 16 bytes.
// Before timing, the dispatcher's peer must receive the block as sent and
// the receiver its answer; socat's echo must be the frame, byte for byte.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/EventChannel.h"
#include "Platform/ipc/EventFrames.h"
#include "Platform/ipc/UnixSocket.h"
#include "Vistolade/norvadex/COProcDispatcher.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/SocatEcho.h"
#include "bench/support/WorkMismatch.h"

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

// The question's block: its command word, then zeros.
std::vector<unsigned char> QuestionBlock() {
    std::vector<unsigned char> block(672, 0);
    std::copy_n("DBREP_REPAIR_NOW", 16, block.begin());
    return block;
}

void BM_SetupQuestion_ProcDispatcher(benchmark::State& state) {
    bench_support::BenchFolder folder("vistolade-bench-");
    ::chmod(folder.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // The first question's block as the peer received it, for the check.
    std::vector<unsigned char> firstAsked;
    std::atomic<bool> asked{false};
    std::unique_ptr<platform::EventChannel> peer;
    peer = platform::EventChannel::Listen(kName, [&](platform::ChannelEvent&& event) {
        if (event.message != kAsk) return;
        if (!asked.load(std::memory_order_relaxed)) {
            firstAsked = std::move(event.data);
            asked.store(true, std::memory_order_release);
        }
        peer->Send(kAnswer, nullptr, 0, 0);
    });
    if (peer == nullptr) {
        state.SkipWithError("cannot listen");
        return;
    }
    {
        CommonObjectEventManager manager(nullptr);
        COProcDispatcher dispatcher(kName);
        Receiver receiver;
        const std::vector<unsigned char> block = QuestionBlock();
        const auto ask = [&] {
            receiver.answer = -1;
            CommonObjectEventManager::staticSendEvent(0, dispatcher.GetID(), kAsk, const_cast<unsigned char*>(block.data()),
                                                      672, 0);
        };
        // Once before timing: the peer gets the block as sent and the
        // receiver its answer (within five seconds).
        bool same = dispatcher.IsPeerConnected();
        if (!same) {
            state.SkipWithError("not connected");
        } else {
            ask();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (receiver.answer == -1 && std::chrono::steady_clock::now() < until)
                CommonObjectEventManager::staticDispatchEvents(1);
            if (receiver.answer != 0 || !asked.load(std::memory_order_acquire) || firstAsked != block) {
                same = false;
                benchsupport::StopOnMismatch(
                    state, "the dispatcher's round: answer " + std::to_string(receiver.answer) + ", the peer " +
                               (asked ? "got " + std::to_string(firstAsked.size()) + " bytes" +
                                            (firstAsked == block ? " as sent" : " unlike the block sent")
                                      : std::string("got no question")));
            }
        }
        if (same) {
            for (auto _ : state) {
                ask();
                while (receiver.answer == -1) CommonObjectEventManager::staticDispatchEvents(1);
            }
        }
    }
    peer.reset();
    ::unsetenv("XDG_RUNTIME_DIR");
}
BENCHMARK(BM_SetupQuestion_ProcDispatcher)->UseRealTime()->MeasureProcessCPUTime();

// The dispatcher's frame of the question (EncodeEventFrame) out, and all of
// it echoed back: 684 bytes back where the peer's answer above is 16.
void BM_SetupQuestion_SocatEcho_WholeFrameBack(benchmark::State& state) {
    const std::vector<unsigned char> block = QuestionBlock();
    bench_support::EchoThroughSocat(state, "vistolade-bench-", platform::EncodeEventFrame(kAsk, block.data(), 672, 0));
}
BENCHMARK(BM_SetupQuestion_SocatEcho_WholeFrameBack)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
