// The scaling filters on 24-bit pictures, without and with a mask, against
// their peers:
// - 50 % of 6000 x 4000: ours is a Gaussian reduction followed by a
//   sharpening cross ("GaussSharpen"), against vips_resize (lanczos3),
//   ImageMagick's resize with its Gaussian filter (no cross), and, as the
//   closest libvips work, vips_reduce with its linear kernel followed by our
//   cross through vips_conv ("VipsReduceLinearSharpen");
// - 3000 x 2000 enlarged to 6000 x 4000 (the cubic enlargement, Keys
//   a = -0.5) against vips_affine with the bicubic (Catmull-Rom)
//   interpolator on the same pixel centres and ImageMagick's resize with
//   the Catrom filter;
// - 6000 x 4000 into a 1024 x 1024 box (the box filter's reduction) against
//   vips_thumbnail_image and MagickThumbnailImage.
// Before timing, each pair makes its picture once on both sides and
// compares them (filterbench::SameWork, tolerances in ScaleTolerance); the
// benchmarks report "maxdiff" and "PSNR_dB" and stop, with exit status 1,
// when the pictures lie further apart.
// Every iteration of ours computes the scaled picture anew (as after a
// change) from a source that copies its rows in, and copies the result out
// into rows made before the loop; libvips writes into a buffer made before
// the loop too.  With a mask the peers work on BGRA (alpha 255 - mask).
// Argument 0: threads, 1 or 0 (the default: the cores for ours, the
// libraries' own default for the peers).  "MPix/s" counts source pixels per
// second, "CPU_ms" the process's CPU time per iteration.
//
// BM_ScaleHalfGrowth_Ours and _VipsReduceLinearSharpen: the 50 % pair
// without a mask (and, with _Masked, with one) from 1500 x 1000, 3000 x 2000
// and 6000 x 4000 (argument 0 the width, argument 1 the threads), for the
// growth of the time with the picture.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <string>

#include "VeviVevade/color/geometry/Scale100Filter.h"
#include "VeviVevade/color/geometry/ScaleFilter.h"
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

// Our filter for `operation` on `source`, its parameters set, one reference
// held.
CVeviVevade* MakeOurs(Operation operation, filterbench::SourcePicture& source) {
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
    return filter;
}

filterbench::PackedPicture OursOnce(Operation operation, bool withMask, const BenchPicture& picture) {
    filter_testing::SetRowBandThreads(0);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    return filterbench::PullOnce(MakeOurs(operation, source));
}

// The peers' ways of scaling.
enum class Peer {
    kResize,         // vips_resize with its default kernel (lanczos3), vips_affine bicubic for enlarging, thumbnail for the box
    kReduceSharpen,  // vips_reduce with the linear kernel, then our reduction's sharpening cross
};

// The sharpening cross that follows our reduction to 50 %: a = (2 - fx - fy)
// / 8 = 1/8, centre 1 + 4a, sides -a: as an integer kernel, 12 and -1 over 8.
bool VipsReductionSharpen(VipsImage* in, VipsImage** out) {
    VipsImage* cross = vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 12.0, -1.0, 0.0, -1.0, 0.0);
    vips_image_set_double(cross, "scale", 8);
    const bool done = vips_conv(in, out, cross, "precision", VIPS_PRECISION_INTEGER, nullptr) == 0;
    g_object_unref(cross);
    return done;
}

bool VipsOperation(Operation operation, Peer peer, VipsImage* in, VipsImage** out) {
    switch (operation) {
        case Operation::kHalf: {
            if (peer == Peer::kResize) return vips_resize(in, out, 0.5, nullptr) == 0;
            VipsImage* reduced = nullptr;
            const bool done = vips_reduce(in, &reduced, 2, 2, "kernel", VIPS_KERNEL_LINEAR, nullptr) == 0 &&
                              VipsReductionSharpen(reduced, out);
            if (reduced) g_object_unref(reduced);
            return done;
        }
        case Operation::kDouble: {
            // Catmull-Rom (bicubic) with pixel centres at half pixels, as
            // ours places them: output x + 0.5 = 2 (input x + 0.5).
            VipsInterpolate* bicubic = vips_interpolate_new("bicubic");
            VipsArrayInt* area = vips_array_int_newv(4, 0, 0, 2 * vips_image_get_width(in), 2 * vips_image_get_height(in));
            const bool done = vips_affine(in, out, 2, 0, 0, 2, "interpolate", bicubic, "idx", 0.25, "idy", 0.25,
                                          "oarea", area, "extend", VIPS_EXTEND_COPY, nullptr) == 0;
            vips_area_unref(VIPS_AREA(area));
            g_object_unref(bicubic);
            return done;
        }
        case Operation::kBox: return vips_thumbnail_image(in, out, 1024, "height", 1024, nullptr) == 0;
    }
    return false;
}

