// The true-colour line operation with partial transparency against pixman's
// OVER with an a8 mask on the same data: rows of 1024 pixels, random source
// masks with many partial values.  "MPix/s" counts composited pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kRows = 64;
constexpr int kPixels = kWidth * kRows;

struct Data {
    std::vector<unsigned char> source, sourceMask, target, opaqueMask, partialMask;

    Data() : source(kPixels * 3), sourceMask(kPixels), target(kPixels * 3), opaqueMask(kPixels, 0),
             partialMask(kPixels) {
        std::mt19937 random(1);
        for (auto& b : source) b = static_cast<unsigned char>(random());
        for (auto& b : target) b = static_cast<unsigned char>(random());
        // A quarter opaque, a quarter transparent, half partial.
        for (auto& b : sourceMask) {
            const unsigned pick = random() % 4;
            b = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<unsigned char>(1 + random() % 254);
        }
        for (auto& b : partialMask) b = static_cast<unsigned char>(random());
    }
};

const Data& TestData() {
    static const Data data;
    return data;
}

void SetRate(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

// Target mask all 0 (an opaque back buffer) or random (every d case).
void BM_BlitLine_16M_PM_PM(benchmark::State& state) {
    const Data& data = TestData();
    const bool partialTarget = state.range(0) != 0;
    std::vector<unsigned char> target = data.target;
    std::vector<unsigned char> mask = partialTarget ? data.partialMask : data.opaqueMask;
    const BitmapPicture::AlphaTables noTables;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            unsigned char* targetMask = mask.data() + row * kWidth;
            // The partial masks would drift towards 0 over the iterations.
            if (partialTarget) std::memcpy(targetMask, data.partialMask.data() + row * kWidth, kWidth);
            BitmapPicture::BlitLine_16M_PM_PM(target.data() + row * kWidth * 3, targetMask,
                                              data.source.data() + row * kWidth * 3,
                                              data.sourceMask.data() + row * kWidth, kWidth, noTables);
        }
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_BlitLine_16M_PM_PM)->ArgName("partialTarget")->Arg(0)->Arg(1);

// pixman OVER of an opaque source through an a8 mask (255 - transparency)
// onto an opaque destination of the same format, one composite per row.
void BM_PixmanOverA8(benchmark::State& state) {
    const Data& data = TestData();
    const auto format = static_cast<pixman_format_code_t>(state.range(0));
    const int bytes = PIXMAN_FORMAT_BPP(format) / 8;
    const int stride = kWidth * bytes;
    std::vector<uint32_t> source(kPixels * bytes / 4), target(kPixels * bytes / 4), mask(kPixels / 4);
    auto* sourceBytes = reinterpret_cast<unsigned char*>(source.data());
    auto* targetBytes = reinterpret_cast<unsigned char*>(target.data());
    auto* maskBytes = reinterpret_cast<unsigned char*>(mask.data());
    for (int i = 0; i < kPixels; ++i) {
        std::memcpy(sourceBytes + i * bytes, &data.source[i * 3], 3);
        std::memcpy(targetBytes + i * bytes, &data.target[i * 3], 3);
        if (bytes == 4) sourceBytes[i * 4 + 3] = targetBytes[i * 4 + 3] = 0xFF;
        maskBytes[i] = static_cast<unsigned char>(255 - data.sourceMask[i]);
    }
    pixman_image_t* src = pixman_image_create_bits(format, kWidth, kRows, source.data(), stride);
    pixman_image_t* dst = pixman_image_create_bits(format, kWidth, kRows, target.data(), stride);
    pixman_image_t* msk = pixman_image_create_bits(PIXMAN_a8, kWidth, kRows, mask.data(), kWidth);
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            pixman_image_composite32(PIXMAN_OP_OVER, src, msk, dst, 0, row, 0, row, 0, row, kWidth, 1);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    pixman_image_unref(msk);
    SetRate(state);
}
BENCHMARK(BM_PixmanOverA8)->ArgName("format")->Arg(PIXMAN_r8g8b8)->Arg(PIXMAN_x8r8g8b8);

}  // namespace
