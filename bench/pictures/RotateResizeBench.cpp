// Resizing and rotation of true-colour DIBs against two image libraries on
// the same pixels:
// - a 2000 x 1500 24-bit DIB shrunk to 800 x 600 by ResizeImage (grids
//   cached, as in a series of equal pictures, and rebuilt every call),
//   ResizeDIBImage (a new DIB every call), libvips vips_resize (Lanczos 3)
//   and MagickWand MagickResizeImage with Lanczos (other filters than
//   ours, as their names say) and with its Gaussian filter (the closest to
//   our Gaussian-weighted area sampling);
// - a 1000 x 1000 24-bit DIB with a grey mask turned by 30 degrees by
//   RotateImage and ImageMagick (the mask as alpha): MagickRotateImage
//   (three shears, another algorithm than ours, as its name says) and
//   MagickDistortImage turning in one resampling step with a Gaussian
//   filter (the closest to ours).
// The libraries take the DIB's pixel rows as they are (bottom-up, blue first),
// which changes nothing in the work they do.  Their benchmarks run with one
// thread (argument 1), as ours do, and with their default threads (0).
// Times are wall-clock: libvips computes in worker threads even with one
// thread, so the calling thread's CPU time would hide its work.  "MPix/s"
// counts source pixels per second.
//
// Before timing, each benchmark makes its result once beside ours and stops
// with an error unless the two agree within the pair's tolerance
// (kOtherFilter, kOtherRotation below).
//
// MagickCore declares functions ResizeImage and RotateImage, which hide our
// classes of those names: objects of them are declared with `class`.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Sources/Dib.h"
#include "VodororDLL/pictures/calculations/ResizeImage.h"
#include "VodororDLL/pictures/calculations/RotateImage.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "bench/pictures/Peers.h"
#include "bench/support/PictureCompare.h"
#include "bench/support/PicturePacking.h"

namespace {

constexpr int kResizeWidth = 2000, kResizeHeight = 1500;
constexpr int kResizedWidth = 800, kResizedHeight = 600;
constexpr int kRotateSize = 1000;
constexpr double kDegrees = 30.0;

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

// A 24-bit DIB of smooth colour ramps with some noise, so that no filter
// meets flat areas only.  Rows of both sizes need no padding.
DibPtr MakePicture(int width, int height) {
    DibPtr picture(DibCreate(24, width, height));
    dib::FillSizes(picture.get());
    std::mt19937 random(11);
    BYTE* pixel = dib::Pixels(picture.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 32);
            *pixel++ = static_cast<BYTE>((x * 255 / width + noise) & 255);
            *pixel++ = static_cast<BYTE>((y * 255 / height + noise) & 255);
            *pixel++ = static_cast<BYTE>(((x + y) * 127 / width + noise) & 255);
        }
    }
    return picture;
}

// An 8-bit mask over a disc that fills the picture: opaque (0) inside, a soft
// edge of 16 pixels, transparent (255) in the corners.
DibPtr MakeMask(int size) {
    DibPtr mask(DibCreate(8, size, size));
    dib::FillSizes(mask.get());
    const int stride = static_cast<int>(dib::RowSize(mask.get()));
    const double centre = (size - 1) / 2.0, radius = size / 2.0 - 4;
    for (int y = 0; y < size; ++y) {
        BYTE* row = dib::Pixels(mask.get()) + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < size; ++x) {
            const double outside = std::hypot(x - centre, y - centre) - (radius - 16);
            row[x] = static_cast<BYTE>(outside <= 0 ? 0 : outside >= 16 ? 255 : outside * 255 / 16);
        }
    }
    return mask;
}

const DibPtr& ResizeSource() {
    static const DibPtr picture = MakePicture(kResizeWidth, kResizeHeight);
    return picture;
}

