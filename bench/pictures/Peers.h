#pragma once
// What the picture benchmarks share to run libvips and ImageMagick as peers
// on the same pixels.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cstdint>

namespace peers {

// Starts both libraries once (libvips keeps no operation cache, so every
// iteration computes its result) and sets their threads: `threads` of them,
// or their default for 0.
inline void UseThreads(int64_t threads) {
    static const struct Libraries {
        int vipsThreads = 0;
        MagickSizeType magickThreads = 0;
        Libraries() {
            if (VIPS_INIT("pictures_bench") != 0) vips_error_exit(nullptr);
            vips_cache_set_max(0);
            vipsThreads = vips_concurrency_get();
            MagickWandGenesis();
            magickThreads = MagickGetResourceLimit(ThreadResource);
        }
    } libraries;
    vips_concurrency_set(threads != 0 ? static_cast<int>(threads) : libraries.vipsThreads);
    MagickSetResourceLimit(ThreadResource,
                           threads != 0 ? static_cast<MagickSizeType>(threads) : libraries.magickThreads);
}

// Times `operation` (MagickWand* → MagickBooleanType) on a fresh copy of
// `source` per iteration, after one untimed run (as the other peers warm
// up); copying and freeing the copy are not timed.
template <class Operation>
void TimeOnCopies(benchmark::State& state, MagickWand* source, const char* failure, Operation operation) {
    if (source == nullptr) {
        state.SkipWithError(failure);
        return;
    }
    {
        MagickWand* warmUp = CloneMagickWand(source);
        const bool done = operation(warmUp) == MagickTrue;
        DestroyMagickWand(warmUp);
        if (!done) {
            state.SkipWithError(failure);
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        MagickWand* wand = CloneMagickWand(source);
        state.ResumeTiming();
        const bool done = operation(wand) == MagickTrue;
        state.PauseTiming();
        DestroyMagickWand(wand);
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError(failure);
            break;
        }
    }
}

}  // namespace peers
