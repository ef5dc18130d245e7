// The shadow, passe-partout and frosted-glass filters on a 6000 x 4000
// 24-bit picture with an elliptic mask, against their peers:
// - shadow (density 100, distance 10, blur 100, light 50) against
//   MagickShadowImage with the picture composited over the shadow, and
//   libvips' gaussian blur of the alpha (vips_gaussblur) made into a black
//   shadow, moved and composited under the picture (vips_composite2).  The
//   peers' sigma 3.6 matches our 20 blur passes; they have no bevel light;
// - passe-partout with a border and a radius of 50 against MagickBorderImage
//   and vips_embed (neither rounds corners);
// - frosted glass (defaults: a 75 % window, blur 5, grey pane) against
//   vips_conv and MagickBlurImage on the window, put back into the picture.
// Ours computes anew in every iteration (as after a change) and pulls the
// whole output.  The peers work on BGRA (alpha 255 - mask).  Argument 0:
// threads, 1 or 0 (the default: the cores for ours, the libraries' own
// default for the peers).  Times are wall-clock; "MPix/s" counts input
// pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <string>
#include <vector>

#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/geometry/ShadowFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;
constexpr double kShadowSigma = 3.6;

// Ramps with noise; opaque inside an ellipse with a soft edge.
const filterbench::BenchPicture& Source() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 5);
    return picture;
}

// Our filters, made to compute anew at every pull.
template <class Filter>
class Recomputing final : public Filter {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        this->SetOutputChanged();
        return Filter::Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
};

enum class Operation { kShadow, kPasspartout, kFrosted };

// Pulls the whole output of the filter once untimed and then per iteration.
void TimeOutput(benchmark::State& state, CVeviVevade* filter) {
    bool changed = false;
    int version = -1;
    filter->IsChanged(&changed, version, true);
    const int w = filter->OutputGeometry().width, h = filter->OutputGeometry().height;
    std::vector<unsigned char> pixels(3u * w * h), mask(static_cast<std::size_t>(w) * h);
    std::vector<unsigned char*> rows, maskRows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(pixels.data() + 3u * w * y);
        maskRows.push_back(mask.data() + static_cast<std::size_t>(w) * y);
    }
    filter->Blit(0, 0, 0, 0, w, h, rows.data(), maskRows.data());
    const double cpu = filterbench::ProcessCpuSeconds();
    for (auto _ : state) {
        if (filter->Blit(0, 0, 0, 0, w, h, rows.data(), maskRows.data()) != S_OK) {
            state.SkipWithError("Blit failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    filterbench::SetCpuPerIteration(state, cpu);
}

CVeviVevade* MakeOurs(Operation operation, filterbench::SourcePicture& source) {
    CVeviVevade* filter = nullptr;
    const char* text = "";
    switch (operation) {
        case Operation::kShadow:
            filter = new Recomputing<CShadowFilter>;
            text = "ShadowDensity=100, ShadowDistance=10, ShadowBlur=100, LightIntensity=50";
            break;
        case Operation::kPasspartout:
            filter = new Recomputing<CPasspartoutFilter>;
            text = "Borderhori=50, Borderverti=50, Radius=50";
            break;
        case Operation::kFrosted: filter = new Recomputing<CRauchglasFilter>; break;
    }
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetParameters(text, 1);
    return filter;
}

bool SameWork(benchmark::State& state, Operation operation, bool magick);
MagickBooleanType MagickOperation(Operation operation, MagickWand* wand);

void OursRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows, &Source().maskRows);
    CVeviVevade* filter = MakeOurs(operation, source);
    TimeOutput(state, filter);
    filter->SetSource(nullptr);
    static_cast<IAnimFilter*>(filter)->Release();
    filter_testing::SetRowBandThreads(0);
    filterbench::SetRate(state, kWidth, kHeight);
}

// The frosted window of the defaults on the benchmark picture.
CRauchglasFilter::Window FrostedWindow() {
    PasspartoutParams p;
    p.borderHori = p.borderVerti = 75;
    return CRauchglasFilter::WindowOf(p, kWidth, kHeight);
}

