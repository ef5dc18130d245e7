// A page component's event round trip against the same between two plain
// widgets.  One round trip: the sender sends an event to a widget, which
// posts one back to the sender; the posts are delivered in batches of 1,000.
// The component sends through its IAnimMessageDispatcher and takes the post
// in its IAnimMessageReceiver; the peer is a widget that sends with
// CommonObjectBase::SendEvent and takes the post in its HandleEvent.
#include <benchmark/benchmark.h>

#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

constexpr int kBatch = 1000;
constexpr UINT kAsk = 0x6001;
constexpr UINT kAnswer = 0x6002;

// Answers each event by posting one back to its sender.
class Echo : public CommonObjectBase {
public:
    bool HandleEvent(COEvent* event) override {
        PostEvent(event->sender, kAnswer, static_cast<LONG>(event->data));
        return true;
    }
};

// The plain sending widget: counts the answers.
class Asker : public CommonObjectBase {
public:
    bool HandleEvent(COEvent* event) override {
        answers += event->message == kAnswer ? 1 : 0;
        return true;
    }
    void Ask(LONG target, LONG value) { SendEvent(target, kAsk, value); }
    long answers = 0;
};

// The component's receiver: counts the answers.
class Receiver : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        answers += event->message == kAnswer ? 1 : 0;
        *handled = true;
        return S_OK;
    }
    long answers = 0;
};

class BenchPage : public Page {
public:
    BenchPage() : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
};

void BM_ComponentRoundTrip(benchmark::State& state) {
    BenchPage page;
    auto* object = new COAnimPage(nullptr, &page, false);
    IAnimMessageDispatcher* dispatcher = nullptr;
    object->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&dispatcher));
    auto* receiver = new Receiver;
    receiver->AddRef();
    dispatcher->SetReceiver(receiver);
    Echo echo;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            LONG result = 0;
            dispatcher->SendEventValue(echo.GetID(), kAsk, i, &result);
            benchmark::DoNotOptimize(result);
        }
        CommonObjectEventManager::staticDispatchEvents(1);
    }
    if (receiver->answers != static_cast<long>(state.iterations()) * kBatch) state.SkipWithError("answers lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
    dispatcher->SetReceiver(nullptr);
    dispatcher->Release();
    receiver->Release();
}
BENCHMARK(BM_ComponentRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_Peer_WidgetRoundTrip(benchmark::State& state) {
    BenchPage page;
    Asker asker;
    Echo echo;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) asker.Ask(echo.GetID(), i);
        CommonObjectEventManager::staticDispatchEvents(1);
    }
    if (asker.answers != static_cast<long>(state.iterations()) * kBatch) state.SkipWithError("answers lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Peer_WidgetRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
