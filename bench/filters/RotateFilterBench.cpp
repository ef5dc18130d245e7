// The rotation filter on a 6000 x 4000 24-bit picture, without and with a
// mask, against its peers:
// - 30 degrees: ours is a quarter-turn copy and three interpolating shears
//   ("ThreeShears"), against libvips vips_rotate (one affine transform,
//   bilinear), MagickWand MagickRotateImage, and, as the closest libvips
//   work, the same three shears as bilinear affine transforms
//   ("VipsThreeShears");
// - 90 degrees (the exact quarter-turn copy) against vips_rot90 and
//   MagickRotateImage by 90: bytes equal.
// Before timing, each pair makes its picture once on both sides and
// compares them (filterbench::SameWork, tolerances in VipsTolerance); the
// benchmarks report "maxdiff" and "PSNR_dB" and stop, with exit status 1,
// when the pictures lie further apart.
// Ours pulls the whole turned picture through the filter from a source that
// copies its rows in (as the engine's picture does), computing anew every
// iteration (as after a change), into rows made before the loop; libvips
// writes into a buffer made before the loop too.  With a mask the peers
// work on BGRA (alpha 255 - mask).  Argument 0: threads, 1 or 0 (the
// default: the cores for ours, the libraries' own default for the peers).
// Times are wall-clock; "MPix/s" counts source pixels per second.
//
// BM_Rotate30Growth_Ours and _VipsAffine: the 30-degree pair without a mask
// at 1x, 4x and 16x the pixels, "ns/Pix" the cost per source pixel.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstdio>

#include "VeviVevade/color/geometry/RotateFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

// Smooth ramps with noise and the elliptic mask.
const filterbench::BenchPicture& Source() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 11);
    return picture;
}

// The rotation filter computing anew at every pull.
class RotateBenchFilter final : public CRotateFilter {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        SetOutputChanged();
        return CRotateFilter::Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
};

// Our rotation filter for `angle` on `source`, its parameters set, one
// reference held.
CRotateFilter* MakeOurs(double angle, filterbench::SourcePicture& source) {
    CRotateFilter* filter = new RotateBenchFilter;
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    char text[128];
    std::snprintf(text, sizeof text, "MirrorOn=0, Angle=%.3f, CenterX=0, CenterY=0, AlignLeftBottom=0", angle);
    filter->SetParameters(text, 1);
    return filter;
}

// The peers' operations: vips_rot90 for 90 degrees; otherwise vips_rotate
// (an affine transform, bilinear interpolation) or, with `shears`, the
// closest libvips comes to ours: the same three shears (x by -tan(a / 2),
// y by sin(a), x again), each an affine transform with bilinear
// interpolation (ours interpolates linearly too, at 1/32 steps, weighting
// colours by their opacity).  Rows lie top-down in libvips and bottom-up in
// ours, so our counter-clockwise turn is libvips' clockwise one.
bool VipsOperation(double angle, bool shears, VipsImage* in, VipsImage** out) {
    if (angle == 90) return vips_rot90(in, out, nullptr) == 0;
    if (!shears) return vips_rotate(in, out, angle, nullptr) == 0;
    const double a = angle * M_PI / 180, t = -std::tan(a / 2), s = std::sin(a);
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    VipsImage *first = nullptr, *second = nullptr;
    const bool done = vips_affine(in, &first, 1, t, 0, 1, "interpolate", bilinear, nullptr) == 0 &&
                      vips_affine(first, &second, 1, 0, s, 1, "interpolate", bilinear, nullptr) == 0 &&
                      vips_affine(second, out, 1, t, 0, 1, "interpolate", bilinear, nullptr) == 0;
    for (VipsImage* image : {first, second})
        if (image) g_object_unref(image);
    g_object_unref(bilinear);
    return done;
}

// The pictures of the growth table, `width` wide (3 : 2).
const filterbench::BenchPicture& SourceOfWidth(int width) {
    if (width == kWidth) return Source();
    static const filterbench::BenchPicture small(1500, 1000, 11), medium(3000, 2000, 11);
    return width == 1500 ? small : medium;
}

filterbench::PackedPicture OursOnce(double angle, bool withMask, const filterbench::BenchPicture& picture) {
    filter_testing::SetRowBandThreads(0);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    return filterbench::PullOnce(MakeOurs(angle, source));
}

// Quarter turns are exact copies on every side.  At 30 degrees the picture
// is laid where it matches ours best (the bounding boxes differ) and colour
// is compared a few pixels inside the present area, where both have the
// whole neighbourhood; the interpolations differ in their weights (1/32
// steps of ours, and the affine transform's one bilinear step against three
// linear ones), which the PSNR floor states.
filterbench::Tolerance VipsTolerance(double angle, bool shears) {
    if (angle == 90) return filterbench::kBytesEqual;
    return {255, shears ? 25.0 : 20.0, 255, 3};
}

