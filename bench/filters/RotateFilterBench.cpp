// The rotation filter on a 6000 x 4000 24-bit picture, without and with a
// mask, against its peers:
// - 30 degrees (a quarter-turn copy and three interpolating shears) against
//   libvips vips_rotate and MagickWand MagickRotateImage;
// - 90 degrees (the exact quarter-turn copy) against vips_rot90 and
//   MagickRotateImage by 90.
// Ours pulls the whole turned picture through the filter from a source that
// copies its rows in (as the engine's picture does), computing anew every
// iteration (as after a change).  With a mask the peers work on BGRA (alpha
// 255 - mask).  Argument 0: threads, 1 or 0 (the default: the cores for
// ours, the libraries' own default for the peers).  Times are wall-clock;
// "MPix/s" counts source pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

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

void OursRun(benchmark::State& state, double angle, bool withMask) {
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows, Source().MaskRows(withMask));
    CRotateFilter* filter = new RotateBenchFilter;
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    char text[128];
    std::snprintf(text, sizeof text, "MirrorOn=0, Angle=%.3f, CenterX=0, CenterY=0, AlignLeftBottom=0", angle);
    filter->SetParameters(text, 1);
    bool changed = false;
    int version = -1;
    filter->IsChanged(&changed, version, true);
    const int width = filter->OutputGeometry().width;
    const int height = filter->OutputGeometry().height;
    filterbench::TimeWholePulls(state, filter, width, height);
    filterbench::SetRate(state, kWidth, kHeight);
}

void VipsRun(benchmark::State& state, double angle, bool withMask) {
    peers::UseThreads(state.range(0));
    filterbench::TimeVipsOnPicture(state, Source(), withMask, [angle](VipsImage* image, VipsImage** out) {
        if (angle == 90) return vips_rot90(image, out, nullptr) == 0;
        return vips_rotate(image, out, angle, nullptr) == 0;
    });
    filterbench::SetRate(state, kWidth, kHeight);
}

void MagickRun(benchmark::State& state, double angle, bool withMask) {
    peers::UseThreads(state.range(0));
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    filterbench::TimeMagickOnPicture(state, Source(), withMask, [angle, background](MagickWand* wand) {
        return MagickRotateImage(wand, background, angle);
    });
    DestroyPixelWand(background);
    filterbench::SetRate(state, kWidth, kHeight);
}

FILTERBENCH_PEERS_MASKED(Rotate30, 30.0)
FILTERBENCH_PEERS_MASKED(Rotate90, 90.0)

}  // namespace
