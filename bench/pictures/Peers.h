#pragma once
// What the picture benchmarks share to run libvips and ImageMagick as peers
// on the same pixels, and to read their results back packed for the check
// before timing (bench/support/PictureCompare.h).
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/PictureCompare.h"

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

// A wand's image read back laid out as `map` ("BGR", "BGRA"); an empty
// picture when it cannot be read.
inline benchsupport::PackedPicture PackedOf(MagickWand* wand, const char* map) {
    benchsupport::PackedPicture out;
    out.width = static_cast<int>(MagickGetImageWidth(wand));
    out.height = static_cast<int>(MagickGetImageHeight(wand));
    out.bands = static_cast<int>(std::strlen(map));
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.bands);
    if (MagickExportImagePixels(wand, 0, 0, out.width, out.height, map, CharPixel, out.pixels.data()) != MagickTrue)
        return {};
    return out;
}

// `operation` (MagickWand* → MagickBooleanType) run once on the packed
// width x height picture laid out as `map` ("BGR", "BGRA"), its result read
// back in the same layout; an empty picture when it failed.
template <class Operation>
benchsupport::PackedPicture MagickOnce(const std::vector<unsigned char>& pixels, int width, int height, const char* map,
                                       Operation operation) {
    benchsupport::PackedPicture out;
    MagickWand* wand = NewMagickWand();
    if (MagickConstituteImage(wand, width, height, map, CharPixel, pixels.data()) == MagickTrue &&
        operation(wand) == MagickTrue)
        out = PackedOf(wand, map);
    DestroyMagickWand(wand);
    return out;
}

// A width x height picture of `bands` 8-bit bands in memory made once,
// into which libvips writes its results, as ours write into a destination
// made before the loop.
class VipsBuffer {
public:
    VipsBuffer(int width, int height, int bands)
        : pixels_(static_cast<std::size_t>(width) * height * bands),
          image_(vips_image_new_from_memory(pixels_.data(), pixels_.size(), width, height, bands, VIPS_FORMAT_UCHAR)) {}
    ~VipsBuffer() {
        if (image_ != nullptr) g_object_unref(image_);
    }
    VipsBuffer(const VipsBuffer&) = delete;
    VipsBuffer& operator=(const VipsBuffer&) = delete;

    // Computes `result` into the buffer; false when that fails or the
    // result has another size, bands or format.
    bool Write(VipsImage* result) {
        return result != nullptr && image_ != nullptr && result->Xsize == image_->Xsize &&
               result->Ysize == image_->Ysize && result->Bands == image_->Bands &&
               result->BandFmt == VIPS_FORMAT_UCHAR && vips_image_write(result, image_) == 0;
    }

private:
    std::vector<unsigned char> pixels_;
    VipsImage* image_;
};

// A libvips result (8-bit bands) packed; an empty picture when `image` is
// null or cannot be written.
inline benchsupport::PackedPicture PackedOf(VipsImage* image) {
    benchsupport::PackedPicture out;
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
benchsupport::PackedPicture VipsOnce(const std::vector<unsigned char>& pixels, int width, int height, int bands,
                                     Operation operation) {
    VipsImage* memory =
        vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    VipsImage* out = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    const bool done = in != nullptr && operation(in, &out);
    benchsupport::PackedPicture result = done ? PackedOf(out) : benchsupport::PackedPicture{};
    if (out) g_object_unref(out);
    if (in) g_object_unref(in);
    g_object_unref(memory);
    return result;
}

}  // namespace peers