bool SameAsVips(benchmark::State& state, double angle, bool withMask, bool shears,
                const filterbench::BenchPicture& picture = Source()) {
    char pair[160];
    std::snprintf(pair, sizeof pair, "Rotate %g%s %dx%d against libvips %s", angle, withMask ? " masked" : "",
                  picture.width, picture.height,
                  angle == 90 ? "vips_rot90" : shears ? "three affine shears" : "vips_rotate");
    return filterbench::SameWork(state, pair, VipsTolerance(angle, shears),
                                 [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
                                     ours = OursOnce(angle, withMask, picture);
                                     peers::UseThreads(0);
                                     const filterbench::PackedPicture turned = filterbench::VipsOnPictureOnce(
                                         picture, withMask, [&](VipsImage* image, VipsImage** result) {
                                             return VipsOperation(angle, shears, image, result);
                                         });
                                     peer = angle == 90 ? turned : filterbench::AlignedTo(ours, turned, 6);
                                 });
}

void OursOnPicture(benchmark::State& state, double angle, bool withMask, const filterbench::BenchPicture& picture,
                   int threads) {
    if (!SameAsVips(state, angle, withMask, false, picture)) return;
    filter_testing::SetRowBandThreads(threads);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    CRotateFilter* filter = MakeOurs(angle, source);
    bool changed = false;
    int version = -1;
    filter->IsChanged(&changed, version, true);
    const int width = filter->OutputGeometry().width;
    const int height = filter->OutputGeometry().height;
    filterbench::TimeWholePulls(state, filter, width, height);
    filterbench::SetRate(state, picture.width, picture.height);
}

void OursRun(benchmark::State& state, double angle, bool withMask) {
    OursOnPicture(state, angle, withMask, Source(), static_cast<int>(state.range(0)));
}

void VipsOnPicture(benchmark::State& state, double angle, bool withMask, bool shears,
                   const filterbench::BenchPicture& picture, int threads) {
    if (!SameAsVips(state, angle, withMask, shears, picture)) return;
    peers::UseThreads(threads);
    filterbench::TimeVipsOnPicture(state, picture, withMask, [angle, shears](VipsImage* image, VipsImage** out) {
        return VipsOperation(angle, shears, image, out);
    });
    filterbench::SetRate(state, picture.width, picture.height);
}

void VipsTimed(benchmark::State& state, double angle, bool withMask, bool shears) {
    VipsOnPicture(state, angle, withMask, shears, Source(), static_cast<int>(state.range(0)));
}

void VipsRun(benchmark::State& state, double angle, bool withMask) { VipsTimed(state, angle, withMask, false); }

void MagickRun(benchmark::State& state, double angle, bool withMask) {
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    const auto rotate = [angle, background](MagickWand* wand) { return MagickRotateImage(wand, background, angle); };
    char pair[80];
    std::snprintf(pair, sizeof pair, "Rotate %g%s against ImageMagick", angle, withMask ? " masked" : "");
    const bool same = filterbench::SameWork(
        state, pair, VipsTolerance(angle, false), [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            ours = OursOnce(angle, withMask, Source());
            peers::UseThreads(0);
            const filterbench::PackedPicture turned = filterbench::MagickOnPictureOnce(Source(), withMask, rotate);
            peer = angle == 90 ? turned : filterbench::AlignedTo(ours, turned, 6);
        });
    if (same) {
        peers::UseThreads(state.range(0));
        filterbench::TimeMagickOnPicture(state, Source(), withMask, rotate);
        filterbench::SetRate(state, kWidth, kHeight);
    }
    DestroyPixelWand(background);
}

// Ours turns by three shears; vips_rotate and MagickRotateImage by an
// affine interpolation (ImageMagick by shears of its own), hence the names.
FILTERBENCH_PEERS_MASKED_AS(Rotate30_ThreeShears, 30.0, VipsAffine, MagickRotate)
FILTERBENCH_PEERS_MASKED(Rotate90, 90.0)

// The closest libvips work: three bilinear affine shears.
void BM_Rotate30_ThreeShears_VipsThreeShears(benchmark::State& s) { VipsTimed(s, 30.0, false, true); }
void BM_Rotate30_ThreeShears_VipsThreeShears_Masked(benchmark::State& s) { VipsTimed(s, 30.0, true, true); }
FILTERBENCH_REGISTER(BM_Rotate30_ThreeShears_VipsThreeShears);
FILTERBENCH_REGISTER(BM_Rotate30_ThreeShears_VipsThreeShears_Masked);

// The growth table of the 30-degree pair without a mask: 1500 x 1000,
// 3000 x 2000 and 6000 x 4000 (1x, 4x and 16x the pixels; argument 0 the
// width, argument 1 the threads), "ns/Pix" the cost per source pixel.
void BM_Rotate30Growth_Ours(benchmark::State& state) {
    const filterbench::BenchPicture& picture = SourceOfWidth(static_cast<int>(state.range(0)));
    OursOnPicture(state, 30.0, false, picture, static_cast<int>(state.range(1)));
    filterbench::SetCostPerPixel(state, picture.width, picture.height);
}
void BM_Rotate30Growth_VipsAffine(benchmark::State& state) {
    const filterbench::BenchPicture& picture = SourceOfWidth(static_cast<int>(state.range(0)));
    VipsOnPicture(state, 30.0, false, false, picture, static_cast<int>(state.range(1)));
    filterbench::SetCostPerPixel(state, picture.width, picture.height);
}
BENCHMARK(BM_Rotate30Growth_Ours)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate30Growth_VipsAffine)
    ->ArgsProduct({{1500, 3000, 6000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
