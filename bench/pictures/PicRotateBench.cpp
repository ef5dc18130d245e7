// The shear rotator against ImageMagick on the same pixels: a 2000 x 2000
// 24-bit picture with a grey mask (a disc with a soft edge) turned by 30
// degrees onto a transparent background.
// - PicRotate into the destination of the run before (as a rotator that turns
//   pictures of one size again and again), and into a new destination every
//   run;
// - MagickRotateImage on the picture with alpha 255 - mask, with one thread
//   (argument 1) and with its default threads (0).  The wand is cloned
//   outside the timing.
// Times are wall-clock; "MPix/s" counts source pixels per second.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/calculations/PicRotate.h"
#include "bench/pictures/Peers.h"

namespace {

constexpr int kSize = 2000;
constexpr double kDegrees = 30.0;

// Colour ramps with some noise, and an opaque disc filling the picture with an
// edge of 16 pixels and transparent corners.
PDibPicture& Source() {
    static const std::unique_ptr<PDibPicture> picture = [] {
        auto p = std::make_unique<PDibPicture>(24, kSize, kSize, 1, 1);
        std::mt19937 random(11);
        const double centre = (kSize - 1) / 2.0, radius = kSize / 2.0 - 4;
        for (int y = 0; y < kSize; ++y) {
            unsigned char* colour = p->GetDataRow(y);
            unsigned char* mask = p->GetMaskRow(y);
            for (int x = 0; x < kSize; ++x) {
                const int noise = static_cast<int>(random() % 32);
                *colour++ = static_cast<unsigned char>((x * 255 / kSize + noise) & 255);
                *colour++ = static_cast<unsigned char>((y * 255 / kSize + noise) & 255);
                *colour++ = static_cast<unsigned char>(((x + y) * 127 / kSize + noise) & 255);
                const double outside = std::hypot(x - centre, y - centre) - (radius - 16);
                mask[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 16 ? 255 : outside * 255 / 16);
            }
        }
        p->SetHotspot(kSize / 2, kSize / 2);
        return p;
    }();
    return *picture;
}

void SetRate(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSize * kSize / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_PicRotate_ReusedDestination(benchmark::State& state) {
    PDibPicture& source = Source();
    PicRotate rotate;
    PDibPicture* destination = nullptr;
    for (auto _ : state) {
        if (rotate.Rotate(&source, &destination, kDegrees) != 0) {
            state.SkipWithError("Rotate failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    delete destination;
    SetRate(state);
}
BENCHMARK(BM_PicRotate_ReusedDestination)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PicRotate_NewDestination(benchmark::State& state) {
    PDibPicture& source = Source();
    PicRotate rotate;
    for (auto _ : state) {
        PDibPicture* destination = nullptr;
        const int result = rotate.Rotate(&source, &destination, kDegrees);
        delete destination;
        if (result != 0) {
            state.SkipWithError("Rotate failed");
            break;
        }
    }
    SetRate(state);
}
BENCHMARK(BM_PicRotate_NewDestination)->Unit(benchmark::kMillisecond)->UseRealTime();

// The source as BGRA with alpha 255 - mask, in one MagickWand.
MagickWand* MakeWand() {
    const PDibPicture& source = Source();
    std::vector<unsigned char> bgra(static_cast<std::size_t>(kSize) * kSize * 4);
    unsigned char* out = bgra.data();
    for (int y = 0; y < kSize; ++y) {
        const unsigned char* colour = source.GetDataRow(y);
        const unsigned char* mask = source.GetMaskRow(y);
        for (int x = 0; x < kSize; ++x, out += 4, colour += 3) {
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = static_cast<unsigned char>(255 - mask[x]);
        }
    }
    MagickWand* wand = NewMagickWand();
    if (MagickConstituteImage(wand, kSize, kSize, "BGRA", CharPixel, bgra.data()) != MagickTrue) {
        wand = DestroyMagickWand(wand);
    }
    return wand;
}

// Magick turns clockwise for positive angles, ours counter-clockwise.
void BM_MagickRotate(benchmark::State& state) {
    peers::UseThreads(state.range(0));
    MagickWand* source = MakeWand();
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    peers::TimeOnCopies(state, source, "MagickRotateImage failed",
                        [background](MagickWand* wand) { return MagickRotateImage(wand, background, -kDegrees); });
    DestroyPixelWand(background);
    if (source != nullptr) DestroyMagickWand(source);
    SetRate(state);
}
BENCHMARK(BM_MagickRotate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
