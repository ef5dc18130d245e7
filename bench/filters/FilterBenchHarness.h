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
#include "bench/support/WorkMismatch.h"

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

// A picture as the pairs compare it: packed rows in buffer order (row 0
// first, as our row tables and the peers' images lay them out), 3 bands
// (blue, green, red) or 4 (and alpha, 255 - mask).
struct PackedPicture {
    int width = 0, height = 0, bands = 0;
    std::vector<unsigned char> pixels;
};

// How far a peer's picture may lie from ours and still count as the same
// work.  Colour is compared where a pixel is fully present in both (and at
// least `margin` pixels away from the picture's border and from any pixel
// that is not), alpha wherever both pictures have it.
struct Tolerance {
    int maxColour = 0;                                         // largest colour byte difference
    double minPsnr = std::numeric_limits<double>::infinity();  // colour PSNR in dB, at least
    int maxAlpha = 0;                                          // largest alpha difference
    int margin = 0;
};

// Bytes equal.
inline constexpr Tolerance kBytesEqual{};

struct Difference {
    bool sameSize = true;
    int maxColour = 0, maxAlpha = 0;
    double psnr = std::numeric_limits<double>::infinity();
    long long compared = 0;
    std::string sizes;
};

// `present` (1 where a pixel counts) shrunk by `margin` pixels along rows
// and then columns; outside the picture nothing counts.
inline void ShrinkPresence(std::vector<unsigned char>& present, int width, int height, int margin) {
    if (margin <= 0) return;
    const auto shrinkLine = [margin](unsigned char* line, std::ptrdiff_t step, int length, std::vector<int>& gaps) {
        // gaps[i]: the number of absent pixels in line[0 .. i - 1].
        gaps.assign(static_cast<std::size_t>(length) + 1, 0);
        for (int i = 0; i < length; ++i) gaps[i + 1] = gaps[i] + (line[i * step] == 0);
        for (int i = 0; i < length; ++i) {
            const int first = i - margin, last = i + margin;
            const bool inside = first >= 0 && last < length;
            line[i * step] = inside && gaps[last + 1] - gaps[first] == 0;
        }
    };
    std::vector<int> gaps;
    for (int y = 0; y < height; ++y) shrinkLine(present.data() + static_cast<std::size_t>(width) * y, 1, width, gaps);
    for (int x = 0; x < width; ++x) shrinkLine(present.data() + x, width, height, gaps);
}

inline Difference Compare(const PackedPicture& ours, const PackedPicture& peer, int margin) {
    Difference d;
    if (ours.width != peer.width || ours.height != peer.height || ours.bands < 3 || peer.bands < 3) {
        d.sameSize = false;
        d.sizes = std::to_string(ours.width) + " x " + std::to_string(ours.height) + " x " +
                  std::to_string(ours.bands) + " against " + std::to_string(peer.width) + " x " +
                  std::to_string(peer.height) + " x " + std::to_string(peer.bands);
        return d;
    }
    const std::size_t count = static_cast<std::size_t>(ours.width) * ours.height;
    std::vector<unsigned char> present(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* a = &ours.pixels[i * ours.bands];
        const unsigned char* b = &peer.pixels[i * peer.bands];
        const bool oursPresent = ours.bands < 4 || a[3] == 255, peerPresent = peer.bands < 4 || b[3] == 255;
        present[i] = oursPresent && peerPresent;
        if (ours.bands == 4 && peer.bands == 4) d.maxAlpha = std::max(d.maxAlpha, std::abs(a[3] - b[3]));
    }
    ShrinkPresence(present, ours.width, ours.height, margin);
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!present[i]) continue;
        ++d.compared;
        for (int c = 0; c < 3; ++c) {
            const int e = std::abs(ours.pixels[i * ours.bands + c] - peer.pixels[i * peer.bands + c]);
            d.maxColour = std::max(d.maxColour, e);
            squares += static_cast<double>(e) * e;
        }
    }
    if (squares > 0) d.psnr = 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(d.compared) / squares);
    return d;
}

inline std::string Describe(const Difference& d) {
    if (!d.sameSize) return "sizes differ: " + d.sizes;
    char text[200];
    std::snprintf(text, sizeof text, "max colour difference %d, PSNR %.1f dB over %lld pixels, max alpha difference %d",
                  d.maxColour, d.psnr, d.compared, d.maxAlpha);
    return text;
}

inline std::string Describe(const Tolerance& t) {
    if (t.maxColour == 0 && t.maxAlpha == 0 && std::isinf(t.minPsnr) && t.margin == 0) return "bytes equal";
    char text[200];
    std::snprintf(text, sizeof text, "max colour difference %d, PSNR at least %.1f dB, max alpha difference %d, margin %d",
                  t.maxColour, t.minPsnr, t.maxAlpha, t.margin);
    return text;
}

