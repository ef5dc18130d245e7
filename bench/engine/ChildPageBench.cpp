// A mother screen of 800 x 600 whose cycle moves one 64 x 64 object by a
// pixel, with the back-buffer part of the cycle only (no copy to a window):
//  - with an unchanged 400 x 300 child screen showing 20 still objects;
//  - the same screen without the child;
//  - pixman compositing a 400 x 300 r8g8b8 picture onto an 800 x 600 image
//    every cycle, which is what drawing the child whole each cycle costs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

class BenchScreen : public LiveScreen16M {
public:
    BenchScreen() : LiveScreen16M(nullptr, 800, 600, nullptr) { AllocateBitmap(); }
    void Cycle(DWORD time) {
        CRectWithZOrderList dirty(1000);
        AnimationCyclePart1(dirty, time);
        while (!dirty.IsEmpty()) delete dirty.RemoveHead();
    }
};

ActiveObject* Place(LiveScreen* screen, Picture* picture, int x, int y, short z) {
    auto* object = new ActiveObject(screen, z);
    object->SetSequence(new FixedSequence(picture, object));
    object->MoveTo(CPoint32(x, y), 0);
    return object;
}

void RunMother(benchmark::State& state, bool withChild) {
    UniPicture sprite(64, 64, 10, 20, 30, 0);
    BenchScreen mother;
    ActiveObject* mover = Place(&mother, &sprite, 0, 400, 1);
    if (withChild) {
        auto* child = new LiveScreenChild(nullptr, 400, 300, nullptr, false, &mother, 200, 50, 5);
        for (int i = 0; i < 20; ++i) Place(child, &sprite, (i % 5) * 80, (i / 5) * 70, 1);
    }
    DWORD time = 1;
    for (int i = 0; i < 3; ++i) mother.Cycle(time++);  // everything shown
    int x = 0;
    for (auto _ : state) {
        x = (x + 1) % 700;
        mover->MoveTo(CPoint32(x, 400), 0);
        mother.Cycle(time++);
    }
}

void BM_MotherCycleWithUnchangedChild(benchmark::State& state) { RunMother(state, true); }
void BM_MotherCycleWithoutChild(benchmark::State& state) { RunMother(state, false); }

void BM_PixmanCompositeChildEveryCycle(benchmark::State& state) {
    std::vector<uint32_t> target(800 * 600), child(400 * 300, 0x00808080u);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, target.data(), 800 * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 400, 300, child.data(), 400 * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 200, 250, 400, 300);
        benchmark::DoNotOptimize(target.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

BENCHMARK(BM_MotherCycleWithUnchangedChild);
BENCHMARK(BM_MotherCycleWithoutChild);
BENCHMARK(BM_PixmanCompositeChildEveryCycle);

}  // namespace
