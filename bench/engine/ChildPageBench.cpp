// A mother screen of 800 x 600 whose cycle moves one 64 x 64 object by a
// pixel, with the back-buffer part of the cycle only (no copy to a window):
//  - with an unchanged 400 x 300 child screen showing 20 still objects;
//  - the same screen without the child;
//  - pixman doing the closest equivalent on an 800 x 600 image: the mover's
//    old place cleared and the mover composited at its new place, the child
//    (its 20 objects composed once into a 400 x 300 picture) left alone;
//  - pixman doing the same and compositing the whole child picture again
//    every cycle, which is what drawing the child whole each cycle costs.
// Before timing, each benchmark runs a few cycles on our screen and on
// pixman's image of the same scene and stops with an error unless both show
// the same picture, bytes equal (every object is an opaque flat colour).
// The pixman cases differ from ours in what they leave out: ours finds each
// cycle's dirty areas itself, pixman is told the mover's two places.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "bench/support/PictureCompare.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprite = 64;
constexpr int kMoverY = 400;  // from the bottom, as the screen counts
constexpr int kChildX = 200, kChildY = 50, kChildWidth = 400, kChildHeight = 300;
constexpr int kStillObjects = 20;
// The objects' colour (red, green, blue).
constexpr unsigned char kRed = 10, kGreen = 20, kBlue = 30;

// Where still object i sits on the child, from the child's bottom left.
int StillX(int i) { return (i % 5) * 80; }
int StillY(int i) { return (i / 5) * 70; }

class BenchScreen : public LiveScreen16M {
public:
    BenchScreen() : LiveScreen16M(nullptr, kWidth, kHeight, nullptr) { AllocateBitmap(); }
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

// Our mother screen, everything shown; each Move moves the mover a pixel to
// the right (back to 0 after 699) and runs a cycle.
class MotherScene {
public:
    explicit MotherScene(bool withChild) {
        mover_ = Place(&mother_, &sprite_, 0, kMoverY, 1);
        if (withChild) {
            auto* child =
                new LiveScreenChild(nullptr, kChildWidth, kChildHeight, nullptr, false, &mother_, kChildX, kChildY, 5);
            for (int i = 0; i < kStillObjects; ++i) Place(child, &sprite_, StillX(i), StillY(i), 1);
        }
        for (int i = 0; i < 3; ++i) mother_.Cycle(time_++);
    }
    void Move() {
        x_ = (x_ + 1) % 700;
        mover_->MoveTo(CPoint32(x_, kMoverY), 0);
        mother_.Cycle(time_++);
    }
    // The back buffer's pixel (x, y from the top).
    benchsupport::Colour At(int x, int y) const {
        const unsigned char* p = mother_.GetCurrentBitmap()->GetDataRow(kHeight - 1 - y, x);
        return {p[0], p[1], p[2]};
    }

private:
    UniPicture sprite_{kSprite, kSprite, kRed, kGreen, kBlue, 0};
    BenchScreen mother_;
    ActiveObject* mover_ = nullptr;
    DWORD time_ = 1;
    int x_ = 0;
};

// The same scene in pixman images (x8r8g8b8, rows top-down): the frame, the
// child picture with its still objects, the mover.  The frame starts black,
// as the screen's fresh back buffer is (the first cycles draw only the
// objects); a move clears the mover's old place to white, as the cycle
// clears its dirty areas of the lowest z-order.
class PixmanMother {
public:
    explicit PixmanMother(bool withChild)
        : frame_(static_cast<size_t>(kWidth) * kHeight, 0),
          child_(static_cast<size_t>(kChildWidth) * kChildHeight, 0),
          sprite_(static_cast<size_t>(kSprite) * kSprite, static_cast<uint32_t>(kRed) << 16 | kGreen << 8 | kBlue),
          withChild_(withChild) {
        frameImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame_.data(), kWidth * 4);
        childImage_ =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, kChildWidth, kChildHeight, child_.data(), kChildWidth * 4);
        spriteImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSprite, kSprite, sprite_.data(), kSprite * 4);
        for (int i = 0; i < kStillObjects; ++i) {
            pixman_image_composite32(PIXMAN_OP_SRC, spriteImage_, nullptr, childImage_, 0, 0, 0, 0, StillX(i),
                                     kChildHeight - StillY(i) - kSprite, kSprite, kSprite);
        }
        if (withChild_) CompositeChild();
        CompositeMover();
    }
    ~PixmanMother() {
        pixman_image_unref(spriteImage_);
        pixman_image_unref(childImage_);
        pixman_image_unref(frameImage_);
    }
    PixmanMother(const PixmanMother&) = delete;
    PixmanMother& operator=(const PixmanMother&) = delete;

    // The mover a pixel on: its old place cleared, the child composited
    // again when asked, the mover composited at its new place.
    void Move(bool childAgain) {
        static const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        const pixman_rectangle16_t old{static_cast<int16_t>(x_), kMoverTop, kSprite, kSprite};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, frameImage_, &white, 1, &old);
        x_ = (x_ + 1) % 700;
        if (childAgain) CompositeChild();
        CompositeMover();
    }
    benchsupport::Colour At(int x, int y) const {
        const uint32_t v = frame_[static_cast<size_t>(y) * kWidth + x];
        return {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF)};
    }
    const uint32_t* Frame() const { return frame_.data(); }

