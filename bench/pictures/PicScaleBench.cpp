// The quality scaler PicScale against two image libraries on the same pixels:
// a 4000 x 3000 24-bit picture, without mask and with a grey mask, shrunk to
// 800 x 600 (Gaussian-weighted area sampling) and grown to 8000 x 6000
// (bicubic, the Keys cubic).
// - libvips vips_resize: Lanczos 3 for shrinking (another filter than ours,
//   as its name says), its cubic kernel (the same Keys cubic) for growing;
//   with a mask it premultiplies the colours by the alpha around the resize,
//   as our opacity weighting does.
// - MagickWand MagickResizeImage, shrinking only, with its Gaussian filter
//   (the closest to ours); with a mask the image has an alpha channel,
//   which Magick weights colours by.  Growing is left out: the
//   system's ImageMagick policy caps the pixel cache at 256 MiB, so an
//   8000 x 6000 result goes to a disk cache and takes minutes.
// The libraries take the rows as they are (bottom-up, blue first), which
// changes nothing in the work they do.  Our scaler runs on one thread; the
// libraries run with one thread (argument 1) and with their default threads
// (0).  Times are wall-clock, since libvips works in threads of its own.
// "MPix/s" counts destination pixels per second.
//
// Before timing, each benchmark scales once both ways and stops with an
// error unless the results agree within the pair's tolerance (kSameKernel,
// kOtherKernel below).  Ours is checked against its closest peer: the
// Gaussian for shrinking, the cubic for growing.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VodororDLL/pictures/calculations/PicScale.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "bench/pictures/Peers.h"
#include "bench/support/PictureCompare.h"
#include "bench/support/PicturePacking.h"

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
        return benchsupport::PackedOf(Get(withMask), withMask).pixels;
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

// The peers' kinds of work.
enum class Peer { kVipsLanczos3, kVipsCubic, kMagickGaussian };

// Our scaled picture, made once per size and mask.
const benchsupport::PackedPicture& OursScaled(int64_t size, bool withMask) {
    static std::map<std::pair<int64_t, bool>, benchsupport::PackedPicture> made;
    auto found = made.find({size, withMask});
    if (found == made.end()) {
        PicScale scale;
        PDibPicture* destination = nullptr;
        benchsupport::PackedPicture packed;
        const int width = size == kShrink ? kSmallWidth : kLargeWidth;
        const int height = size == kShrink ? kSmallHeight : kLargeHeight;
        if (scale.Scale(const_cast<PDibPicture*>(&TestSource().Get(withMask)), &destination, width, height) == 0 &&
            destination != nullptr)
            packed = benchsupport::PackedOf(*destination, withMask);
        delete destination;
        found = made.emplace(std::make_pair(size, withMask), std::move(packed)).first;
    }
    return found->second;
}

// libvips' resize of the packed source to `scale` with `kernel`, with a
// mask premultiplied around it, as 8-bit bands; false on failure.
bool VipsResize(VipsImage* in, VipsImage** out, double scale, VipsKernel kernel, bool withMask) {
    if (!withMask) return vips_resize(in, out, scale, "kernel", kernel, nullptr) == 0;
    VipsImage *premultiplied = nullptr, *resized = nullptr, *unpremultiplied = nullptr;
    const bool done = vips_premultiply(in, &premultiplied, nullptr) == 0 &&
                      vips_resize(premultiplied, &resized, scale, "kernel", kernel, nullptr) == 0 &&
                      vips_unpremultiply(resized, &unpremultiplied, nullptr) == 0 &&
                      vips_cast(unpremultiplied, out, VIPS_FORMAT_UCHAR, nullptr) == 0;
    for (VipsImage* image : {premultiplied, resized, unpremultiplied})
        if (image != nullptr) g_object_unref(image);
    return done;
}

// How far a peer's picture may lie from ours.  Colours are compared where
// both are fully present, 2 pixels away from the border and from the mask's
// edge, where the kernels' reach differs; the alpha everywhere (measured:
// at most 4 apart).  The source's colour ramps wrap from 255 to 0 between
// neighbours, where any difference in filtering or sample position shows
// most (the largest colour differences, 83 to 147 measured).
// - The same kernel (the Keys cubic growing): ours quantises the fractions
//   to fiftieths and weighs in fixed point, libvips enlarges through its
//   own interpolator (PSNR 26 dB plain, 29 dB masked).
constexpr benchsupport::Tolerance kSameKernel{.maxColour = 192, .minPsnr = 24, .maxAlpha = 8, .margin = 2};
// - Another kernel (shrinking: ours a Gaussian with sharpening, against
//   Lanczos 3 or ImageMagick's Gaussian): the same picture, filtered
//   otherwise (PSNR 31 to 37 dB).
constexpr benchsupport::Tolerance kOtherKernel{.maxColour = 160, .minPsnr = 28, .maxAlpha = 8, .margin = 2};

