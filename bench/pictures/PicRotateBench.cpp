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
//
// Before timing, each benchmark turns the picture once both ways and stops
// with an error unless the two agree within kMagickTolerance, ImageMagick's
// result placed on ours' canvas where it matches best (each lays the turned
// picture into a box of its own).
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "VodororDLL/pictures/calculations/PicRotate.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "bench/pictures/Peers.h"
#include "bench/support/PictureCompare.h"
#include "bench/support/PicturePacking.h"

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

// The source as BGRA with alpha 255 - mask, in one MagickWand.
MagickWand* MakeWand() {
    const benchsupport::PackedPicture bgra = benchsupport::PackedOf(Source(), true);
    MagickWand* wand = NewMagickWand();
    if (MagickConstituteImage(wand, kSize, kSize, "BGRA", CharPixel, bgra.pixels.data()) != MagickTrue) {
        wand = DestroyMagickWand(wand);
    }
    return wand;
}

// How far ImageMagick's turn may lie from ours.  Both turn by three shears
// with linear interpolation, but their sub-pixel phases differ (ours folds
// the hotspot's remainder into the shears), so the noise comes out a
// little otherwise (PSNR about 28 dB; a turn the wrong way gives 12 dB), and
// where the colour ramps wrap from 255 to 0 between neighbours the two
// interpolations differ by up to half that step and more (153 measured).
// The masks' edges agree within 8.  Colours are compared 2 pixels inside
// where both are fully present.
constexpr benchsupport::Tolerance kMagickTolerance{.maxColour = 192, .minPsnr = 26, .maxAlpha = 16, .margin = 2};

// ImageMagick's angle for ours: ours turns counter-clockwise with rows
// numbered upwards; ImageMagick is given the rows in buffer order (row 0
// as its top row), upside down, where that is its clockwise, positive turn.
constexpr double kMagickDegrees = kDegrees;

// True when our turn and ImageMagick's agree.
bool SameTurn(benchmark::State& state) {
    return benchsupport::SameWork(
        state, "PicRotate against ImageMagick", kMagickTolerance,
        [](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
            PicRotate rotate;
            PDibPicture* destination = nullptr;
            if (rotate.Rotate(&Source(), &destination, kDegrees) == 0 && destination)
                ours = benchsupport::PackedOf(*destination, true);
            delete destination;
            peers::UseThreads(0);
            PixelWand* background = NewPixelWand();
            PixelSetColor(background, "none");
            MagickWand* wand = MakeWand();
            if (wand != nullptr && MagickRotateImage(wand, background, kMagickDegrees) == MagickTrue)
                peer = benchsupport::AlignedTo(ours, peers::PackedOf(wand, "BGRA"), 8);
            if (wand != nullptr) DestroyMagickWand(wand);
            DestroyPixelWand(background);
        });
}

void BM_PicRotate_ReusedDestination(benchmark::State& state) {
    if (!SameTurn(state)) return;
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
    if (!SameTurn(state)) return;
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

void BM_MagickRotate(benchmark::State& state) {
    if (!SameTurn(state)) return;
    peers::UseThreads(state.range(0));
    MagickWand* source = MakeWand();
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    peers::TimeOnCopies(state, source, "MagickRotateImage failed",
                        [background](MagickWand* wand) { return MagickRotateImage(wand, background, kMagickDegrees); });
    DestroyPixelWand(background);
    if (source != nullptr) DestroyMagickWand(source);
    SetRate(state);
}
BENCHMARK(BM_MagickRotate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
