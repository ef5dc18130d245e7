// The scaling filters on 24-bit pictures, without and with a mask, against
// their peers:
// - 50 % of 6000 x 4000 (the Gaussian reduction and its sharpening) against
//   vips_resize (its default kernel) and ImageMagick's resize with the
//   Gaussian filter;
// - 3000 x 2000 enlarged to 6000 x 4000 (the cubic enlargement) against
//   vips_resize with the cubic kernel and ImageMagick's resize with the
//   Catrom filter;
// - 6000 x 4000 into a 1024 x 1024 box (the box filter's reduction) against
//   vips_thumbnail_image and MagickThumbnailImage.
// Every iteration of ours computes the scaled picture anew (as after a
// change) from a source that copies its rows in, and copies the result out.
// With a mask the peers work on BGRA (alpha 255 - mask).  Argument 0:
// threads, 1 or 0 (the default: the cores for ours, the libraries' own
// default for the peers).  "MPix/s" counts source pixels per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/ScaleFilters.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

// Set before any benchmark starts ImageMagick.
const bool kPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

// Smooth ramps with noise; the mask opaque inside an ellipse, a soft edge,
// absent corners.
struct Picture {
    int width, height;
    std::vector<unsigned char> pixels, mask;
    std::vector<unsigned char*> rows, maskRows;
    Picture(int w, int h) : width(w), height(h), pixels(3u * w * h), mask(static_cast<std::size_t>(w) * h) {
        std::mt19937 random(7);
        for (int y = 0; y < h; ++y) {
            unsigned char* p = pixels.data() + 3u * w * y;
            unsigned char* m = mask.data() + static_cast<std::size_t>(w) * y;
            rows.push_back(p);
            maskRows.push_back(m);
            for (int x = 0; x < w; ++x) {
                const int noise = static_cast<int>(random() % 32);
                p[3 * x] = static_cast<unsigned char>((x * 255 / w + noise) & 255);
                p[3 * x + 1] = static_cast<unsigned char>((y * 255 / h + noise) & 255);
                p[3 * x + 2] = static_cast<unsigned char>(((x + y) * 127 / w + noise) & 255);
                const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.95) * h / 2;
                m[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 32 ? 255 : outside * 255 / 32);
            }
        }
    }
    // BGR, or BGRA with alpha 255 - mask, without row padding.
    std::vector<unsigned char> Packed(bool withMask) const {
        if (!withMask) return pixels;
        std::vector<unsigned char> out(4u * width * height);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            std::memcpy(&out[4 * i], &pixels[3 * i], 3);
            out[4 * i + 3] = static_cast<unsigned char>(255 - mask[i]);
        }
        return out;
    }
};

const Picture& Large() {
    static const Picture picture(6000, 4000);
    return picture;
}

const Picture& Medium() {
    static const Picture picture(3000, 2000);
    return picture;
}

enum class Operation { kHalf, kDouble, kBox };

const Picture& SourceOf(Operation operation) { return operation == Operation::kDouble ? Medium() : Large(); }

// A scaling filter that computes anew at every pull.
template <class Filter>
class RecomputingFilter final : public Filter {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        this->SetOutputChanged();
        return Filter::Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
};

void OursRun(benchmark::State& state, Operation operation, bool withMask) {
    rowbands::SetThreadCountForTesting(static_cast<int>(state.range(0)));
    const Picture& picture = SourceOf(operation);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows,
                                      withMask ? &picture.maskRows : nullptr);
    CVeviVevade* filter = nullptr;
    switch (operation) {
        case Operation::kHalf:
        case Operation::kDouble: filter = new RecomputingFilter<CScale100Filter>; break;
        case Operation::kBox: filter = new RecomputingFilter<CScaleFilter>; break;
    }
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    const char* text = operation == Operation::kHalf ? "HorizontalProz=50, VerticalProz=50"
                       : operation == Operation::kDouble
                           ? "HorizontalProz=200, VerticalProz=200, AllowEnlarge=1"
                           : "KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=1024, MaximumVerticalSize=1024";
    filter->SetParameters(text, 1);
    int width = 0, height = 0, hx, hy, ow, oh;
    filter->GetPictureInfo(&width, &height, &hx, &hy, &ow, &oh);
    filterbench::TimeWholePulls(state, filter, width, height);
    filterbench::SetRate(state, picture.width, picture.height);
}

