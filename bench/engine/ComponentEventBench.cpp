// A page component's event round trip against the same between two plain
// widgets.  One round trip: the sender sends an event to a widget, which
// posts one back to the sender; the posts are delivered in batches of 1,000.
// The component sends through its IAnimMessageDispatcher and takes the post
// in its IAnimMessageReceiver; the peer is a widget that sends with
// CommonObjectBase::SendEvent and takes the post in its HandleEvent.  Both
// senders count the answers and sum their values; before timing, each
// benchmark runs one batch on both sides and stops with an error unless the
// two took the same answers.
#include <benchmark/benchmark.h>

#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "bench/support/EventTally.h"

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
        if (event->message == kAnswer) answers.Take(event->data);
        return true;
    }
    void Ask(LONG target, LONG value) { SendEvent(target, kAsk, value); }
    benchsupport::EventTally answers;
};

// The component's receiver: counts the answers.
class Receiver : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        if (event->message == kAnswer) answers.Take(event->data);
        *handled = true;
        return S_OK;
    }
    benchsupport::EventTally answers;
};

class BenchPage : public Page {
public:
    BenchPage() : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
};

// The page's component with the receiver set on its dispatcher.
class Component {
public:
    // The dispatcher's reference keeps the component object.
    explicit Component(Page* page) {
        auto* object = new COAnimPage(nullptr, page, false);
        object->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&dispatcher_));
        receiver_->AddRef();
        dispatcher_->SetReceiver(receiver_);
    }
    ~Component() {
        dispatcher_->SetReceiver(nullptr);
        dispatcher_->Release();
        receiver_->Release();
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // One batch of round trips to `echo`, the answers delivered.
    void Batch(const Echo& echo) {
        for (int i = 0; i < kBatch; ++i) {
            LONG result = 0;
            dispatcher_->SendEventValue(echo.GetID(), kAsk, i, &result);
            benchmark::DoNotOptimize(result);
        }
        CommonObjectEventManager::staticDispatchEvents(1);
    }
    const benchsupport::EventTally& Answers() const { return receiver_->answers; }

private:
    IAnimMessageDispatcher* dispatcher_ = nullptr;
    Receiver* receiver_ = new Receiver;
};

void WidgetBatch(Asker& asker, const Echo& echo) {
    for (int i = 0; i < kBatch; ++i) asker.Ask(echo.GetID(), i);
    CommonObjectEventManager::staticDispatchEvents(1);
}

// One batch on each side, each on its own page.
bool SameAnswers(benchmark::State& state) {
    benchsupport::EventTally ours, peer;
    {
        BenchPage page;
        Component component(&page);
        Echo echo;
        component.Batch(echo);
        ours = component.Answers();
    }
    {
        BenchPage page;
        Asker asker;
        Echo echo;
        WidgetBatch(asker, echo);
        peer = asker.answers;
    }
    return benchsupport::SameTallies(state, "component against widget round trips", {ours}, {peer});
}

void CheckNoneLost(benchmark::State& state, const benchsupport::EventTally& answers) {
    if (answers.events != static_cast<int64_t>(state.iterations()) * kBatch) state.SkipWithError("answers lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ComponentRoundTrip(benchmark::State& state) {
    if (!SameAnswers(state)) return;
    BenchPage page;
    Component component(&page);
    Echo echo;
    for (auto _ : state) component.Batch(echo);
    CheckNoneLost(state, component.Answers());
}
BENCHMARK(BM_ComponentRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_Peer_WidgetRoundTrip(benchmark::State& state) {
    if (!SameAnswers(state)) return;
    BenchPage page;
    Asker asker;
    Echo echo;
    for (auto _ : state) WidgetBatch(asker, echo);
    CheckNoneLost(state, asker.answers);
}
BENCHMARK(BM_Peer_WidgetRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
