// The true-colour line operation with partial transparency against pixman's
// OVER with an a8 mask on the same data: rows of 1024 pixels, random source
// masks with many partial values.  "MPix/s" counts composited pixels.
// Before timing, each benchmark composites every row once both ways onto
// the opaque target and stops with an error unless the colours agree
// within kPixmanTolerance.  With a partial target mask (partialTarget:1)
// ours blends into a target that pixman's opaque formats cannot hold: that
// case has no peer.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "bench/support/PictureCompare.h"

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

// How far pixman's colours may lie from ours: both blend with 8-bit
// weights but round differently (pixman divides by 255 with rounding).
constexpr benchsupport::Tolerance kPixmanTolerance{.maxColour = 1, .minPsnr = 50};

// Our rows composited once onto the opaque target, packed.
benchsupport::PackedPicture OursOnce() {
    const Data& data = TestData();
    benchsupport::PackedPicture out{kWidth, kRows, 3, data.target};
    std::vector<unsigned char> mask = data.opaqueMask;
    const BitmapPicture::AlphaTables noTables;
    for (int row = 0; row < kRows; ++row)
        BitmapPicture::BlitLine_16M_PM_PM(out.pixels.data() + row * kWidth * 3, mask.data() + row * kWidth,
                                          data.source.data() + row * kWidth * 3, data.sourceMask.data() + row * kWidth,
                                          kWidth, noTables);
    return out;
}

// pixman's images of the data in `format` (r8g8b8 or x8r8g8b8): source,
// opaque target and the a8 mask.
class PixmanRows {
public:
    explicit PixmanRows(pixman_format_code_t format) : bytes_(PIXMAN_FORMAT_BPP(format) / 8) {
        const Data& data = TestData();
        source_.resize(kPixels * bytes_ / 4), target_.resize(kPixels * bytes_ / 4), mask_.resize(kPixels / 4);
        auto* sourceBytes = reinterpret_cast<unsigned char*>(source_.data());
        auto* targetBytes = reinterpret_cast<unsigned char*>(target_.data());
        auto* maskBytes = reinterpret_cast<unsigned char*>(mask_.data());
        for (int i = 0; i < kPixels; ++i) {
            std::memcpy(sourceBytes + i * bytes_, &data.source[i * 3], 3);
            std::memcpy(targetBytes + i * bytes_, &data.target[i * 3], 3);
            if (bytes_ == 4) sourceBytes[i * 4 + 3] = targetBytes[i * 4 + 3] = 0xFF;
            maskBytes[i] = static_cast<unsigned char>(255 - data.sourceMask[i]);
        }
        const int stride = kWidth * bytes_;
        src_ = pixman_image_create_bits(format, kWidth, kRows, source_.data(), stride);
        dst_ = pixman_image_create_bits(format, kWidth, kRows, target_.data(), stride);
        msk_ = pixman_image_create_bits(PIXMAN_a8, kWidth, kRows, mask_.data(), kWidth);
    }
    ~PixmanRows() {
        pixman_image_unref(src_);
        pixman_image_unref(dst_);
        pixman_image_unref(msk_);
    }
    PixmanRows(const PixmanRows&) = delete;
    PixmanRows& operator=(const PixmanRows&) = delete;

    // One composite per row.
    void Composite() {
        for (int row = 0; row < kRows; ++row)
            pixman_image_composite32(PIXMAN_OP_OVER, src_, msk_, dst_, 0, row, 0, row, 0, row, kWidth, 1);
    }
    // The target's colours packed as blue, green, red.
    benchsupport::PackedPicture Target() const {
        benchsupport::PackedPicture out{kWidth, kRows, 3, std::vector<unsigned char>(kPixels * 3)};
        const auto* bytes = reinterpret_cast<const unsigned char*>(target_.data());
        for (int i = 0; i < kPixels; ++i) std::memcpy(&out.pixels[i * 3], bytes + i * bytes_, 3);
        return out;
    }

private:
    int bytes_;
    std::vector<uint32_t> source_, target_, mask_;
    pixman_image_t* src_ = nullptr;
    pixman_image_t* dst_ = nullptr;
    pixman_image_t* msk_ = nullptr;
};

// True when ours and pixman in `format` composite the rows alike.
bool SameRows(benchmark::State& state, pixman_format_code_t format) {
    return benchsupport::SameWork(state, "BlitLine against pixman " + std::to_string(format), kPixmanTolerance,
                                  [format](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
                                      ours = OursOnce();
                                      PixmanRows pixman(format);
                                      pixman.Composite();
                                      peer = pixman.Target();
                                  });
}

// Target mask all 0 (an opaque back buffer) or random (every d case).
void BM_BlitLine_16M_PM_PM(benchmark::State& state) {
    const Data& data = TestData();
    const bool partialTarget = state.range(0) != 0;
    if (!partialTarget && !SameRows(state, PIXMAN_r8g8b8)) return;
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
    const auto format = static_cast<pixman_format_code_t>(state.range(0));
    if (!SameRows(state, format)) return;
    PixmanRows pixman(format);
    for (auto _ : state) {
        pixman.Composite();
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_PixmanOverA8)->ArgName("format")->Arg(PIXMAN_r8g8b8)->Arg(PIXMAN_x8r8g8b8);

}  // namespace
