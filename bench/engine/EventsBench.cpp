// The event system against plain C++ peers doing the same number of calls or
// records: a send against a std::function call, a post-and-drain against a
// std::deque push and pop, a dispatcher send to 1,000 receivers against a
// loop over 1,000 std::functions.  Every receiver on both sides counts the
// events it takes and sums their data; before timing, each benchmark runs
// one round of its pair on both sides and stops with an error unless every
// receiver took the same events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "bench/support/EventTally.h"

namespace {

// The data of one round runs from 0 to 999,999 and sums to 499,999,500,000, which does not fit in
// 32 bits.
constexpr int kEvents = 1000000;
constexpr int kReceivers = 1000;
constexpr UINT kMessage = 7;

using benchsupport::SameTallies;
using Tally = benchsupport::EventTally;

// The tally is never reset, so it keeps growing over the rounds. A check that expects the counts
// of one round needs a fresh Sink.
class Sink : public CommonObjectBase {
public:
    bool HandleEvent(COEvent* event) override {
        tally.Take(event->data);
        return true;
    }
    Tally tally;
};

using Handler = std::function<bool(const COEvent&)>;

// ---- One round of each side ---------------------------------------------------------

void SendRound(const Sink& sink) {
    // The send has to deliver before it returns: SameSends reads the sink's tally right after this
    // loop, with no dispatch call in between.
    for (int i = 0; i < kEvents; ++i) CommonObjectEventManager::SendSimpleEvent(sink.GetID(), kMessage, i);
}

void CallRound(const Handler& handler) {
    for (int i = 0; i < kEvents; ++i) {
        COEvent event;
        event.message = kMessage;
        event.data = i;
        // Using the result keeps the compiler from dropping a call whose return value nobody
        // reads.
        benchmark::DoNotOptimize(handler(event));
    }
}

// All million events are posted before the first is drained, so the queue's growth is part of the
// round, as it is in DequeRound.
void PostRound(const Sink& sink) {
    for (int i = 0; i < kEvents; ++i) {
        // Length 0: the pointer travels as the event's plain data word.
        CommonObjectEventManager::staticPostEvent(0, sink.GetID(), kMessage,
                                                  reinterpret_cast<void*>(static_cast<intptr_t>(i)), 0, 0);
    }
    // The drain belongs to the round. Without it SamePosts would compare a tally that still lacks
    // the queued events.
    CommonObjectEventManager::staticDispatchEvents(1);
}

void DequeRound(Tally& tally) {
    std::deque<COEvent> queue;
    for (int i = 0; i < kEvents; ++i) {
        COEvent event;
        // Nothing in this round reads the target; writing it is only part of the cost of filling a
        // record.
        event.target = 1;
        event.message = kMessage;
        event.data = i;
        queue.push_back(event);
    }
    while (!queue.empty()) {
        tally.Take(queue.front().data);
        queue.pop_front();
    }
}

// One call is one event with data 1, so after a single round each receiver should hold one event
// and a sum of 1.
LONG DispatchRound(const CODispatcher& dispatcher) {
    return CommonObjectEventManager::SendRoutedEvent(dispatcher.GetID(), COEvent::kAllReceivers, kMessage, 1);
}

bool ListRound(const std::vector<std::function<bool(COEvent*)>>& receivers) {
    COEvent event;
    event.message = kMessage;
    event.data = 1;
    bool result = false;
    // All receivers share the one event by pointer. Only the last one's answer is kept, and an
    // empty list gives false.
    for (const auto& receiver : receivers) result = receiver(&event);
    return result;
}

// 1,000 sinks receiving from one dispatcher.
struct Receivers {
    // Declared before the sinks, so it exists when the constructor adds them and is destroyed
    // after them.
    CODispatcher dispatcher{"Bench"};
    std::vector<std::unique_ptr<Sink>> sinks;
    Receivers() {
        for (int i = 0; i < kReceivers; ++i) {
            sinks.push_back(std::make_unique<Sink>());
            dispatcher.AddReceiver(sinks.back()->GetID());
        }
    }
};

// 1,000 std::functions, each keeping its own tally.
std::vector<std::function<bool(COEvent*)>> FunctionList(std::vector<Tally>& tallies) {
    std::vector<std::function<bool(COEvent*)>> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        // The vector is captured by reference and indexed without a bounds check, so it must
        // outlive the list and already hold kReceivers tallies.
        receivers.emplace_back([&tallies, i](COEvent* event) {
            tallies[static_cast<size_t>(i)].Take(event->data);
            return true;
        });
    }
    return receivers;
}