private:
    static constexpr int16_t kMoverTop = kHeight - kMoverY - kSprite;

    void CompositeChild() {
        pixman_image_composite32(PIXMAN_OP_SRC, childImage_, nullptr, frameImage_, 0, 0, 0, 0, kChildX,
                                 kHeight - kChildY - kChildHeight, kChildWidth, kChildHeight);
    }
    void CompositeMover() {
        pixman_image_composite32(PIXMAN_OP_SRC, spriteImage_, nullptr, frameImage_, 0, 0, 0, 0, x_, kMoverTop, kSprite,
                                 kSprite);
    }

    std::vector<uint32_t> frame_, child_, sprite_;
    pixman_image_t* frameImage_ = nullptr;
    pixman_image_t* childImage_ = nullptr;
    pixman_image_t* spriteImage_ = nullptr;
    bool withChild_;
    int x_ = 0;
};

// True when our screen and pixman's image show the same picture after a few
// moves; otherwise the benchmark stops with the difference.
bool SamePicture(benchmark::State& state, bool withChild) {
    MotherScene ours(withChild);
    PixmanMother pixman(withChild);
    for (int i = 0; i < 5; ++i) {
        ours.Move();
        pixman.Move(false);
    }
    return benchsupport::SamePicture(
        state, withChild ? "the mother with its child" : "the mother without child", kWidth, kHeight,
        [&ours](int x, int y) { return ours.At(x, y); }, [&pixman](int x, int y) { return pixman.At(x, y); });
}

void RunMother(benchmark::State& state, bool withChild) {
    if (!SamePicture(state, withChild)) return;
    MotherScene scene(withChild);
    for (auto _ : state) scene.Move();
}

void BM_MotherCycleWithUnchangedChild(benchmark::State& state) { RunMother(state, true); }
void BM_MotherCycleWithoutChild(benchmark::State& state) { RunMother(state, false); }

void RunPixman(benchmark::State& state, bool childEveryCycle) {
    if (!SamePicture(state, true)) return;
    PixmanMother pixman(true);
    for (auto _ : state) {
        pixman.Move(childEveryCycle);
        benchmark::DoNotOptimize(pixman.Frame());
    }
}

void BM_PixmanMoveOverUnchangedChild(benchmark::State& state) { RunPixman(state, false); }
void BM_PixmanCompositeChildEveryCycle(benchmark::State& state) { RunPixman(state, true); }

BENCHMARK(BM_MotherCycleWithUnchangedChild);
BENCHMARK(BM_MotherCycleWithoutChild);
BENCHMARK(BM_PixmanMoveOverUnchangedChild);
BENCHMARK(BM_PixmanCompositeChildEveryCycle);

}  // namespace