// Enlarging is the same cubic convolution (Keys, a = -0.5, Catmull-Rom) on
// every side, ours with positions in fiftieths of a pixel: a few levels
// apart.  Halving:
// ours is a Gaussian reduction and a sharpening cross, vips_resize a
// lanczos3 reduction, vips_reduce's linear kernel the nearest of its kernels
// to our Gaussian, followed by our cross; the box filter and libvips'
// thumbnail are different reductions.  Colour is compared two pixels in
// from the border and from the mask's edge, where the kernels meet absent
// pixels differently.
filterbench::Tolerance ScaleTolerance(Operation operation, Peer peer) {
    switch (operation) {
        case Operation::kHalf: return {255, peer == Peer::kReduceSharpen ? 28.0 : 25.0, 255, 2};
        case Operation::kDouble: return {32, 40, 32, 2};
        case Operation::kBox: return {255, 30, 255, 2};
    }
    return filterbench::kBytesEqual;
}

const char* kOperationNames[] = {"ScaleHalf", "ScaleDouble", "ScaleIntoBox"};

bool SameAsVips(benchmark::State& state, Operation operation, bool withMask, const BenchPicture& picture, Peer peer) {
    const std::string pair = std::string(kOperationNames[static_cast<int>(operation)]) + (withMask ? " masked " : " ") +
                             std::to_string(picture.width) + "x" + std::to_string(picture.height) + " against " +
                             (peer == Peer::kResize ? "libvips" : "vips_reduce and the cross");
    return filterbench::SameWork(state, pair, ScaleTolerance(operation, peer),
                                 [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& result) {
                                     ours = OursOnce(operation, withMask, picture);
                                     peers::UseThreads(0);
                                     result = filterbench::VipsOnPictureOnce(
                                         picture, withMask, [&](VipsImage* image, VipsImage** out) {
                                             return VipsOperation(operation, peer, image, out);
                                         });
                                 });
}

void OursRun(benchmark::State& state, Operation operation, bool withMask, int sourceWidth = 0) {
    const BenchPicture& picture = SourceOf(operation, sourceWidth);
    if (!SameAsVips(state, operation, withMask, picture, Peer::kResize)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(sourceWidth == 0 ? 0 : 1)));
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    CVeviVevade* filter = MakeOurs(operation, source);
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

void VipsTimed(benchmark::State& state, Operation operation, bool withMask, int sourceWidth, Peer peer) {
    const BenchPicture& picture = SourceOf(operation, sourceWidth);
    if (!SameAsVips(state, operation, withMask, picture, peer)) return;
    peers::UseThreads(state.range(sourceWidth == 0 ? 0 : 1));
    filterbench::TimeVipsOnPicture(state, picture, withMask, [operation, peer](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, peer, image, out);
    });
    filterbench::SetRate(state, picture.width, picture.height);
}

void VipsRun(benchmark::State& state, Operation operation, bool withMask) {
    VipsTimed(state, operation, withMask, 0, Peer::kResize);
}

MagickBooleanType MagickOperation(Operation operation, MagickWand* wand) {
    int width = 0, height = 0;
    PeerSize(operation, &width, &height);
    switch (operation) {
        case Operation::kHalf: return MagickResizeImage(wand, width, height, GaussianFilter, 1.0);
        case Operation::kDouble: return MagickResizeImage(wand, width, height, CatromFilter, 1.0);
        case Operation::kBox: return MagickThumbnailImage(wand, width, height);
    }
    return MagickFalse;
}

