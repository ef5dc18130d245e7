// Composing a 400-pixel scroll-bar picture from its pieces (two 3 x 14 ends
// and a 2 x 14 middle piece, 24 bits with a mask):
//  - a scroll thumb rebuilt at 400 pixels (SetScrollerWidth(400)): the ends
//    and 197 middle pieces drawn one by one;
//  - a multi-button stretched to 400 pixels (SetWidth(400)): its three state
//    pictures, each the ends and the middle drawn as one tiled picture;
//  - pixman clearing a 400 x 14 r8g8b8 image and compositing the same pieces
//    into it: the first end, the middle piece repeated over the middle, the
//    last end (once for the thumb, three times for the multi-button).
//
// Before timing, the thumb and the button's three state pictures must
// equal pixman's image byte for byte, and be opaque throughout.
//
// Counter "xPixman": the composition's time over pixman's on the same
// pieces, both timed in the same process one after the other (above 1:
// slower).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sources/DObject.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/buttons/CommonObjectMultiButton.h"
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"
#include "bench/support/ScreenBenchPage.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kLength = 400;
constexpr int kThickness = 14;
constexpr int kEnd = 3;
constexpr int kTile = 2;

// A piece whose colours vary by column and row, opaque.
std::unique_ptr<PDibPicture> MakePiece(const char* name, int width, int seed) {
    auto piece = std::make_unique<PDibPicture>(24, width, kThickness, 1, 1);
    for (int y = 0; y < kThickness; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = piece->GetDataRow(y, x);
            p[0] = static_cast<unsigned char>(seed * 40 + x);
            p[1] = static_cast<unsigned char>(seed * 20 + y * 9);
            p[2] = static_cast<unsigned char>(200 - x * 7 - y);
            *piece->GetMaskRow(y, x) = 0;
        }
    }
    piece->SetName(name);
    return piece;
}

// A page of a project that knows the pieces, with a script declaring the
// buttons the widgets take.
class BenchPage : public bench_support::ScreenBenchPage {
public:
    explicit BenchPage(Project* project) : ScreenBenchPage(project) {
        for (const char* name : {"thumb", "multi"}) Script().AddButton(new DynaButton_Scripted(name));
    }
};

struct Scene {
    Scene() {
        DObject::UseMemoryPool(nullptr);
        pieces.push_back(MakePiece("first", kEnd, 1));
        pieces.push_back(MakePiece("middle", kTile, 2));
        pieces.push_back(MakePiece("last", kEnd, 3));
        for (auto& piece : pieces) project->AddPicture(piece.get());
        page = std::make_unique<BenchPage>(project.get());
        manager = std::make_unique<CommonObjectEventManager>(page.get());
    }
    ~Scene() {
        manager.reset();
        page.reset();
        for (auto& piece : pieces) project->RemovePicture(piece.get());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::unique_ptr<Project> project{new Project};
    std::vector<std::unique_ptr<PDibPicture>> pieces;
    std::unique_ptr<BenchPage> page;
    std::unique_ptr<CommonObjectEventManager> manager;
};

// The pieces as pixman images (r8g8b8, rows top-down) and a 400 x 14
// target.
class PixmanPieces {
public:
    explicit PixmanPieces(const Scene& scene) {
        for (const auto& piece : scene.pieces) {
            const int width = piece->GetXSize();
            const int stride = ((width * 3 + 3) / 4) * 4;
            auto& bits = bits_.emplace_back(static_cast<size_t>(stride * kThickness / 4));
            auto* bytes = reinterpret_cast<unsigned char*>(bits.data());
            for (int y = 0; y < kThickness; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned char* p = piece->GetDataRow(kThickness - 1 - y, x);
                    unsigned char* q = bytes + y * stride + x * 3;
                    q[0] = p[0];
                    q[1] = p[1];
                    q[2] = p[2];
                }
            }
            images_.push_back(
                pixman_image_create_bits(PIXMAN_r8g8b8, width, kThickness, reinterpret_cast<uint32_t*>(bytes), stride));
        }
        pixman_image_set_repeat(images_[1], PIXMAN_REPEAT_NORMAL);
        target_ = pixman_image_create_bits(PIXMAN_r8g8b8, kLength, kThickness, targetBits_.data(), kTargetStride);
    }
    ~PixmanPieces() {
        for (pixman_image_t* image : images_) pixman_image_unref(image);
        pixman_image_unref(target_);
    }
    PixmanPieces(const PixmanPieces&) = delete;
    PixmanPieces& operator=(const PixmanPieces&) = delete;

    void Compose() {
        static const pixman_color_t black{0, 0, 0, 0xFFFF};
        static const pixman_rectangle16_t all{0, 0, kLength, kThickness};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &black, 1, &all);
        pixman_image_composite32(PIXMAN_OP_OVER, images_[0], nullptr, target_, 0, 0, 0, 0, 0, 0, kEnd, kThickness);
        pixman_image_composite32(PIXMAN_OP_OVER, images_[1], nullptr, target_, 0, 0, 0, 0, kEnd, 0, kLength - 2 * kEnd,
                                 kThickness);
        pixman_image_composite32(PIXMAN_OP_OVER, images_[2], nullptr, target_, 0, 0, 0, 0, kLength - kEnd, 0, kEnd,
                                 kThickness);
    }
    // The target's pixel in row y from the top: blue, green, red.
    const unsigned char* Pixel(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(targetBits_.data()) + y * kTargetStride + x * 3;
    }