// True when `peer`'s result for the benchmark's size and mask agrees with
// ours.
bool SameScaling(benchmark::State& state, Peer peer, bool withMask) {
    const int64_t size = state.range(0);
    static const char* const kNames[] = {"libvips Lanczos 3", "libvips cubic", "ImageMagick Gaussian"};
    const std::string pair = std::string("PicScale against ") + kNames[static_cast<int>(peer)] +
                             (size == kShrink ? ", shrinking" : ", growing") + (withMask ? ", masked" : "");
    return benchsupport::SameWork(
        state, pair, peer == Peer::kVipsCubic ? kSameKernel : kOtherKernel,
        [&](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& theirs) {
            ours = OursScaled(size, withMask);
            peers::UseThreads(0);
            const std::vector<unsigned char> pixels = TestSource().Packed(withMask);
            const int width = size == kShrink ? kSmallWidth : kLargeWidth;
            const int height = size == kShrink ? kSmallHeight : kLargeHeight;
            if (peer == Peer::kMagickGaussian) {
                theirs = peers::MagickOnce(pixels, kWidth, kHeight, withMask ? "BGRA" : "BGR", [&](MagickWand* wand) {
                    return MagickResizeImage(wand, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                             GaussianFilter, 1.0);
                });
            } else {
                theirs =
                    peers::VipsOnce(pixels, kWidth, kHeight, withMask ? 4 : 3, [&](VipsImage* in, VipsImage** out) {
                        return VipsResize(in, out, static_cast<double>(width) / kWidth,
                                          peer == Peer::kVipsCubic ? VIPS_KERNEL_CUBIC : VIPS_KERNEL_LANCZOS3,
                                          withMask);
                    });
            }
        });
}

// Ours.  The destination is made by an untimed first run and reused.
void PicScaleRun(benchmark::State& state, bool withMask) {
    if (!SameScaling(state, state.range(0) == kShrink ? Peer::kMagickGaussian : Peer::kVipsCubic, withMask)) return;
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
    const VipsKernel kernel = state.range(0) == kShrink ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_CUBIC;
    if (!SameScaling(state, kernel == VIPS_KERNEL_CUBIC ? Peer::kVipsCubic : Peer::kVipsLanczos3, withMask)) return;
    UseThreads(state);
    const std::vector<unsigned char> pixels = TestSource().Packed(withMask);
    VipsImage* in =
        vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, withMask ? 4 : 3, VIPS_FORMAT_UCHAR);
    const double scale = static_cast<double>(DestWidth(state)) / kWidth;
    // One resize into a buffer made before the loop; false when it failed
    // or has another size.
    peers::VipsBuffer target(DestWidth(state), DestHeight(state), withMask ? 4 : 3);
    auto resize = [&] {
        VipsImage* out = nullptr;
        const bool done = VipsResize(in, &out, scale, kernel, withMask) && target.Write(out);
        if (out != nullptr) g_object_unref(out);
        return done;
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

// Shrinking with Lanczos 3, another filter than ours; growing with the same
// cubic.
void BM_VipsLanczos3(benchmark::State& state) { VipsRun(state, false); }
void BM_VipsLanczos3_Masked(benchmark::State& state) { VipsRun(state, true); }
void BM_VipsCubic(benchmark::State& state) { VipsRun(state, false); }
void BM_VipsCubic_Masked(benchmark::State& state) { VipsRun(state, true); }
BENCHMARK(BM_VipsLanczos3)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsLanczos3_Masked)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsCubic)->ArgsProduct({{kGrow}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsCubic_Masked)->ArgsProduct({{kGrow}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void MagickRun(benchmark::State& state, bool withMask) {
    if (!SameScaling(state, Peer::kMagickGaussian, withMask)) return;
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

void BM_MagickGaussian(benchmark::State& state) { MagickRun(state, false); }
void BM_MagickGaussian_Masked(benchmark::State& state) { MagickRun(state, true); }
BENCHMARK(BM_MagickGaussian)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickGaussian_Masked)->ArgsProduct({{kShrink}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