// ---- The checks before timing ----------------------------------------------------------

bool SameSends(benchmark::State& state) {
    // Declared before the sink, so it outlives it. It is gone when the check returns, before the
    // benchmark makes a manager of its own.
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    SendRound(sink);
    Tally peer;
    CallRound([&peer](const COEvent& event) {
        peer.Take(event.data);
        return true;
    });
    return SameTallies(state, "send against std::function", {sink.tally}, {peer});
}

bool SamePosts(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    PostRound(sink);
    Tally peer;
    DequeRound(peer);
    return SameTallies(state, "post and drain against std::deque", {sink.tally}, {peer});
}

bool SameDispatch(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    Receivers receivers;
    DispatchRound(receivers.dispatcher);
    std::vector<Tally> ours;
    // Taken in the order the sinks were added, so entry i on both sides belongs to receiver number
    // i.
    for (const auto& sink : receivers.sinks) ours.push_back(sink->tally);
    std::vector<Tally> peer(kReceivers);
    ListRound(FunctionList(peer));
    return SameTallies(state, "dispatcher against std::function list", ours, peer);
}

// ---- The benchmarks ------------------------------------------------------------------

void BM_SendToObject(benchmark::State& state) {
    // The check runs before the loop over state starts the clock, so its rounds are not timed.
    if (!SameSends(state)) return;
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    for (auto _ : state) {
        SendRound(sink);
        benchmark::DoNotOptimize(sink.tally);
    }
    // An item is one event, not one round: 10 iterations report 10,000,000 items.
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SendToObject)->Unit(benchmark::kMillisecond);

void BM_Peer_StdFunctionCalls(benchmark::State& state) {
    if (!SameSends(state)) return;
    Tally tally;
    Handler handler = [&tally](const COEvent& event) {
        tally.Take(event.data);
        return true;
    };
    // Makes the compiler treat the handler as unknown, so it cannot see through the std::function
    // and inline the lambda into the loop.
    benchmark::DoNotOptimize(handler);
    for (auto _ : state) {
        CallRound(handler);
        benchmark::DoNotOptimize(tally);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Peer_StdFunctionCalls)->Unit(benchmark::kMillisecond);

void BM_PostThenDrain(benchmark::State& state) {
    if (!SamePosts(state)) return;
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    for (auto _ : state) {
        PostRound(sink);
        benchmark::DoNotOptimize(sink.tally);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PostThenDrain)->Unit(benchmark::kMillisecond);

void BM_Peer_DequePushPop(benchmark::State& state) {
    if (!SamePosts(state)) return;
    Tally tally;
    for (auto _ : state) {
        // The deque is built and freed inside each round, so its allocations are timed, while
        // BM_PostThenDrain keeps one manager for all iterations.
        DequeRound(tally);
        benchmark::DoNotOptimize(tally);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Peer_DequePushPop)->Unit(benchmark::kMillisecond);

void BM_DispatcherToAllReceivers(benchmark::State& state) {
    if (!SameDispatch(state)) return;
    CommonObjectEventManager manager(nullptr);
    Receivers receivers;
    for (auto _ : state) benchmark::DoNotOptimize(DispatchRound(receivers.dispatcher));
    // An iteration is a single send, so the items are the 1,000 deliveries it makes and the rate
    // reads as time per receiver.
    state.SetItemsProcessed(state.iterations() * kReceivers);
}
BENCHMARK(BM_DispatcherToAllReceivers)->Unit(benchmark::kMicrosecond);

void BM_Peer_StdFunctionList(benchmark::State& state) {
    if (!SameDispatch(state)) return;
    std::vector<Tally> tallies(kReceivers);
    // Built once outside the loop, so making the 1,000 functions is not timed. The tallies come
    // first because the functions refer to them.
    const auto receivers = FunctionList(tallies);
    for (auto _ : state) benchmark::DoNotOptimize(ListRound(receivers));
    state.SetItemsProcessed(state.iterations() * kReceivers);
}
BENCHMARK(BM_Peer_StdFunctionList)->Unit(benchmark::kMicrosecond);

}  // namespace