bool VipsOperation(Operation operation, VipsImage* in, VipsImage** out) {
    switch (operation) {
        case Operation::kShadow: {
            // alpha -> blurred -> a black picture with it as alpha, moved by
            // (10, 10) on a larger canvas; the picture over it.
            VipsImage *alpha = nullptr, *blurred = nullptr, *black = nullptr, *shadow = nullptr, *moved = nullptr,
                      *placed = nullptr;
            bool done = vips_extract_band(in, &alpha, 3, nullptr) == 0 &&
                        vips_gaussblur(alpha, &blurred, kShadowSigma, nullptr) == 0 &&
                        vips_black(&black, kWidth, kHeight, "bands", 3, nullptr) == 0 &&
                        vips_bandjoin2(black, blurred, &shadow, nullptr) == 0 &&
                        vips_embed(shadow, &moved, 10, 10, kWidth + 14, kHeight + 14, nullptr) == 0 &&
                        vips_embed(in, &placed, 0, 0, kWidth + 14, kHeight + 14, nullptr) == 0;
            if (done) {
                VipsImage* interpreted = nullptr;
                done = vips_copy(moved, &interpreted, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
                       vips_composite2(interpreted, placed, out, VIPS_BLEND_MODE_OVER, nullptr) == 0;
                if (interpreted) g_object_unref(interpreted);
            }
            for (VipsImage* image : {alpha, blurred, black, shadow, moved, placed})
                if (image) g_object_unref(image);
            return done;
        }
        case Operation::kPasspartout: {
            double background[4] = {105, 0, 0, 255};
            VipsArrayDouble* colour = vips_array_double_new(background, 4);
            const bool done = vips_embed(in, out, 50, 50, kWidth + 100, kHeight + 100, "extend",
                                         VIPS_EXTEND_BACKGROUND, "background", colour, nullptr) == 0;
            vips_area_unref(VIPS_AREA(colour));
            return done;
        }
        case Operation::kFrosted: {
            const CRauchglasFilter::Window w = FrostedWindow();
            VipsImage *window = nullptr, *blurred = nullptr;
            VipsImage* kernel = vips_image_new_matrixv(3, 3, 4.0, 4.0, 4.0, 4.0, 5.0, 4.0, 4.0, 4.0, 4.0);
            vips_image_set_double(kernel, "scale", 37);
            const bool done = vips_extract_area(in, &window, w.x0, w.y0, w.x1 - w.x0 + 1, w.y1 - w.y0 + 1,
                                                nullptr) == 0 &&
                              vips_conv(window, &blurred, kernel, "precision", VIPS_PRECISION_INTEGER, nullptr) == 0 &&
                              vips_insert(in, blurred, out, w.x0, w.y0, nullptr) == 0;
            for (VipsImage* image : {window, blurred, kernel})
                if (image) g_object_unref(image);
            return done;
        }
    }
    return false;
}

// None of the three is the same algorithm on the peers' side (see above):
// the shadow has no bevel light there, the border no rounded corners, and
// the frosted pane no grey (the border itself matches within a level).
// The peers' pictures are laid where they match
// ours best (their canvases differ) and the check proves the same picture,
// placement and mask with a PSNR floor, not the same arithmetic.
bool SameWork(benchmark::State& state, Operation operation, bool magick) {
    static const char* names[] = {"Shadow", "Passpartout", "Frosted"};
    const std::string pair =
        std::string(names[static_cast<int>(operation)]) + " against " + (magick ? "ImageMagick" : "libvips");
    // The border itself is the same on every side: within a level.
    const filterbench::Tolerance tolerance = operation == Operation::kPasspartout ? filterbench::Tolerance{1, 60, 255, 3}
                                             : operation == Operation::kShadow    ? filterbench::Tolerance{255, 15, 255, 3}
                                                                                  : filterbench::Tolerance{255, 10, 255, 3};
    return filterbench::SameWork(
        state, pair, tolerance, [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            filter_testing::SetRowBandThreads(0);
            {
                filterbench::SourcePicture source(kWidth, kHeight, Source().rows, &Source().maskRows);
                ours = filterbench::PullOnce(MakeOurs(operation, source));
            }
            peers::UseThreads(0);
            const filterbench::PackedPicture made =
                magick ? filterbench::MagickOnPictureOnce(
                             Source(), true, [operation](MagickWand* wand) { return MagickOperation(operation, wand); })
                       : filterbench::VipsOnPictureOnce(Source(), true, [operation](VipsImage* image, VipsImage** out) {
                             return VipsOperation(operation, image, out);
                         });
            peer = filterbench::AlignedTo(ours, made, 4);
        });
}

void VipsRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeVipsOnPicture(state, Source(), true, [operation](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, out);
    });
    filterbench::SetRate(state, kWidth, kHeight);
}

MagickBooleanType MagickOperation(Operation operation, MagickWand* wand) {
    switch (operation) {
        case Operation::kShadow: {
            // The shadow of a copy (black), the picture composited over it.
            MagickWand* shadow = CloneMagickWand(wand);
            PixelWand* black = NewPixelWand();
            PixelSetColor(black, "black");
            MagickBooleanType done = MagickSetImageBackgroundColor(shadow, black);
            DestroyPixelWand(black);
            if (done == MagickTrue) done = MagickShadowImage(shadow, 100, kShadowSigma, 10, 10);
            if (done == MagickTrue) done = MagickCompositeImage(shadow, wand, OverCompositeOp, 0, 0);
            DestroyMagickWand(shadow);
            return done;
        }
        case Operation::kPasspartout: {
            PixelWand* colour = NewPixelWand();
            PixelSetColor(colour, "rgb(0,0,105)");
            const MagickBooleanType done = MagickBorderImage(wand, colour, 50, 50);
            DestroyPixelWand(colour);
            return done;
        }
        case Operation::kFrosted: {
            const CRauchglasFilter::Window w = FrostedWindow();
            MagickWand* window = MagickGetImageRegion(wand, w.x1 - w.x0 + 1, w.y1 - w.y0 + 1, w.x0, w.y0);
            if (window == nullptr) return MagickFalse;
            MagickBooleanType done = MagickBlurImage(window, 1, 0.8);
            if (done == MagickTrue) done = MagickCompositeImage(wand, window, CopyCompositeOp, w.x0, w.y0);
            DestroyMagickWand(window);
            return done;
        }
    }
    return MagickFalse;
}

void MagickRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, true)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeMagickOnPicture(state, Source(), true,
                                     [operation](MagickWand* wand) { return MagickOperation(operation, wand); });
    filterbench::SetRate(state, kWidth, kHeight);
}

FILTERBENCH_PEERS(Shadow, Operation::kShadow)
FILTERBENCH_PEERS(Passpartout, Operation::kPasspartout)
FILTERBENCH_PEERS(Frosted, Operation::kFrosted)

}  // namespace
