#pragma once
// What the filter benchmarks share: the source end of the line, pulling a
// whole picture through one of our filters per iteration, timing a libvips
// operation from an image into a buffer made before the loop, the pixel
// rate, and the check before timing that ours and the peer made the same
// picture.
#include <benchmark/benchmark.h>
#include <time.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterSharedBlit.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/pictures/Peers.h"
#include "bench/support/PictureCompare.h"

namespace filterbench {

// The source end of the line: copies the asked rectangle of a width x height
// picture (rows of blue, green, red) and of its mask rows, or an opaque mask
// when there are none, into the rows, as the engine's picture draws into
// them; on several threads at once too (IAnimFilterSharedBlit), as the
// engine's picture does for a loaded photo.
class SourcePicture final : public platform::com::UncountedComObject<IAnimFilterDestCallsThis, IAnimFilterSharedBlit> {
public:
    SourcePicture(int width, int height, const std::vector<unsigned char*>& rows,
                  const std::vector<unsigned char*>* maskRows = nullptr)
        : width_(width), height_(height), rows_(rows), maskRows_(maskRows) {}
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        for (int y = 0; y < height; ++y) {
            if (rows) std::memcpy(rows[destY + y] + 3 * destX, rows_[srcY + y] + 3 * srcX, 3u * width);
            if (maskRows) {
                if (maskRows_) {
                    std::memcpy(maskRows[destY + y] + destX, (*maskRows_)[srcY + y] + srcX, width);
                } else {
                    std::memset(maskRows[destY + y] + destX, 0, width);
                }
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginSharedBlit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SharedBlit(int destX, int destY, int srcX, int srcY, int width, int height,
                                         unsigned char** rows, unsigned char** maskRows) override {
        return Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
    HRESULT STDMETHODCALLTYPE EndSharedBlit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE StopBlit(bool) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsChanged(bool*, int&, bool) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* w, int* h, int* hx, int* hy, int* ow, int* oh) override {
        *w = *ow = width_, *h = *oh = height_, *hx = *hy = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override {
        IAnimFilterSrcCallsThis* link = nullptr;
        if (dest && dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link)) == S_OK) {
            link->SetSize(width_, height_);
            link->SetOrigsize(width_, height_);
            link->Release();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA&) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct*) override { return S_OK; }

private:
    int width_, height_;
    const std::vector<unsigned char*>& rows_;
    const std::vector<unsigned char*>* maskRows_;
};

// The CPU time of the whole process (every thread, the libraries' workers
// included), in seconds.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// "CPU_ms": the process's CPU time per iteration since `start`: on a loaded
// machine the fairer figure of a one-thread pair than the wall time.
inline void SetCpuPerIteration(benchmark::State& state, double start) {
    const double iterations = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["CPU_ms"] = (ProcessCpuSeconds() - start) * 1000 / iterations;
}

// "MPix/s": picture pixels per second over the iterations run.
inline void SetRate(benchmark::State& state, int width, int height) {
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * width * height / 1e6, benchmark::Counter::kIsRate);
}

// "ns/Pix": wall-clock nanoseconds per picture pixel, the cost per unit of
// the growth tables.
inline void SetCostPerPixel(benchmark::State& state, int width, int height) {
    state.counters["ns/Pix"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height * 1e-9,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Pulls the whole width x height picture through `filter` (its source and
// parameters set, one reference held): once untimed, then once per
// iteration.  Afterwards the filter is detached from its source and
// released, the row bands go back to the default thread count and the rate
// is set.
inline void TimeWholePulls(benchmark::State& state, CVeviVevade* filter, int width, int height) {
    bool changed = false;
    int version = -1;
    filter->IsChanged(&changed, version, true);

    // The result's rows, made before the loop (as the peers' buffers are).
    std::vector<unsigned char> pixels(3u * width * height), mask(static_cast<std::size_t>(width) * height);
    std::vector<unsigned char*> rows, maskRows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(pixels.data() + 3u * width * y);
        maskRows.push_back(mask.data() + static_cast<std::size_t>(width) * y);
    }
    filter->Blit(0, 0, 0, 0, width, height, rows.data(), maskRows.data());  // untimed first run
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state) {
        if (filter->Blit(0, 0, 0, 0, width, height, rows.data(), maskRows.data()) != S_OK) {
            state.SkipWithError("Blit failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetCpuPerIteration(state, cpu);
    filter->SetSource(nullptr);
    static_cast<IAnimFilter*>(filter)->Release();
    filter_testing::SetRowBandThreads(0);
    SetRate(state, width, height);
}

// Runs `operation` (VipsImage* in, VipsImage** out → bool) on `in` and
// writes its result into a buffer made before the loop (as our result rows
// are): once untimed, then once per iteration.
template <class Operation>
void TimeVipsToMemory(benchmark::State& state, VipsImage* in, Operation operation) {
    VipsImage* first = nullptr;
    if (!operation(in, &first)) {
        if (first) g_object_unref(first);
        state.SkipWithError(vips_error_buffer());
        return;
    }
    const int width = vips_image_get_width(first), height = vips_image_get_height(first);
    const int bands = vips_image_get_bands(first);
    const VipsBandFormat format = vips_image_get_format(first);
    std::vector<unsigned char> result(VIPS_IMAGE_SIZEOF_IMAGE(first));
    VipsImage* target = vips_image_new_from_memory(result.data(), result.size(), width, height, bands, format);
    const auto once = [&](VipsImage* out) {
        const bool done = out != nullptr && vips_image_write(out, target) == 0;
        if (out) g_object_unref(out);
        return done;
    };
    const bool warmedUp = once(first);  // untimed first run
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (!operation(in, &out) && out != nullptr) g_object_unref(out), out = nullptr;
        if (!warmedUp || !once(out)) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        benchmark::ClobberMemory();
    }
    SetCpuPerIteration(state, cpu);
    g_object_unref(target);
}

// The same on a packed picture of `bands` bands (sRGB, BGR or BGRA) held in
// memory.
template <class Operation>
void TimeVipsOnPixels(benchmark::State& state, const std::vector<unsigned char>& pixels, int width, int height,
                      Operation operation, int bands = 3) {
    VipsImage* memory =
        vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    TimeVipsToMemory(state, in, operation);
    g_object_unref(in);
    g_object_unref(memory);
}

// The pictures' check before timing (bench/support/PictureCompare.h) and
// the peers' results packed for it (bench/pictures/Peers.h).
using benchsupport::AlignedTo;
using benchsupport::kBytesEqual;
using benchsupport::PackedPicture;
using benchsupport::Placed;
using benchsupport::SameWork;
using benchsupport::Tolerance;
using peers::PackedOf;
using peers::VipsOnce;

// Our filter's whole output (its source and parameters set, one reference
// held) pulled once, packed with alpha 255 - mask; then the filter is
// detached and released.
inline PackedPicture PullOnce(CVeviVevade* filter) {
    bool changed = false;
    int version = -1;
    filter->IsChanged(&changed, version, true);
    PackedPicture out;
    out.width = filter->OutputGeometry().width, out.height = filter->OutputGeometry().height, out.bands = 4;
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    std::vector<unsigned char> pixels(3 * count), mask(count, 255);
    std::vector<unsigned char*> rows, maskRows;
    for (int y = 0; y < out.height; ++y) {
        rows.push_back(pixels.data() + 3u * out.width * y);
        maskRows.push_back(mask.data() + static_cast<std::size_t>(out.width) * y);
    }
    filter->Blit(0, 0, 0, 0, out.width, out.height, rows.data(), maskRows.data());
    out.pixels.resize(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&out.pixels[4 * i], &pixels[3 * i], 3);
        out.pixels[4 * i + 3] = static_cast<unsigned char>(255 - mask[i]);
    }
    filter->SetSource(nullptr);
    static_cast<IAnimFilter*>(filter)->Release();
    return out;
}

}  // namespace filterbench
