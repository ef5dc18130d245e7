#pragma once
// What the filter benchmarks share around the pixels: the picture they work
// on, the ImageMagick policy they run under and the peers' set-up for it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace filterbench {

// The size most filter benchmarks work on: a 24-megapixel photograph.
constexpr int kWidth = 6000, kHeight = 4000;

// ImageMagick reads the harness's policy (bench/filters/magick/policy.xml),
// which keeps the large pictures in memory, through MAGICK_CONFIGURE_PATH:
// set here, before any benchmark starts the library.
inline const bool kMagickPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

// True when the policy is in effect; otherwise the benchmark is skipped with
// an error, so that no figure is taken from ImageMagick spilling to disk.
inline bool MagickPolicyInEffect(benchmark::State& state) {
    if (kMagickPolicySet && MagickGetResourceLimit(MemoryResource) >= (1ull << 31)) return true;
    state.SkipWithError("the harness's ImageMagick policy is not in effect");
    return false;
}

// Fills one pixel's blue, green and red from its place in a width x height
// picture and the picture's random numbers.
using PixelFill = void (*)(unsigned char* bgr, int x, int y, int width, int height, std::mt19937& random);

// Smooth ramps with noise.
inline void NoisyRamps(unsigned char* p, int x, int y, int width, int height, std::mt19937& random) {
    const int noise = static_cast<int>(random() % 32);
    p[0] = static_cast<unsigned char>((x * 255 / width + noise) & 255);
    p[1] = static_cast<unsigned char>((y * 255 / height + noise) & 255);
    p[2] = static_cast<unsigned char>(((x + y) * 127 / width + noise) & 255);
}

// A width x height picture (rows of blue, green, red) made by `fill` from a
// mt19937 seeded with `seed`, and with `withMask` its mask: opaque inside an
// ellipse, a soft edge, absent corners.  Each benchmark keeps its own seed,
// so that its figures stay comparable from run to run.
struct BenchPicture {
    int width, height;
    std::vector<unsigned char> pixels, mask;
    std::vector<unsigned char*> rows, maskRows;

    BenchPicture(int w, int h, unsigned seed, PixelFill fill = NoisyRamps, bool withMask = true)
        : width(w), height(h), pixels(3u * w * h), mask(withMask ? static_cast<std::size_t>(w) * h : 0) {
        std::mt19937 random(seed);
        for (int y = 0; y < h; ++y) {
            unsigned char* p = pixels.data() + 3u * w * y;
            rows.push_back(p);
            for (int x = 0; x < w; ++x) fill(p + 3 * x, x, y, w, h, random);
            if (!withMask) continue;
            unsigned char* m = mask.data() + static_cast<std::size_t>(w) * y;
            maskRows.push_back(m);
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.95) * h / 2;
                m[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 32 ? 255 : outside * 255 / 32);
            }
        }
    }

    // BGR, or BGRA with alpha 255 - mask, without row padding.
    std::vector<unsigned char> Packed(bool withMask) const {
        if (!withMask) return pixels;
        std::vector<unsigned char> out(4u * width * height);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            std::memcpy(&out[4 * i], &pixels[3 * i], 3);
            out[4 * i + 3] = static_cast<unsigned char>(255 - mask[i]);
        }
        return out;
    }

    // The mask rows for a source that passes them on, or none.
    const std::vector<unsigned char*>* MaskRows(bool withMask) const { return withMask ? &maskRows : nullptr; }
};

// TimeVipsOnPixels on the picture packed as BGR, or as BGRA with the mask.
template <class Operation>
void TimeVipsOnPicture(benchmark::State& state, const BenchPicture& picture, bool withMask, Operation operation) {
    const std::vector<unsigned char> pixels = picture.Packed(withMask);
    TimeVipsOnPixels(state, pixels, picture.width, picture.height, operation, withMask ? 4 : 3);
}

// Times `operation` (MagickWand* → MagickBooleanType) on a fresh copy per
// iteration of the packed width x height picture laid out as `map` ("BGR",
// "BGRA"), under the harness's policy.
template <class Operation>
void TimeMagickOnPixels(benchmark::State& state, const std::vector<unsigned char>& pixels, int width, int height,
                        const char* map, Operation operation) {
    if (!MagickPolicyInEffect(state)) return;
    MagickWand* source = NewMagickWand();
    if (MagickConstituteImage(source, width, height, map, CharPixel, pixels.data()) != MagickTrue)
        source = DestroyMagickWand(source);
    peers::TimeOnCopies(state, source, "ImageMagick failed", operation);
    if (source != nullptr) DestroyMagickWand(source);
}

