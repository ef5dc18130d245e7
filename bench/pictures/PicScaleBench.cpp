// The quality scaler PicScale against two image libraries on the same pixels:
// a 4000 x 3000 24-bit picture, without mask and with a grey mask, shrunk to
// 800 x 600 (area sampling) and grown to 8000 x 6000 (bicubic).
// - libvips vips_resize: Lanczos 3 for shrinking, its cubic kernel for
//   growing; with a mask it resizes four bands (the mask as alpha) without
//   premultiplying, which is less work than our opacity weighting.
// - MagickWand MagickResizeImage, shrinking only, with its Gaussian filter
//   (our weights are a Gaussian too); with a mask the image has an alpha
//   channel, which Magick weights colours by.  Growing is left out: the
//   system's ImageMagick policy caps the pixel cache at 256 MiB, so an
//   8000 x 6000 result goes to a disk cache and takes minutes.
// The libraries take the rows as they are (bottom-up, blue first), which
// changes nothing in the work they do.  Our scaler runs on one thread; the
// libraries run with one thread (argument 1) and with their default threads
// (0).  Times are wall-clock, since libvips works in threads of its own.
// "MPix/s" counts destination pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/calculations/PicScale.h"
#include "bench/pictures/Peers.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kSmallWidth = 800, kSmallHeight = 600;
constexpr int kLargeWidth = 8000, kLargeHeight = 6000;

// Argument 0 of every benchmark: the destination size.
enum Size : int64_t { kShrink = 0, kGrow = 1 };

int DestWidth(const benchmark::State& state) { return state.range(0) == kShrink ? kSmallWidth : kLargeWidth; }
int DestHeight(const benchmark::State& state) { return state.range(0) == kShrink ? kSmallHeight : kLargeHeight; }

// Smooth colour ramps with some noise, and a mask over an ellipse filling the
// picture: opaque inside, a soft edge of 32 pixels, transparent corners.
struct Source {
    std::unique_ptr<PDibPicture> plain;
    std::unique_ptr<PDibPicture> masked;

    Source()
        : plain(std::make_unique<PDibPicture>(24, kWidth, kHeight, 1, 0)),
          masked(std::make_unique<PDibPicture>(24, kWidth, kHeight, 1, 1)) {
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            unsigned char* a = plain->GetDataRowTable()[y];
            unsigned char* b = masked->GetDataRowTable()[y];
            unsigned char* mask = masked->GetMaskRowTable()[y];
            for (int x = 0; x < kWidth; ++x) {
                const int noise = static_cast<int>(random() % 32);
                a[3 * x] = b[3 * x] = static_cast<unsigned char>((x * 255 / kWidth + noise) & 255);
                a[3 * x + 1] = b[3 * x + 1] = static_cast<unsigned char>((y * 255 / kHeight + noise) & 255);
                a[3 * x + 2] = b[3 * x + 2] = static_cast<unsigned char>(((x + y) * 127 / kWidth + noise) & 255);
                const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.95) * kHeight / 2;
                mask[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 32 ? 255 : outside * 255 / 32);
            }
        }
    }

    const PDibPicture& Get(bool withMask) const { return withMask ? *masked : *plain; }

    // The pixels packed without row padding: BGR, or BGRA with alpha
    // 255 - mask.
    std::vector<unsigned char> Packed(bool withMask) const {
        const PDibPicture& picture = Get(withMask);
        const int bands = withMask ? 4 : 3;
        std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * bands);
        unsigned char* out = pixels.data();
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* row = picture.GetDataRowTable()[y];
            for (int x = 0; x < kWidth; ++x) {
                for (int b = 0; b < 3; ++b) *out++ = row[3 * x + b];
                if (withMask) *out++ = static_cast<unsigned char>(255 - picture.GetMaskRowTable()[y][x]);
            }
        }
        return pixels;
    }
};

const Source& TestSource() {
    static const Source source;
    return source;
}

void SetRate(benchmark::State& state) {
    const double pixels = static_cast<double>(DestWidth(state)) * DestHeight(state);
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

// Ours.  The destination is made by an untimed first run and reused.
void PicScaleRun(benchmark::State& state, bool withMask) {
    PicScale scale;
    PDibPicture* source = const_cast<PDibPicture*>(&TestSource().Get(withMask));
    PDibPicture* destination = nullptr;
    scale.Scale(source, &destination, DestWidth(state), DestHeight(state));
    for (auto _ : state) {
        if (scale.Scale(source, &destination, DestWidth(state), DestHeight(state)) != 0) {
            state.SkipWithError("Scale failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    delete destination;
    SetRate(state);
}

void BM_PicScale(benchmark::State& state) { PicScaleRun(state, false); }
void BM_PicScale_Masked(benchmark::State& state) { PicScaleRun(state, true); }
BENCHMARK(BM_PicScale)->Arg(kShrink)->Arg(kGrow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PicScale_Masked)->Arg(kShrink)->Arg(kGrow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts the libraries once and sets their threads to argument 1 (0: their
// default).  libvips keeps no operation cache, so every iteration computes.
void UseThreads(const benchmark::State& state) { peers::UseThreads(state.range(1)); }

void VipsRun(benchmark::State& state, bool withMask) {
    UseThreads(state);
    const std::vector<unsigned char> pixels = TestSource().Packed(withMask);
    VipsImage* in =
        vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, withMask ? 4 : 3, VIPS_FORMAT_UCHAR);
    const double scale = static_cast<double>(DestWidth(state)) / kWidth;
    const VipsKernel kernel = state.range(0) == kShrink ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_CUBIC;
    // One resize to memory; false when it failed or has another size.
    auto resize = [&] {
        VipsImage* out = nullptr;
        std::size_t size = 0;
        void* result = nullptr;
        if (vips_resize(in, &out, scale, "kernel", kernel, nullptr) == 0) {
            result = vips_image_write_to_memory(out, &size);
        }
        const bool sized = out != nullptr && out->Xsize == DestWidth(state) && out->Ysize == DestHeight(state);
        if (out != nullptr) g_object_unref(out);
        g_free(result);
        return result != nullptr && sized;
    };
    resize();  // untimed first run, as for ours
    for (auto _ : state) {
        if (!resize()) {
            state.SkipWithError("vips_resize failed");
            break;
        }
    }
    g_object_unref(in);
    SetRate(state);
}

void BM_Vips(benchmark::State& state) { VipsRun(state, false); }
void BM_Vips_Masked(benchmark::State& state) { VipsRun(state, true); }
BENCHMARK(BM_Vips)->ArgsProduct({{kShrink, kGrow}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vips_Masked)->ArgsProduct({{kShrink, kGrow}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void MagickRun(benchmark::State& state, bool withMask) {
    UseThreads(state);
    const std::vector<unsigned char> pixels = TestSource().Packed(withMask);
    MagickWand* source = NewMagickWand();
    if (MagickConstituteImage(source, kWidth, kHeight, withMask ? "BGRA" : "BGR", CharPixel, pixels.data()) !=
        MagickTrue) {
        source = DestroyMagickWand(source);
    }
    peers::TimeOnCopies(state, source, "MagickResizeImage failed", [&state](MagickWand* wand) {
        return MagickResizeImage(wand, static_cast<std::size_t>(DestWidth(state)),
                                 static_cast<std::size_t>(DestHeight(state)), GaussianFilter, 1.0);
    });
    if (source != nullptr) DestroyMagickWand(source);
    SetRate(state);
}

void BM_Magick(benchmark::State& state) { MagickRun(state, false); }
void BM_Magick_Masked(benchmark::State& state) { MagickRun(state, true); }
BENCHMARK(BM_Magick)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_Masked)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
