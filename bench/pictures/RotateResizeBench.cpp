// Resizing and rotation of true-colour DIBs against two image libraries on
// the same pixels:
// - a 2000 x 1500 24-bit DIB shrunk to 800 x 600 by ResizeImage (grids
//   cached, as in a series of equal pictures, and rebuilt every call),
//   ResizeDIBImage (a new DIB every call), libvips vips_resize (Lanczos 3)
//   and MagickWand MagickResizeImage (Lanczos);
// - a 1000 x 1000 24-bit DIB with a grey mask turned by 30 degrees by
//   RotateImage and MagickRotateImage (the mask as alpha).
// The libraries take the DIB's pixel rows as they are (bottom-up, blue first),
// which changes nothing in the work they do.  Their benchmarks run with one
// thread (argument 1), as ours do, and with their default threads (0).
// Times are wall-clock: libvips computes in worker threads even with one
// thread, so the calling thread's CPU time would hide its work.  "MPix/s"
// counts source pixels per second.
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
#include <vector>

#include "Sources/Dib.h"
#include "bench/pictures/Peers.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/calculations/ResizeImage.h"
#include "VodororDLL/pictures/calculations/RotateImage.h"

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

void BM_ResizeImage_CachedGrids(benchmark::State& state) {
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

void BM_VipsResize(benchmark::State& state) {
    UseThreads(state);
    const BITMAPINFOHEADER* source = ResizeSource().get();
    VipsImage* in = vips_image_new_from_memory(dib::Pixels(source), dib::ImageSize(source), kResizeWidth,
                                               kResizeHeight, 3, VIPS_FORMAT_UCHAR);
    constexpr double kScale = static_cast<double>(kResizedWidth) / kResizeWidth;
    constexpr double kVScale = static_cast<double>(kResizedHeight) / kResizeHeight;
    for (auto _ : state) {
        VipsImage* out = nullptr;
        std::size_t size = 0;
        void* pixels = nullptr;
        if (vips_resize(in, &out, kScale, "vscale", kVScale, nullptr) == 0) {
            pixels = vips_image_write_to_memory(out, &size);
        }
        const bool sized = out != nullptr && out->Xsize == kResizedWidth && out->Ysize == kResizedHeight;
        if (out != nullptr) g_object_unref(out);
        g_free(pixels);
        if (pixels == nullptr || !sized) {
            state.SkipWithError("vips_resize failed");
            break;
        }
    }
    g_object_unref(in);
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_VipsResize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickResizeLanczos(benchmark::State& state) {
    UseThreads(state);
    const Wand source(ResizeSource().get(), nullptr);
    peers::TimeOnCopies(state, source.wand, "MagickResizeImage failed", [](MagickWand* wand) {
        return MagickResizeImage(wand, kResizedWidth, kResizedHeight, LanczosFilter, 1.0);
    });
    SetRate(state, kResizeWidth * kResizeHeight);
}
BENCHMARK(BM_MagickResizeLanczos)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rotation.

struct RotateSource {
    DibPtr picture = MakePicture(kRotateSize, kRotateSize);
    DibPtr mask = MakeMask(kRotateSize);
};

const RotateSource& TestRotateSource() {
    static const RotateSource source;
    return source;
}

void BM_RotateImage_Masked(benchmark::State& state) {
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

// Magick turns clockwise for positive angles, ours counter-clockwise.
void BM_MagickRotate_Alpha(benchmark::State& state) {
    UseThreads(state);
    const RotateSource& data = TestRotateSource();
    const Wand source(data.picture.get(), data.mask.get());
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    peers::TimeOnCopies(state, source.wand, "MagickRotateImage failed",
                        [background](MagickWand* wand) { return MagickRotateImage(wand, background, -kDegrees); });
    DestroyPixelWand(background);
    SetRate(state, kRotateSize * kRotateSize);
}
BENCHMARK(BM_MagickRotate_Alpha)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
