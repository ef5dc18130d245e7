// The event system against plain C++ peers doing the same number of calls or
// records: a send against a std::function call, a post-and-drain against a
// std::deque push and pop, a dispatcher send to 1,000 receivers against a
// loop over 1,000 std::functions.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kReceivers = 1000;

class Sink : public CommonObjectBase {
public:
    bool HandleEvent(COEvent* event) override {
        sum += event->data;
        return true;
    }
    intptr_t sum = 0;
};

void BM_SendToObject(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) CommonObjectEventManager::SendSimpleEvent(sink.GetID(), 7, i);
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SendToObject)->Unit(benchmark::kMillisecond);

void BM_Peer_StdFunctionCalls(benchmark::State& state) {
    intptr_t sum = 0;
    std::function<bool(const COEvent&)> handler = [&sum](const COEvent& event) {
        sum += event.data;
        return true;
    };
    benchmark::DoNotOptimize(handler);
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) {
            COEvent event;
            event.message = 7;
            event.data = i;
            benchmark::DoNotOptimize(handler(event));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Peer_StdFunctionCalls)->Unit(benchmark::kMillisecond);

void BM_PostThenDrain(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    Sink sink;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) CommonObjectEventManager::staticPostEvent(0, sink.GetID(), 7, nullptr, 0, 0);
        CommonObjectEventManager::staticDispatchEvents(1);
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PostThenDrain)->Unit(benchmark::kMillisecond);

void BM_Peer_DequePushPop(benchmark::State& state) {
    intptr_t sum = 0;
    for (auto _ : state) {
        std::deque<COEvent> queue;
        for (int i = 0; i < kEvents; ++i) {
            COEvent event;
            event.target = 1;
            event.message = 7;
            queue.push_back(event);
        }
        while (!queue.empty()) {
            sum += queue.front().target;
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Peer_DequePushPop)->Unit(benchmark::kMillisecond);

void BM_DispatcherToAllReceivers(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    CODispatcher dispatcher("Bench");
    std::vector<std::unique_ptr<Sink>> sinks;
    for (int i = 0; i < kReceivers; ++i) {
        sinks.push_back(std::make_unique<Sink>());
        dispatcher.AddReceiver(sinks.back()->GetID());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CommonObjectEventManager::SendRoutedEvent(dispatcher.GetID(), COEvent::kAllReceivers, 7, 1));
    }
    state.SetItemsProcessed(state.iterations() * kReceivers);
}
BENCHMARK(BM_DispatcherToAllReceivers)->Unit(benchmark::kMicrosecond);

void BM_Peer_StdFunctionList(benchmark::State& state) {
    std::vector<intptr_t> sums(kReceivers);
    std::vector<std::function<bool(COEvent*)>> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        receivers.emplace_back([&sums, i](COEvent* event) {
            sums[static_cast<size_t>(i)] += event->data;
            return true;
        });
    }
    for (auto _ : state) {
        COEvent event;
        event.message = 7;
        event.data = 1;
        bool result = false;
        for (auto& receiver : receivers) result = receiver(&event);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kReceivers);
}
BENCHMARK(BM_Peer_StdFunctionList)->Unit(benchmark::kMicrosecond);

}  // namespace