// The check before timing: `pictures` makes ours and the peer's picture of
// one case (named `pair`); they are made and compared once per program,
// whichever of the pair's benchmarks runs first, and the difference is
// kept.  Every benchmark of the pair reports it ("maxdiff", "PSNR_dB") and
// stops, with the program's exit status 1, when it is outside `tolerance`.
inline bool SameWork(benchmark::State& state, const std::string& pair, const Tolerance& tolerance,
                     const std::function<void(PackedPicture& ours, PackedPicture& peer)>& pictures) {
    static std::map<std::string, Difference> differences;
    auto found = differences.find(pair);
    if (found == differences.end()) {
        PackedPicture ours, peer;
        pictures(ours, peer);
        found = differences.emplace(pair, Compare(ours, peer, tolerance.margin)).first;
    }
    const Difference& d = found->second;
    state.counters["maxdiff"] = d.maxColour;
    state.counters["PSNR_dB"] = std::min(d.psnr, 999.0);
    const bool same = d.sameSize && d.maxColour <= tolerance.maxColour && d.psnr >= tolerance.minPsnr &&
                      d.maxAlpha <= tolerance.maxAlpha && (d.compared > 0 || d.maxColour == 0);
    if (!same) benchsupport::StopOnMismatch(state, pair + ": " + Describe(d) + " (allowed: " + Describe(tolerance) + ")");
    return same;
}

// `peer` laid on a width x height canvas with its pixel (0, 0) at (dx, dy),
// as 4 bands; what it does not cover is absent (alpha 0).
inline PackedPicture Placed(const PackedPicture& peer, int width, int height, int dx, int dy) {
    PackedPicture out;
    out.width = width, out.height = height, out.bands = 4;
    out.pixels.assign(4u * width * height, 0);
    for (int y = 0; y < height; ++y) {
        const int py = y - dy;
        if (py < 0 || py >= peer.height) continue;
        for (int x = 0; x < width; ++x) {
            const int px = x - dx;
            if (px < 0 || px >= peer.width) continue;
            const unsigned char* p = &peer.pixels[(static_cast<std::size_t>(py) * peer.width + px) * peer.bands];
            unsigned char* q = &out.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            std::memcpy(q, p, 3);
            q[3] = peer.bands > 3 ? p[3] : 255;
        }
    }
    return out;
}

// `peer` placed on ours' canvas where its colours come nearest to ours: the
// peers lay a turned picture into a bounding box of their own, ours into
// the box of the original design, so the offset between them is found by
// trying every one within `radius` of the centred one (on every 16th pixel
// present in ours).
inline PackedPicture AlignedTo(const PackedPicture& ours, const PackedPicture& peer, int radius) {
    const int cx = (ours.width - peer.width) / 2, cy = (ours.height - peer.height) / 2;
    double best = std::numeric_limits<double>::infinity();
    int bestX = cx, bestY = cy;
    for (int dy = cy - radius; dy <= cy + radius; ++dy)
        for (int dx = cx - radius; dx <= cx + radius; ++dx) {
            double squares = 0;
            long long n = 0;
            for (int y = 0; y < ours.height; y += 4)
                for (int x = (y / 4) % 4; x < ours.width; x += 4) {
                    const int px = x - dx, py = y - dy;
                    if (px < 0 || py < 0 || px >= peer.width || py >= peer.height) continue;
                    const unsigned char* a = &ours.pixels[(static_cast<std::size_t>(y) * ours.width + x) * ours.bands];
                    const unsigned char* b =
                        &peer.pixels[(static_cast<std::size_t>(py) * peer.width + px) * peer.bands];
                    if ((ours.bands > 3 && a[3] != 255) || (peer.bands > 3 && b[3] != 255)) continue;
                    for (int c = 0; c < 3; ++c) squares += (a[c] - b[c]) * (a[c] - b[c]);
                    ++n;
                }
            if (n > 0 && squares / static_cast<double>(n) < best) best = squares / static_cast<double>(n), bestX = dx, bestY = dy;
        }
    return Placed(peer, ours.width, ours.height, bestX, bestY);
}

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

// A libvips result (8-bit bands) packed; an empty picture when `image` is
// null or cannot be written.
inline PackedPicture PackedOf(VipsImage* image) {
    PackedPicture out;
    if (image == nullptr) return out;
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (memory != nullptr) {
        out.width = vips_image_get_width(image), out.height = vips_image_get_height(image);
        out.bands = vips_image_get_bands(image);
        const auto* bytes = static_cast<const unsigned char*>(memory);
        out.pixels.assign(bytes, bytes + size);
        g_free(memory);
    }
    return out;
}

// `operation` (VipsImage* in, VipsImage** out → bool) run once on the
// packed pixels, its result packed.
template <class Operation>
PackedPicture VipsOnce(const std::vector<unsigned char>& pixels, int width, int height, int bands, Operation operation) {
    VipsImage* memory =
        vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    VipsImage* out = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    const bool done = in != nullptr && operation(in, &out);
    PackedPicture result = done ? PackedOf(out) : PackedPicture{};
    if (out) g_object_unref(out);
    if (in) g_object_unref(in);
    g_object_unref(memory);
    return result;
}

}  // namespace filterbench