void MagickRun(benchmark::State& state, Operation operation, bool withMask) {
    const BenchPicture& picture = SourceOf(operation);
    const std::string pair = std::string(kOperationNames[static_cast<int>(operation)]) +
                             (withMask ? " masked" : "") + " against ImageMagick";
    const auto run = [operation](MagickWand* wand) { return MagickOperation(operation, wand); };
    if (!filterbench::SameWork(state, pair, ScaleTolerance(operation, Peer::kResize),
                               [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
                                   ours = OursOnce(operation, withMask, picture);
                                   peers::UseThreads(0);
                                   peer = filterbench::MagickOnPictureOnce(picture, withMask, run);
                               }))
        return;
    peers::UseThreads(state.range(0));
    filterbench::TimeMagickOnPicture(state, picture, withMask, run);
    filterbench::SetRate(state, picture.width, picture.height);
}

// Ours halves by a Gaussian reduction and a sharpening cross, libvips'
// resize by lanczos3, ImageMagick by its Gaussian filter without the cross;
// the second libvips case does the closest work to ours.
FILTERBENCH_PEERS_MASKED_AS(ScaleHalf_GaussSharpen, Operation::kHalf, VipsResizeLanczos3, MagickGaussNoSharpen)
void BM_ScaleHalf_GaussSharpen_VipsReduceLinearSharpen(benchmark::State& s) {
    VipsTimed(s, Operation::kHalf, false, 0, Peer::kReduceSharpen);
}
void BM_ScaleHalf_GaussSharpen_VipsReduceLinearSharpen_Masked(benchmark::State& s) {
    VipsTimed(s, Operation::kHalf, true, 0, Peer::kReduceSharpen);
}
FILTERBENCH_REGISTER(BM_ScaleHalf_GaussSharpen_VipsReduceLinearSharpen);
FILTERBENCH_REGISTER(BM_ScaleHalf_GaussSharpen_VipsReduceLinearSharpen_Masked);
FILTERBENCH_PEERS_MASKED(ScaleDouble, Operation::kDouble)
// Ours reduces into the box by its box filter, the peers by their
// thumbnails' own reductions.
FILTERBENCH_PEERS_MASKED_AS(ScaleIntoBox_BoxFilter, Operation::kBox, VipsThumbnail, MagickThumbnail)

// The growth of the time with the picture (1x, 4x and 16x the pixels);
// "ns/Pix" the cost per source pixel.
void SetCostPerPixel(benchmark::State& state, int width) {
    const BenchPicture& picture = SourceOf(Operation::kHalf, width);
    filterbench::SetCostPerPixel(state, picture.width, picture.height);
}
void BM_ScaleHalfGrowth_Ours(benchmark::State& s) {
    OursRun(s, Operation::kHalf, false, static_cast<int>(s.range(0)));
    SetCostPerPixel(s, static_cast<int>(s.range(0)));
}
void BM_ScaleHalfGrowth_VipsReduceLinearSharpen(benchmark::State& s) {
    VipsTimed(s, Operation::kHalf, false, static_cast<int>(s.range(0)), Peer::kReduceSharpen);
    SetCostPerPixel(s, static_cast<int>(s.range(0)));
}
void BM_ScaleHalfGrowth_Ours_Masked(benchmark::State& s) {
    OursRun(s, Operation::kHalf, true, static_cast<int>(s.range(0)));
    SetCostPerPixel(s, static_cast<int>(s.range(0)));
}
void BM_ScaleHalfGrowth_VipsReduceLinearSharpen_Masked(benchmark::State& s) {
    VipsTimed(s, Operation::kHalf, true, static_cast<int>(s.range(0)), Peer::kReduceSharpen);
    SetCostPerPixel(s, static_cast<int>(s.range(0)));
}
BENCHMARK(BM_ScaleHalfGrowth_Ours)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleHalfGrowth_VipsReduceLinearSharpen)
    ->ArgsProduct({{1500, 3000, 6000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScaleHalfGrowth_Ours_Masked)
    ->ArgsProduct({{1500, 3000, 6000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScaleHalfGrowth_VipsReduceLinearSharpen_Masked)
    ->ArgsProduct({{1500, 3000, 6000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
