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
// default for the peers).  "MPix/s" counts source pixels per second,
// "CPU_ms" the process's CPU time per iteration.
//
// BM_ScaleHalfGrowth_Ours and _Vips: the 50 % pair without a mask from
// 1500 x 1000, 3000 x 2000 and 6000 x 4000 (argument 0 the width, argument
// 1 the threads), for the growth of the time with the picture.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <string>

#include "VeviVevade/color/geometry/ScaleFilters.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::BenchPicture;

// Smooth ramps with noise and the elliptic mask.
const BenchPicture& Large() {
    static const BenchPicture picture(6000, 4000, 7);
    return picture;
}

const BenchPicture& Medium() {
    static const BenchPicture picture(3000, 2000, 7);
    return picture;
}

const BenchPicture& Small() {
    static const BenchPicture picture(1500, 1000, 7);
    return picture;
}

enum class Operation { kHalf, kDouble, kBox };

// The source of an operation, or of the growth benchmarks (width given).
const BenchPicture& SourceOf(Operation operation, int width = 0) {
    if (width == 1500) return Small();
    if (width == 3000) return Medium();
    return operation == Operation::kDouble && width == 0 ? Medium() : Large();
}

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

void OursRun(benchmark::State& state, Operation operation, bool withMask, int sourceWidth = 0) {
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(sourceWidth == 0 ? 0 : 1)));
    const BenchPicture& picture = SourceOf(operation, sourceWidth);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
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

void VipsRun(benchmark::State& state, Operation operation, bool withMask, int sourceWidth = 0) {
    peers::UseThreads(state.range(sourceWidth == 0 ? 0 : 1));
    const BenchPicture& picture = SourceOf(operation, sourceWidth);
    filterbench::TimeVipsOnPicture(state, picture, withMask, [operation](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, out);
    });
    filterbench::SetRate(state, picture.width, picture.height);
}

void MagickRun(benchmark::State& state, Operation operation, bool withMask) {
    peers::UseThreads(state.range(0));
    const BenchPicture& picture = SourceOf(operation);
    int width = 0, height = 0;
    PeerSize(operation, &width, &height);
    filterbench::TimeMagickOnPicture(state, picture, withMask, [operation, width, height](MagickWand* wand) {
        switch (operation) {
            case Operation::kHalf: return MagickResizeImage(wand, width, height, GaussianFilter, 1.0);
            case Operation::kDouble: return MagickResizeImage(wand, width, height, CatromFilter, 1.0);
            case Operation::kBox: return MagickThumbnailImage(wand, width, height);
        }
        return MagickFalse;
    });
    filterbench::SetRate(state, picture.width, picture.height);
}

FILTERBENCH_PEERS_MASKED(ScaleHalf, Operation::kHalf)
FILTERBENCH_PEERS_MASKED(ScaleDouble, Operation::kDouble)
FILTERBENCH_PEERS_MASKED(ScaleIntoBox, Operation::kBox)

void BM_ScaleHalfGrowth_Ours(benchmark::State& s) { OursRun(s, Operation::kHalf, false, static_cast<int>(s.range(0))); }
void BM_ScaleHalfGrowth_Vips(benchmark::State& s) { VipsRun(s, Operation::kHalf, false, static_cast<int>(s.range(0))); }
BENCHMARK(BM_ScaleHalfGrowth_Ours)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleHalfGrowth_Vips)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
