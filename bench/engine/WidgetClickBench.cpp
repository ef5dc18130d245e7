// A click on a widget ten collections deep: its report bubbles up through
// the ten nested collections to the top one, which takes it; against ten
// chained libsigc++ 3 signals, the last of which takes the click.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <array>

#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

constexpr int kDepth = 10;

class Leaf : public CommonObject {
public:
    explicit Leaf(CommonObjectEventManager* manager) : CommonObject(manager) {}
    tagPOINT32 GetPos() override { return {0, 0}; }
    int GetWidth() override { return 10; }
    int GetHeight() override { return 10; }
    using CommonObject::SetPos;
    void SetPos(int, int) override {}
    void SetTransformMatrix(TransformMatrix*) override {}
    void SetClipRect(ActiveObject*) override {}
    void SetClipRect(CRect2*) override {}
    int AddZOrder(int) override { return 0; }
    void SetZOrder(int) override {}
    int GetZOrder() override { return 0; }
    bool IsObjectType(int type) override { return type == kObject; }
};

class TopCollection : public CommonObjectCollection {
public:
    using CommonObjectCollection::CommonObjectCollection;
    bool OnChildClicked(LONG, int, int) override {
        ++taken;
        return true;
    }
    long long taken = 0;
};

void BM_ClickReportThroughTenCollections(benchmark::State& state) {
    CommonObjectEventManager manager(nullptr);
    auto* top = new TopCollection(&manager);
    CommonObjectCollection* parent = top;
    for (int i = 1; i < kDepth; ++i) {
        auto* collection = new CommonObjectCollection(&manager);
        parent->AddObject(collection);
        parent = collection;
    }
    auto* leaf = new Leaf(&manager);
    parent->AddObject(leaf);
    const LONG id = leaf->GetID();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CommonObjectEventManager::SendSimpleEvent(id, CommonObject::kClicked, short{1}, short{1}));
    }
    if (top->taken != static_cast<long long>(state.iterations())) state.SkipWithError("a click report was lost");
    delete top;
}
BENCHMARK(BM_ClickReportThroughTenCollections);

void BM_Peer_TenChainedSigcSignals(benchmark::State& state) {
    std::array<sigc::signal<bool(long, int, int)>, kDepth> signals;
    long long taken = 0;
    for (int i = 0; i + 1 < kDepth; ++i) {
        signals[i].connect([&signals, i](long child, int x, int y) { return signals[i + 1].emit(child, x, y); });
    }
    signals[kDepth - 1].connect([&taken](long, int, int) {
        ++taken;
        return true;
    });
    for (auto _ : state) benchmark::DoNotOptimize(signals[0].emit(1, 1, 1));
    if (taken != static_cast<long long>(state.iterations())) state.SkipWithError("a click was lost");
}
BENCHMARK(BM_Peer_TenChainedSigcSignals);

}  // namespace