// The peers' output size for the operation.
void PeerSize(Operation operation, int* width, int* height) {
    switch (operation) {
        case Operation::kHalf: *width = 3000, *height = 2000; break;
        case Operation::kDouble: *width = 6000, *height = 4000; break;
        case Operation::kBox: *width = 1024, *height = 683; break;
    }
}

bool VipsOperation(Operation operation, VipsImage* in, VipsImage** out) {
    switch (operation) {
        case Operation::kHalf: return vips_resize(in, out, 0.5, nullptr) == 0;
        case Operation::kDouble: return vips_resize(in, out, 2.0, "kernel", VIPS_KERNEL_CUBIC, nullptr) == 0;
        case Operation::kBox: return vips_thumbnail_image(in, out, 1024, "height", 1024, nullptr) == 0;
    }
    return false;
}

void VipsRun(benchmark::State& state, Operation operation, bool withMask) {
    peers::UseThreads(state.range(0));
    const Picture& picture = SourceOf(operation);
    const std::vector<unsigned char> pixels = picture.Packed(withMask);
    VipsImage* memory = vips_image_new_from_memory(pixels.data(), pixels.size(), picture.width, picture.height,
                                                   withMask ? 4 : 3, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    filterbench::TimeVipsToMemory(state, in, [operation](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, out);
    });
    g_object_unref(in);
    g_object_unref(memory);
    filterbench::SetRate(state, picture.width, picture.height);
}

void MagickRun(benchmark::State& state, Operation operation, bool withMask) {
    peers::UseThreads(state.range(0));
    if (!kPolicySet || MagickGetResourceLimit(MemoryResource) < (1ull << 31)) {
        state.SkipWithError("the harness's ImageMagick policy is not in effect");
        return;
    }
    const Picture& picture = SourceOf(operation);
    const std::vector<unsigned char> pixels = picture.Packed(withMask);
    MagickWand* source = NewMagickWand();
    if (MagickConstituteImage(source, picture.width, picture.height, withMask ? "BGRA" : "BGR", CharPixel,
                              pixels.data()) != MagickTrue) {
        source = DestroyMagickWand(source);
    }
    int width = 0, height = 0;
    PeerSize(operation, &width, &height);
    peers::TimeOnCopies(state, source, "ImageMagick failed", [operation, width, height](MagickWand* wand) {
        switch (operation) {
            case Operation::kHalf: return MagickResizeImage(wand, width, height, GaussianFilter, 1.0);
            case Operation::kDouble: return MagickResizeImage(wand, width, height, CatromFilter, 1.0);
            case Operation::kBox: return MagickThumbnailImage(wand, width, height);
        }
        return MagickFalse;
    });
    if (source != nullptr) DestroyMagickWand(source);
    filterbench::SetRate(state, picture.width, picture.height);
}

#define SCALE_BENCH(name, operation)                                                                  \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, operation, false); }                      \
    void BM_##name##_Ours_Masked(benchmark::State& s) { OursRun(s, operation, true); }                \
    void BM_##name##_Vips(benchmark::State& s) { VipsRun(s, operation, false); }                      \
    void BM_##name##_Vips_Masked(benchmark::State& s) { VipsRun(s, operation, true); }                \
    void BM_##name##_Magick(benchmark::State& s) { MagickRun(s, operation, false); }                  \
    void BM_##name##_Magick_Masked(benchmark::State& s) { MagickRun(s, operation, true); }            \
    BENCHMARK(BM_##name##_Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();        \
    BENCHMARK(BM_##name##_Ours_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_##name##_Vips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();        \
    BENCHMARK(BM_##name##_Vips_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_##name##_Magick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();      \
    BENCHMARK(BM_##name##_Magick_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

SCALE_BENCH(ScaleHalf, Operation::kHalf)
SCALE_BENCH(ScaleDouble, Operation::kDouble)
SCALE_BENCH(ScaleIntoBox, Operation::kBox)

}  // namespace
