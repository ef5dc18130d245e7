// One turn of 10,000 node sequences, each on an object of its own, all
// playing one frame control:
//   Rep(wait) { Seq { p0, Rand { p1 (factor 1), p2 (factor 3) }, p3 } }
// with pictures of 10 ms and turns 16 ms apart, so that every turn walks
// each sequence one or two pictures on through the repeat, sequence,
// random and picture nodes;
// against the same steps held in a std::vector (a picture or a weighted
// choice of two, and a duration), walked by an index per object.
//
// Before timing, both walk the same turns from the same random seed and
// must show the same picture on every object at every turn.
//
// Counter: "xVector" is the node sequences' turn over the vector's turn,
// both timed in the same process one after the other (above 1: slower).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Random.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kSequences = 10000;
constexpr LONG kPictureMs = 10;
constexpr DWORD kTurnMs = 16;
constexpr int kComparedTurns = 200;
constexpr int kCheckedTurns = 50;
constexpr unsigned kSeed = 1;

struct Pictures {
    std::vector<std::unique_ptr<ObjectPicture>> shown;
    Pictures() {
        for (const char* name : {"p0", "p1", "p2", "p3"})
            shown.push_back(std::make_unique<ObjectPicture>(nullptr, name, nullptr, nullptr));
    }
    ObjectPicture* operator[](int i) const { return shown[i].get(); }
    // "p0" to "p3", or "none".
    std::string Name(const Picture* picture) const {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (picture == shown[i].get()) return "p" + std::to_string(i);
        }
        return "none";
    }
};

// A turn's sink that only keeps the picture from being optimised away.
void Keep(std::size_t, Picture* shown) { benchmark::DoNotOptimize(shown); }

// The objects and their node sequences.
class NodeScene {
public:
    explicit NodeScene(const Pictures& pictures) : frames_(CObString("Walk")) {
        const auto pic = [&](int i) { return new PicNode(pictures[i], new Value(kPictureMs)); };
        auto* choose = new RandNode;
        Node* second = pic(2);
        second->SetFactor(3);
        choose->AddChild(pic(1));
        choose->AddChild(second);
        auto* steps = new SeqNode;
        steps->AddChild(pic(0));
        steps->AddChild(choose);
        steps->AddChild(pic(3));
        auto* repeat = new RepNode(new WaitConditionControl);
        repeat->AddChild(steps);
        frames_.AddNode(repeat, -1);
        for (int i = 0; i < kSequences; ++i) {
            auto* object = new ActiveObject(nullptr, 0);
            auto* sequence = new NodeSequence(0, &frames_, object);
            object->SetSequence(sequence);
            objects_.emplace_back(object);
            sequences_.push_back(sequence);
        }
        Turn();
    }
    ~NodeScene() {
        objects_.clear();
        ActiveObject::ClearFree();
    }
    NodeScene(const NodeScene&) = delete;
    NodeScene& operator=(const NodeScene&) = delete;

    // Hands each object's picture of the turn to `sink` with its index.
    template <class Sink>
    void Turn(Sink sink) {
        now_ += kTurnMs;
        for (std::size_t i = 0; i < sequences_.size(); ++i) sink(i, sequences_[i]->PicAt(now_, 0));
    }
    void Turn() { Turn(Keep); }

private:
    FrameCtrl frames_;
    std::vector<std::unique_ptr<ActiveObject>> objects_;
    std::vector<NodeSequence*> sequences_;  // the objects'
    DWORD now_ = 0;
};

// The same steps in a vector.
class VectorScene {
public:
    explicit VectorScene(const Pictures& pictures) {
        steps_ = {{{pictures[0], nullptr}, 0}, {{pictures[1], pictures[2]}, 1}, {{pictures[3], nullptr}, 0}};
        walkers_.resize(kSequences);
        for (Walker& walker : walkers_) walker.shown = steps_[0].pictures[0];
        Turn();
    }

    template <class Sink>
    void Turn(Sink sink) {
        now_ += kTurnMs;
        for (std::size_t i = 0; i < walkers_.size(); ++i) {
            Walker& walker = walkers_[i];
            while (static_cast<int32_t>(now_ - walker.next) > 0) {
                walker.index = walker.index + 1 == steps_.size() ? 0 : walker.index + 1;
                const Step& step = steps_[walker.index];
                // Factors 1 and 3: the first for r = 0 of rand() mod 4.
                walker.shown = step.choice && platform::crt::rand() % 4 != 0 ? step.pictures[1] : step.pictures[0];
                walker.next += kPictureMs;
            }
            sink(i, walker.shown);
        }
    }
    void Turn() { Turn(Keep); }

private:
    struct Step {
        Picture* pictures[2];
        int choice;
    };
    struct Walker {
        size_t index = 0;
        DWORD next = kPictureMs;
        Picture* shown = nullptr;
    };
    std::vector<Step> steps_;
    std::vector<Walker> walkers_;
    DWORD now_ = 0;
};

// Each object's picture at each of the checked turns, from the seed.
template <class Scene>
std::vector<Picture*> Walk(const Pictures& pictures) {
    platform::crt::srand(kSeed);
    Scene scene(pictures);
    std::vector<Picture*> shown(static_cast<std::size_t>(kCheckedTurns) * kSequences);
    for (int turn = 0; turn < kCheckedTurns; ++turn) {
        scene.Turn(
            [&](std::size_t i, Picture* picture) { shown[static_cast<std::size_t>(turn) * kSequences + i] = picture; });
    }
    return shown;
}

// True when the node sequences and the vector show the same pictures;
// otherwise the benchmark stops with the first that differs.
bool SameWalks(benchmark::State& state, const Pictures& pictures) {
    const std::vector<Picture*> nodes = Walk<NodeScene>(pictures), vector = Walk<VectorScene>(pictures);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i] == vector[i]) continue;
        benchsupport::StopOnMismatch(state, "turn " + std::to_string(i / kSequences) + ", object " +
                                                std::to_string(i % kSequences) + ": the node sequence shows " +
                                                pictures.Name(nodes[i]) + ", the vector " + pictures.Name(vector[i]));
        return false;
    }
    return true;
}

template <class Scene>
double SecondsPerTurn(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kComparedTurns; ++i) scene.Turn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kComparedTurns;
}

void BM_NodeSequenceTurn(benchmark::State& state) {
    const Pictures pictures;
    if (!SameWalks(state, pictures)) return;
    NodeScene scene(pictures);
    for (auto _ : state) {
        scene.Turn();
        benchmark::ClobberMemory();
    }
    state.counters["sequences"] = kSequences;
    const double nodes = SecondsPerTurn(scene);
    VectorScene vector(pictures);
    state.counters["xVector"] = nodes / SecondsPerTurn(vector);
}
BENCHMARK(BM_NodeSequenceTurn)->Unit(benchmark::kMicrosecond);

void BM_VectorTurn(benchmark::State& state) {
    const Pictures pictures;
    if (!SameWalks(state, pictures)) return;
    VectorScene scene(pictures);
    for (auto _ : state) {
        scene.Turn();
        benchmark::ClobberMemory();
    }
    state.counters["sequences"] = kSequences;
}
BENCHMARK(BM_VectorTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
