// The installer's question to the setup-status process: a 672-byte block
// event sent to the process dispatcher, carried to a peer over the event
// channel, and the peer's answer posted back and delivered to the receiver
// by staticDispatchEvents.  The peer is a listening channel in this process
// that answers every question at once.  Against it: the same frame (684
// bytes with its header) echoed by Debian's socat over a Unix socket (from
// tools/setup-debian --bench).  Both measure one frame out and one frame
// back per iteration, in wall and process CPU time; socat's frame back is
// the whole question (its name says so), the peer's answer 16 bytes.  The
// like-with-like peer (BareSocketAnswer): the same frame over a Unix socket
// to a thread of this process that answers with the same 16 bytes.
// Before timing, the dispatcher's peer must receive the block as sent and
// the receiver its answer; socat's echo must be the frame, byte for byte;
// the bare socket's peer must get the frame and send the answer whole.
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

// Receives exactly `size` bytes; false when the stream ended first.
bool ReceiveAll(int fd, unsigned char* into, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
        const std::ptrdiff_t n = platform::ReceiveFromSocket(fd, into + got, size - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The like-with-like peer: the dispatcher's frame of the question over a
// Unix socket to a thread of this process, which answers each at once with
// the 16-byte answer frame the dispatcher's peer sends; no dispatcher and
// no event queue.
void BM_SetupQuestion_BareSocketAnswer(benchmark::State& state) {
    bench_support::BenchFolder folder("vistolade-bench-");
    const std::string path = folder / "answer";
    const int listener = platform::ListenUnixSocket(path, 1);
    const int fd = listener >= 0 ? platform::ConnectUnixSocket(path) : -1;
    const int served = fd >= 0 ? platform::AcceptUnixSocket(listener) : -1;
    if (served < 0 || !platform::SetSocketNonBlocking(served, false)) {
        state.SkipWithError("no connection");
        for (const int socket : {served, fd, listener})
            if (socket >= 0) platform::CloseSocket(socket);
        return;
    }
    const std::vector<unsigned char> block = QuestionBlock();
    const std::vector<unsigned char> question = platform::EncodeEventFrame(kAsk, block.data(), 672, 0);
    const std::vector<unsigned char> answer = platform::EncodeEventFrame(kAnswer, nullptr, 0, 0);
    // The first question as the peer received it, for the check.
    std::vector<unsigned char> firstAsked;
    std::atomic<bool> asked{false};
    std::thread peer([&] {
        std::vector<unsigned char> got(question.size());
        while (ReceiveAll(served, got.data(), got.size())) {
            if (!asked.load(std::memory_order_relaxed)) {
                firstAsked = got;
                asked.store(true, std::memory_order_release);
            }
            if (platform::SendOnSocket(served, answer.data(), answer.size()) !=
                static_cast<std::ptrdiff_t>(answer.size()))
                break;
        }
    });
    std::vector<unsigned char> back(answer.size());
    const auto round = [&] {
        return platform::SendOnSocket(fd, question.data(), question.size()) ==
                   static_cast<std::ptrdiff_t>(question.size()) &&
               ReceiveAll(fd, back.data(), back.size());
    };
    // Once before timing: the peer gets the frame as sent, the answer comes
    // back whole.
    const bool answered = round();
    if (!answered || back != answer || !asked.load(std::memory_order_acquire) || firstAsked != question) {
        benchsupport::StopOnMismatch(state, std::string("the bare socket's round: ") +
                                                (!answered        ? "no answer"
                                                 : back != answer ? "the answer differs from the answer frame"
                                                                  : "the peer got a frame unlike the one sent"));
    } else {
        for (auto _ : state) {
            if (!round()) {
                state.SkipWithError("the connection ended");
                break;
            }
        }
    }
    platform::ShutdownSocket(fd);
    peer.join();
    for (const int socket : {served, fd, listener}) platform::CloseSocket(socket);
}
BENCHMARK(BM_SetupQuestion_BareSocketAnswer)->UseRealTime()->MeasureProcessCPUTime();

// The dispatcher's frame of the question (EncodeEventFrame) out, and all of
// it echoed back: 684 bytes back where the peer's answer above is 16.
void BM_SetupQuestion_SocatEcho_WholeFrameBack(benchmark::State& state) {
    const std::vector<unsigned char> block = QuestionBlock();
    bench_support::EchoThroughSocat(state, "vistolade-bench-", platform::EncodeEventFrame(kAsk, block.data(), 672, 0));
}
BENCHMARK(BM_SetupQuestion_SocatEcho_WholeFrameBack)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