// The same on the picture packed as BGR, or as BGRA with the mask.
template <class Operation>
void TimeMagickOnPicture(benchmark::State& state, const BenchPicture& picture, bool withMask, Operation operation) {
    if (!MagickPolicyInEffect(state)) return;
    const std::vector<unsigned char> pixels = picture.Packed(withMask);
    TimeMagickOnPixels(state, pixels, picture.width, picture.height, withMask ? "BGRA" : "BGR", operation);
}

using peers::MagickOnce;

// The same on the picture packed as BGR, or as BGRA with the mask.
template <class Operation>
PackedPicture MagickOnPictureOnce(const BenchPicture& picture, bool withMask, Operation operation) {
    return MagickOnce(picture.Packed(withMask), picture.width, picture.height, withMask ? "BGRA" : "BGR", operation);
}

// VipsOnce on the picture packed as BGR, or as BGRA with the mask.
template <class Operation>
PackedPicture VipsOnPictureOnce(const BenchPicture& picture, bool withMask, Operation operation) {
    return VipsOnce(picture.Packed(withMask), picture.width, picture.height, withMask ? 4 : 3, operation);
}

}  // namespace filterbench

// Registers `function` as a wall-clock benchmark in milliseconds, with
// argument 0 the threads: 1, or 0 for the default.
#define FILTERBENCH_REGISTER(function) BENCHMARK(function)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()

// BM_<name>_Ours, _Vips and _Magick, running OursRun, VipsRun and MagickRun
// with (state, argument).
#define FILTERBENCH_PEERS(name, argument)                                    \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, argument); }     \
    void BM_##name##_Vips(benchmark::State& s) { VipsRun(s, argument); }     \
    void BM_##name##_Magick(benchmark::State& s) { MagickRun(s, argument); } \
    FILTERBENCH_REGISTER(BM_##name##_Ours);                                  \
    FILTERBENCH_REGISTER(BM_##name##_Vips);                                  \
    FILTERBENCH_REGISTER(BM_##name##_Magick);

// The same with each also as _Masked: (state, argument, false / true).
#define FILTERBENCH_PEERS_MASKED(name, argument)                                          \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, argument, false); }           \
    void BM_##name##_Ours_Masked(benchmark::State& s) { OursRun(s, argument, true); }     \
    void BM_##name##_Vips(benchmark::State& s) { VipsRun(s, argument, false); }           \
    void BM_##name##_Vips_Masked(benchmark::State& s) { VipsRun(s, argument, true); }     \
    void BM_##name##_Magick(benchmark::State& s) { MagickRun(s, argument, false); }       \
    void BM_##name##_Magick_Masked(benchmark::State& s) { MagickRun(s, argument, true); } \
    FILTERBENCH_REGISTER(BM_##name##_Ours);                                               \
    FILTERBENCH_REGISTER(BM_##name##_Ours_Masked);                                        \
    FILTERBENCH_REGISTER(BM_##name##_Vips);                                               \
    FILTERBENCH_REGISTER(BM_##name##_Vips_Masked);                                        \
    FILTERBENCH_REGISTER(BM_##name##_Magick);                                             \
    FILTERBENCH_REGISTER(BM_##name##_Magick_Masked);

// The same with the peers' benchmarks named BM_<name>_<vips> and
// BM_<name>_<magick>: where the peer's algorithm is not ours, the name says
// so.
#define FILTERBENCH_PEERS_MASKED_AS(name, argument, vips, magick)                        \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, argument, false); }          \
    void BM_##name##_Ours_Masked(benchmark::State& s) { OursRun(s, argument, true); }    \
    void BM_##name##_##vips(benchmark::State& s) { VipsRun(s, argument, false); }        \
    void BM_##name##_##vips##_Masked(benchmark::State& s) { VipsRun(s, argument, true); } \
    void BM_##name##_##magick(benchmark::State& s) { MagickRun(s, argument, false); }    \
    void BM_##name##_##magick##_Masked(benchmark::State& s) { MagickRun(s, argument, true); } \
    FILTERBENCH_REGISTER(BM_##name##_Ours);                                              \
    FILTERBENCH_REGISTER(BM_##name##_Ours_Masked);                                       \
    FILTERBENCH_REGISTER(BM_##name##_##vips);                                            \
    FILTERBENCH_REGISTER(BM_##name##_##vips##_Masked);                                   \
    FILTERBENCH_REGISTER(BM_##name##_##magick);                                          \
    FILTERBENCH_REGISTER(BM_##name##_##magick##_Masked);
