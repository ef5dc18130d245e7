// A click on a widget ten collections deep: its report bubbles up through
// the ten nested collections to the top one, which takes it; against ten
// chained libsigc++ 3 signals, the last of which takes the click.  Before
// timing, both are sent the same clicks and must each deliver every one to
// the top with its position.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <array>
#include <string>

#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kDepth = 10;
constexpr int kCheckedClicks = 16;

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

// What the top of a chain has taken: the count and the last click's position.
struct Taken {
    long long count = 0;
    int x = -1, y = -1;
    void Take(int atX, int atY) {
        ++count;
        x = atX;
        y = atY;
    }
    bool operator==(const Taken&) const = default;
    std::string Text() const {
        return std::to_string(count) + " clicks, the last at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
};

class TopCollection : public CommonObjectCollection {
public:
    using CommonObjectCollection::CommonObjectCollection;
    bool OnChildClicked(LONG, int x, int y) override {
        taken.Take(x, y);
        return true;
    }
    Taken taken;
};

// The leaf in its ten collections.
class Collections {
public:
    Collections() {
        CommonObjectCollection* parent = top_;
        for (int i = 1; i < kDepth; ++i) {
            auto* collection = new CommonObjectCollection(&manager_);
            parent->AddObject(collection);
            parent = collection;
        }
        auto* leaf = new Leaf(&manager_);
        parent->AddObject(leaf);
        leaf_ = leaf->GetID();
    }
    ~Collections() { delete top_; }
    Collections(const Collections&) = delete;
    Collections& operator=(const Collections&) = delete;

    LONG Click(short x, short y) const {
        return CommonObjectEventManager::SendSimpleEvent(leaf_, CommonObject::kClicked, x, y);
    }
    const Taken& taken() const { return top_->taken; }

private:
    CommonObjectEventManager manager_{nullptr};
    TopCollection* top_ = new TopCollection(&manager_);
    LONG leaf_ = 0;
};

// The ten signals, each passing the click on to the next.
class Signals {
public:
    Signals() {
        for (int i = 0; i + 1 < kDepth; ++i) {
            signals_[i].connect([this, i](long child, int x, int y) { return signals_[i + 1].emit(child, x, y); });
        }
        signals_[kDepth - 1].connect([this](long, int x, int y) {
            taken_.Take(x, y);
            return true;
        });
    }
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    bool Click(int x, int y) { return signals_[0].emit(1, x, y); }
    const Taken& taken() const { return taken_; }

private:
    std::array<sigc::signal<bool(long, int, int)>, kDepth> signals_;
    Taken taken_;
};

// True when both chains deliver the same clicks to their tops; otherwise the
// benchmark stops with what each took.
bool SameClicksTaken(benchmark::State& state) {
    const Collections collections;
    Signals signals;
    for (short i = 0; i < kCheckedClicks; ++i) {
        collections.Click(i, static_cast<short>(2 * i + 1));
        signals.Click(i, 2 * i + 1);
    }
    const Taken expected{kCheckedClicks, kCheckedClicks - 1, 2 * kCheckedClicks - 1};
    if (collections.taken() == expected && signals.taken() == expected) return true;
    benchsupport::StopOnMismatch(state, "after " + std::to_string(kCheckedClicks) + " clicks the collections took " +
                                            collections.taken().Text() + ", the signals " + signals.taken().Text());
    return false;
}

void BM_ClickReportThroughTenCollections(benchmark::State& state) {
    if (!SameClicksTaken(state)) return;
    const Collections collections;
    for (auto _ : state) benchmark::DoNotOptimize(collections.Click(1, 1));
    if (collections.taken().count != static_cast<long long>(state.iterations()))
        state.SkipWithError("a click report was lost");
}
BENCHMARK(BM_ClickReportThroughTenCollections);

void BM_Peer_TenChainedSigcSignals(benchmark::State& state) {
    if (!SameClicksTaken(state)) return;
    Signals signals;
    for (auto _ : state) benchmark::DoNotOptimize(signals.Click(1, 1));
    if (signals.taken().count != static_cast<long long>(state.iterations())) state.SkipWithError("a click was lost");
}
BENCHMARK(BM_Peer_TenChainedSigcSignals);

}  // namespace