void SetRate(benchmark::State& state, int sourcePixels) {
    state.SetItemsProcessed(state.iterations() * sourcePixels);
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * sourcePixels / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Sets the libraries' threads to the benchmark's argument (0: their default).
void UseThreads(const benchmark::State& state) { peers::UseThreads(state.range(0)); }

// A MagickWand holding the DIB's pixels (with alpha 255 - mask when a mask is
// given).
struct Wand {
    MagickWand* wand = NewMagickWand();

    Wand(const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask) {
        const auto width = static_cast<std::size_t>(picture->biWidth);
        const auto height = static_cast<std::size_t>(picture->biHeight);
        const BYTE* colours = dib::Pixels(picture);
        bool made = false;
        if (mask == nullptr) {
            made = MagickConstituteImage(wand, width, height, "BGR", CharPixel, colours) == MagickTrue;
        } else {
            const std::size_t maskStride = dib::RowSize(mask);
            std::vector<BYTE> bgra(width * height * 4);
            for (std::size_t y = 0; y < height; ++y) {
                const BYTE* maskRow = dib::Pixels(mask) + y * maskStride;
                for (std::size_t x = 0; x < width; ++x) {
                    BYTE* out = &bgra[(y * width + x) * 4];
                    const BYTE* in = colours + (y * width + x) * 3;
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = static_cast<BYTE>(255 - maskRow[x]);
                }
            }
            made = MagickConstituteImage(wand, width, height, "BGRA", CharPixel, bgra.data()) == MagickTrue;
        }
        if (!made) wand = DestroyMagickWand(wand);
    }
    ~Wand() {
        if (wand != nullptr) DestroyMagickWand(wand);
    }
    Wand(const Wand&) = delete;
    Wand& operator=(const Wand&) = delete;
};

// Resizing.

// Our resized picture, made once.
const benchsupport::PackedPicture& OursResized() {
    static const benchsupport::PackedPicture packed = [] {
        DibPtr destination(DibCreate(24, kResizedWidth, kResizedHeight));
        dib::FillSizes(destination.get());
        class ResizeImage resize;
        return resize.DoResize(ResizeSource().get(), destination.get())
                   ? benchsupport::PackedOf(destination.get(), nullptr)
                   : benchsupport::PackedPicture{};
    }();
    return packed;
}

// How far a peer's resized picture may lie from ours: ours samples the
// area with Gaussian weights, the peers filter with Lanczos 3 or
// ImageMagick's Gaussian; the same picture, filtered otherwise (measured:
// PSNR 33.5 to 35 dB, the largest differences, up to 72, where the colour
// ramps wrap from 255 to 0 between neighbours).  Colours 2 pixels inside
// the border.
constexpr benchsupport::Tolerance kOtherFilter{.maxColour = 112, .minPsnr = 30, .margin = 2};

// The peers of the resize.
enum class Resizer { kVipsLanczos3, kMagickLanczos, kMagickGaussian };

// The peer's resize of the source with `filter` (Magick) or Lanczos 3
// (libvips), once.
bool SameResize(benchmark::State& state, Resizer resizer) {
    static const char* const kNames[] = {"libvips Lanczos 3", "ImageMagick Lanczos", "ImageMagick Gaussian"};
    return benchsupport::SameWork(
        state, std::string("ResizeImage against ") + kNames[static_cast<int>(resizer)], kOtherFilter,
        [resizer](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
            ours = OursResized();
            peers::UseThreads(0);
            const benchsupport::PackedPicture source = benchsupport::PackedOf(ResizeSource().get(), nullptr);
            if (resizer == Resizer::kVipsLanczos3) {
                peer =
                    peers::VipsOnce(source.pixels, kResizeWidth, kResizeHeight, 3, [](VipsImage* in, VipsImage** out) {
                        return vips_resize(in, out, static_cast<double>(kResizedWidth) / kResizeWidth, "vscale",
                                           static_cast<double>(kResizedHeight) / kResizeHeight, nullptr) == 0;
                    });
            } else {
                const FilterTypes filter = resizer == Resizer::kMagickLanczos ? LanczosFilter : GaussianFilter;
                peer = peers::MagickOnce(source.pixels, kResizeWidth, kResizeHeight, "BGR", [filter](MagickWand* wand) {
                    return MagickResizeImage(wand, kResizedWidth, kResizedHeight, filter, 1.0);
                });
            }
        });
}

void BM_ResizeImage_CachedGrids(benchmark::State& state) {
    if (!SameResize(state, Resizer::kMagickGaussian)) return;
    const BITMAPINFOHEADER* source = ResizeSource().get();
    DibPtr destination(DibCreate(24, kResizedWidth, kResizedHeight));
    dib::FillSizes(destination.get());
    class ResizeImage resize;
    for (auto _ : state) {
        if (!resize.DoResize(source, destination.get())) {
            state.SkipWithError("DoResize failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_ResizeImage_CachedGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeImage_NewGrids(benchmark::State& state) {
    if (!SameResize(state, Resizer::kMagickGaussian)) return;
    const BITMAPINFOHEADER* source = ResizeSource().get();
    DibPtr destination(DibCreate(24, kResizedWidth, kResizedHeight));
    dib::FillSizes(destination.get());
    class ResizeImage resize;
    for (auto _ : state) {
        ResizeImage::Deinit();
        if (!resize.DoResize(source, destination.get())) {
            state.SkipWithError("DoResize failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_ResizeImage_NewGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeDIBImage(benchmark::State& state) {
    if (!SameResize(state, Resizer::kMagickGaussian)) return;
    BITMAPINFOHEADER* source = ResizeSource().get();
    for (auto _ : state) {
        DibPtr result(ResizeDIBImage(source, kResizedWidth, kResizedHeight, 1));
        if (result == nullptr) {
            state.SkipWithError("ResizeDIBImage failed");
            break;
        }
        benchmark::DoNotOptimize(result.get());
    }
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_ResizeDIBImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsResizeLanczos3(benchmark::State& state) {
    if (!SameResize(state, Resizer::kVipsLanczos3)) return;
    UseThreads(state);
    const BITMAPINFOHEADER* source = ResizeSource().get();
    VipsImage* in = vips_image_new_from_memory(dib::Pixels(source), dib::ImageSize(source), kResizeWidth,
                                               kResizeHeight, 3, VIPS_FORMAT_UCHAR);
    constexpr double kScale = static_cast<double>(kResizedWidth) / kResizeWidth;
    constexpr double kVScale = static_cast<double>(kResizedHeight) / kResizeHeight;
    // The result goes into a buffer made before the loop, as ours goes into
    // its destination.
    peers::VipsBuffer target(kResizedWidth, kResizedHeight, 3);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        const bool done = vips_resize(in, &out, kScale, "vscale", kVScale, nullptr) == 0 && target.Write(out);
        if (out != nullptr) g_object_unref(out);
        if (!done) {
            state.SkipWithError("vips_resize failed");
            break;
        }
    }
    g_object_unref(in);
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_VipsResizeLanczos3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void MagickResize(benchmark::State& state, Resizer resizer, FilterTypes filter) {
    if (!SameResize(state, resizer)) return;
    UseThreads(state);
    const Wand source(ResizeSource().get(), nullptr);
    peers::TimeOnCopies(state, source.wand, "MagickResizeImage failed", [filter](MagickWand* wand) {
        return MagickResizeImage(wand, kResizedWidth, kResizedHeight, filter, 1.0);
    });
    SetRate(state, kResizeWidth * kResizeHeight);
}

void BM_MagickResizeLanczos(benchmark::State& state) { MagickResize(state, Resizer::kMagickLanczos, LanczosFilter); }
BENCHMARK(BM_MagickResizeLanczos)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickResizeGaussian(benchmark::State& state) { MagickResize(state, Resizer::kMagickGaussian, GaussianFilter); }
BENCHMARK(BM_MagickResizeGaussian)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rotation.

struct RotateSource {
    DibPtr picture = MakePicture(kRotateSize, kRotateSize);
    DibPtr mask = MakeMask(kRotateSize);
};

const RotateSource& TestRotateSource() {
    static const RotateSource source;
    return source;
}

// How far ImageMagick's turn may lie from ours: ours resamples in one step
// with Gaussian weights over 6 x 6 pixels, ImageMagick by three shears with
// linear interpolation (PSNR 27.5 dB measured) or by its own Gaussian
// resampling (30.1 dB); the same picture, filtered otherwise, the largest
// colour differences (up to 177) where the ramps wrap from 255 to 0, the
// masks' soft edges within 13.  Colours 2 pixels inside where both are
// fully present.
constexpr benchsupport::Tolerance kOtherRotation{.maxColour = 224, .minPsnr = 25, .maxAlpha = 24, .margin = 2};

// ImageMagick's angle for ours: ours turns counter-clockwise with row 0 at
// the bottom; ImageMagick takes the DIB's rows as they are (row 0 as its
// top), upside down, where that is its clockwise, positive turn.
constexpr double kMagickDegrees = kDegrees;

// ImageMagick's turns of the picture: by shears, or by one resampling step
// with a Gaussian filter onto a transparent background.
enum class Turn { kShears, kDistortGaussian };

bool MagickTurn(MagickWand* wand, PixelWand* background, Turn turn) {
    if (turn == Turn::kShears) return MagickRotateImage(wand, background, kMagickDegrees) == MagickTrue;
    const double angle = kMagickDegrees;
    MagickSetImageVirtualPixelMethod(wand, TransparentVirtualPixelMethod);  // answers the method before
    return MagickSetImageArtifact(wand, "filter:filter", "Gaussian") == MagickTrue &&
           MagickDistortImage(wand, ScaleRotateTranslateDistortion, 1, &angle, MagickTrue) == MagickTrue;
}

bool SameTurn(benchmark::State& state, Turn turn) {
    return benchsupport::SameWork(
        state,
        std::string("RotateImage against ImageMagick ") + (turn == Turn::kShears ? "shears" : "Gaussian distortion"),
        kOtherRotation, [turn](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
            const RotateSource& source = TestRotateSource();
            class RotateImage rotate;
            int hotX = kRotateSize / 2, hotY = kRotateSize / 2;
            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            if (rotate.SetImage(source.picture.get(), source.mask.get()) == 0 &&
                rotate.Rotate(kDegrees, hotX, hotY, picture, mask) == 0)
                ours = benchsupport::PackedOf(picture, mask);
            PDibPicture::DeleteDib(picture);
            PDibPicture::DeleteDib(mask);
            peers::UseThreads(0);
            const Wand wand(source.picture.get(), source.mask.get());
            PixelWand* background = NewPixelWand();
            PixelSetColor(background, "none");
            if (wand.wand != nullptr && MagickTurn(wand.wand, background, turn))
                peer = benchsupport::AlignedTo(ours, peers::PackedOf(wand.wand, "BGRA"), 8);
            DestroyPixelWand(background);
        });
}

void BM_RotateImage_Masked(benchmark::State& state) {
    if (!SameTurn(state, Turn::kDistortGaussian)) return;
    const RotateSource& source = TestRotateSource();
    class RotateImage rotate;
    if (rotate.SetImage(source.picture.get(), source.mask.get()) != 0) state.SkipWithError("SetImage failed");
    for (auto _ : state) {
        int hotX = kRotateSize / 2, hotY = kRotateSize / 2;
        BITMAPINFOHEADER* picture = nullptr;
        BITMAPINFOHEADER* mask = nullptr;
        const int result = rotate.Rotate(kDegrees, hotX, hotY, picture, mask);
        const bool done = result == 0 && picture != nullptr && mask != nullptr;
        PDibPicture::DeleteDib(picture);
        PDibPicture::DeleteDib(mask);
        if (!done) {
            state.SkipWithError("Rotate failed");
            break;
        }
    }
    SetRate(state, kRotateSize * kRotateSize);
}
BENCHMARK(BM_RotateImage_Masked)->Unit(benchmark::kMillisecond)->UseRealTime();

void MagickRotate(benchmark::State& state, Turn turn) {
    if (!SameTurn(state, turn)) return;
    UseThreads(state);
    const RotateSource& data = TestRotateSource();
    const Wand source(data.picture.get(), data.mask.get());
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    peers::TimeOnCopies(state, source.wand, "ImageMagick's turn failed", [background, turn](MagickWand* wand) {
        return MagickTurn(wand, background, turn) ? MagickTrue : MagickFalse;
    });
    DestroyPixelWand(background);
    SetRate(state, kRotateSize * kRotateSize);
}

// Three shears, another algorithm than ours.
void BM_MagickRotateShears_Alpha(benchmark::State& state) { MagickRotate(state, Turn::kShears); }
BENCHMARK(BM_MagickRotateShears_Alpha)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One resampling step with a Gaussian filter, as ours.
void BM_MagickDistortGaussian_Alpha(benchmark::State& state) { MagickRotate(state, Turn::kDistortGaussian); }
BENCHMARK(BM_MagickDistortGaussian_Alpha)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