private:
    static constexpr int kTargetStride = ((kLength * 3 + 3) / 4) * 4;
    std::vector<std::vector<uint32_t>> bits_;
    std::vector<pixman_image_t*> images_;
    std::vector<uint32_t> targetBits_ = std::vector<uint32_t>(kTargetStride * kThickness / 4);
    pixman_image_t* target_ = nullptr;
};

// What differs between a composed picture and pixman's image; empty when
// they are the same size, the same pixels, and the picture opaque.
std::string Difference(const char* what, const Picture* composed, const PixmanPieces& pixman) {
    const auto* picture = dynamic_cast<const PDibPicture*>(composed);
    if (picture == nullptr) return std::string(what) + ": no picture";
    if (picture->GetXSize() != kLength || picture->GetYSize() != kThickness)
        return std::string(what) + " is " + std::to_string(picture->GetXSize()) + " x " +
               std::to_string(picture->GetYSize()) + ", pixman's " + std::to_string(kLength) + " x " +
               std::to_string(kThickness);
    for (int y = 0; y < kThickness; ++y) {
        for (int x = 0; x < kLength; ++x) {
            const unsigned char* ours = picture->GetDataRow(kThickness - 1 - y, x);
            const unsigned char* theirs = pixman.Pixel(x, y);
            const unsigned char mask = *picture->GetMaskRow(kThickness - 1 - y, x);
            if (ours[0] == theirs[0] && ours[1] == theirs[1] && ours[2] == theirs[2] && mask == 0) continue;
            const auto bgr = [](const unsigned char* p) {
                return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
            };
            return std::string(what) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                   ") from the top: " + bgr(ours) + " mask " + std::to_string(mask) + ", pixman's " + bgr(theirs) +
                   " (blue, green, red)";
        }
    }
    return {};
}

// True when the thumb and the multi-button's three states, each composed
// once, equal pixman's composition; otherwise the benchmark stops with the
// first difference.
bool SameComposition(benchmark::State& state) {
    Scene scene;
    CommonObjectScroller thumb(scene.manager.get(), true, false, WyString("thumb"), 0, "first", "middle", "last", 0);
    CommonObjectMultiButton button(scene.manager.get(), true, WyString("multi"), 0, "first", "middle", "last", "first",
                                   "middle", "last", "first", "middle", "last", false, false);
    thumb.SetScrollerWidth(kLength);
    button.SetWidth(kLength);
    PixmanPieces pixman(scene);
    pixman.Compose();
    ActiveObject* object = thumb.GetActiveObject();
    std::string difference =
        Difference("the thumb", object && object->GetSequence() ? object->GetSequence()->PicAt(0, 0) : nullptr, pixman);
    for (int i = 0; i < 3 && difference.empty(); ++i)
        difference = Difference(("the button's state " + std::to_string(i)).c_str(), button.GetStatePicture(i), pixman);
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

constexpr int kCompared = 2000;

template <class Fn>
double SecondsPer(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCompared; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCompared;
}

void ThumbCompose(benchmark::State& state) {
    if (!SameComposition(state)) return;
    Scene scene;
    CommonObjectScroller thumb(scene.manager.get(), true, false, WyString("thumb"), 0, "first", "middle", "last", 0);
    for (auto _ : state) benchmark::DoNotOptimize(thumb.SetScrollerWidth(kLength));
    PixmanPieces pixman(scene);
    const double own = SecondsPer([&thumb] { benchmark::DoNotOptimize(thumb.SetScrollerWidth(kLength)); });
    const double peer = SecondsPer([&pixman] { pixman.Compose(); });
    state.counters["xPixman"] = own / peer;
}
BENCHMARK(ThumbCompose);

void MultiButtonCompose(benchmark::State& state) {
    if (!SameComposition(state)) return;
    Scene scene;
    CommonObjectMultiButton button(scene.manager.get(), true, WyString("multi"), 0, "first", "middle", "last", "first",
                                   "middle", "last", "first", "middle", "last", false, false);
    // The same width again is rebuilt too: each round composes three pictures.
    for (auto _ : state) button.SetWidth(kLength);
    PixmanPieces pixman(scene);
    const double own = SecondsPer([&button] { button.SetWidth(kLength); });
    const double peer = SecondsPer([&pixman] {
        for (int i = 0; i < 3; ++i) pixman.Compose();
    });
    state.counters["xPixman"] = own / peer;
}
BENCHMARK(MultiButtonCompose);

void PixmanCompose(benchmark::State& state) {
    if (!SameComposition(state)) return;
    Scene scene;
    PixmanPieces pixman(scene);
    for (auto _ : state) pixman.Compose();
}
BENCHMARK(PixmanCompose);

}  // namespace
