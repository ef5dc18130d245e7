// The dust filter on a 6000 x 4000 24-bit picture with an elliptic mask, on
// noise (every pixel's window is scanned far: the filter's worst case) and on
// a smooth picture (the scan ends after a few pixels), against the nearest
// standard despeckling of the peers, which is NOT the same algorithm:
// - libvips vips_median 3 x 3 (a median of every pixel's neighbourhood);
// - MagickWand MagickDespeckleImage (ImageMagick's hull-based despeckle).
// Defaults of the filter (MaxRgnSize 5, GrayTolerance 45).  Ours pulls the
// whole picture through the filter from a source that copies its rows in,
// computing anew on every pull; the peers work on BGRA (alpha 255 - mask).
// Argument 0: threads, 1 or 0 (the default: the cores for ours, the
// libraries' own default for the peers).  Times are wall-clock; "MPix/s"
// counts picture pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <random>
#include <string>

#include "VeviVevade/color/geometry/DustFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

enum class Content { kNoise, kSmooth };

// Noise: every byte random.
void Noise(unsigned char* p, int, int, int, int, std::mt19937& random) {
    const unsigned r = random();
    p[0] = static_cast<unsigned char>(r), p[1] = static_cast<unsigned char>(r >> 8);
    p[2] = static_cast<unsigned char>(r >> 16);
}

// Smooth: slow ramps with a little grain.
void Smooth(unsigned char* p, int x, int y, int width, int height, std::mt19937& random) {
    const int grain = static_cast<int>(random() % 8);
    p[0] = static_cast<unsigned char>(x * 200 / width + grain);
    p[1] = static_cast<unsigned char>(y * 200 / height + grain);
    p[2] = static_cast<unsigned char>((x + y) * 100 / width + grain);
}

// Both with the elliptic mask.
const filterbench::BenchPicture& Source(Content content) {
    static const filterbench::BenchPicture noise(kWidth, kHeight, 11, Noise),
        smooth(kWidth, kHeight, 12, Smooth);
    return content == Content::kNoise ? noise : smooth;
}

// The dust filter computing anew on every pull, as after a change.
class DustBenchFilter final : public CStaubFilter {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        SetOutputChanged();
        return CStaubFilter::Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
};

void SetRate(benchmark::State& state) { filterbench::SetRate(state, kWidth, kHeight); }

CVeviVevade* MakeOurs(Content content, filterbench::SourcePicture& source) {
    CVeviVevade* filter = new DustBenchFilter;
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetParameters("MaxRgnSize=005, GrayTolerance=045", 1);
    (void)content;
    return filter;
}

// Not the same algorithm on any side (see above): the check proves the same
// picture and mask, with a PSNR floor that a median or despeckle of the same
// picture meets and a broken or shifted result does not.
bool SameWork(benchmark::State& state, Content content, bool magick) {
    const std::string pair = std::string("Dust ") + (content == Content::kNoise ? "noise" : "smooth") + " against " +
                             (magick ? "ImageMagick's despeckle" : "libvips' median 3 x 3");
    // ImageMagick's despeckle also works on alpha: a few levels on the soft edge.
    const filterbench::Tolerance tolerance{255, content == Content::kNoise ? 8.0 : 35.0, magick ? 8 : 0, 2};
    return filterbench::SameWork(
        state, pair, tolerance, [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            filter_testing::SetRowBandThreads(0);
            {
                filterbench::SourcePicture source(kWidth, kHeight, Source(content).rows, &Source(content).maskRows);
                ours = filterbench::PullOnce(MakeOurs(content, source));
            }
            peers::UseThreads(0);
            if (magick)
                peer = filterbench::MagickOnPictureOnce(Source(content), true,
                                                        [](MagickWand* wand) { return MagickDespeckleImage(wand); });
            else
                peer = filterbench::VipsOnPictureOnce(Source(content), true, [](VipsImage* image, VipsImage** out) {
                    return vips_median(image, out, 3, nullptr) == 0;
                });
        });
}

void OursRun(benchmark::State& state, Content content) {
    if (!SameWork(state, content, false)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source(content).rows, &Source(content).maskRows);
    filterbench::TimeWholePulls(state, MakeOurs(content, source), kWidth, kHeight);
}

void VipsRun(benchmark::State& state, Content content) {
    if (!SameWork(state, content, false)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeVipsOnPicture(state, Source(content), true, [](VipsImage* image, VipsImage** out) {
        return vips_median(image, out, 3, nullptr) == 0;
    });
    SetRate(state);
}

void MagickRun(benchmark::State& state, Content content) {
    if (!SameWork(state, content, true)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeMagickOnPicture(state, Source(content), true,
                                     [](MagickWand* wand) { return MagickDespeckleImage(wand); });
    SetRate(state);
}

#define DUST_BENCH(name, content)                                                         \
    void BM_Dust_##name##_Ours(benchmark::State& s) { OursRun(s, content); }              \
    void BM_Dust_##name##_VipsMedian3x3(benchmark::State& s) { VipsRun(s, content); }     \
    void BM_Dust_##name##_MagickDespeckle(benchmark::State& s) { MagickRun(s, content); } \
    FILTERBENCH_REGISTER(BM_Dust_##name##_Ours);                                          \
    FILTERBENCH_REGISTER(BM_Dust_##name##_VipsMedian3x3);                                 \
    FILTERBENCH_REGISTER(BM_Dust_##name##_MagickDespeckle);

DUST_BENCH(Noise, Content::kNoise)
DUST_BENCH(Smooth, Content::kSmooth)

}  // namespace
