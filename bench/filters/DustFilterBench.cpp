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
//
// ImageMagick reads the harness's policy (bench/filters/magick/policy.xml)
// through MAGICK_CONFIGURE_PATH, set before the library starts.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/DustFilter.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

const bool kPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

enum class Content { kNoise, kSmooth };

// Noise: every byte random.  Smooth: slow ramps with a little grain.  The
// mask: opaque inside an ellipse, a soft edge, absent corners.
struct Picture {
    std::vector<unsigned char> pixels, mask;
    std::vector<unsigned char*> rows, maskRows;
    explicit Picture(Content content)
        : pixels(3u * kWidth * kHeight), mask(static_cast<std::size_t>(kWidth) * kHeight) {
        std::mt19937 random(content == Content::kNoise ? 11 : 12);
        for (int y = 0; y < kHeight; ++y) {
            unsigned char* p = pixels.data() + 3u * kWidth * y;
            unsigned char* m = mask.data() + static_cast<std::size_t>(kWidth) * y;
            rows.push_back(p);
            maskRows.push_back(m);
            for (int x = 0; x < kWidth; ++x) {
                if (content == Content::kNoise) {
                    const unsigned r = random();
                    p[3 * x] = static_cast<unsigned char>(r), p[3 * x + 1] = static_cast<unsigned char>(r >> 8);
                    p[3 * x + 2] = static_cast<unsigned char>(r >> 16);
                } else {
                    const int grain = static_cast<int>(random() % 8);
                    p[3 * x] = static_cast<unsigned char>(x * 200 / kWidth + grain);
                    p[3 * x + 1] = static_cast<unsigned char>(y * 200 / kHeight + grain);
                    p[3 * x + 2] = static_cast<unsigned char>((x + y) * 100 / kWidth + grain);
                }
                const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.95) * kHeight / 2;
                m[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 32 ? 255 : outside * 255 / 32);
            }
        }
    }
    std::vector<unsigned char> Bgra() const {
        std::vector<unsigned char> out(4u * kWidth * kHeight);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            std::memcpy(&out[4 * i], &pixels[3 * i], 3);
            out[4 * i + 3] = static_cast<unsigned char>(255 - mask[i]);
        }
        return out;
    }
};

const Picture& Source(Content content) {
    static const Picture noise(Content::kNoise), smooth(Content::kSmooth);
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

void OursRun(benchmark::State& state, Content content) {
    rowbands::SetThreadCountForTesting(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source(content).rows, &Source(content).maskRows);
    CVeviVevade* filter = new DustBenchFilter;
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetParameters("MaxRgnSize=005, GrayTolerance=045", 1);
    filterbench::TimeWholePulls(state, filter, kWidth, kHeight);
}

void VipsRun(benchmark::State& state, Content content) {
    peers::UseThreads(state.range(0));
    const std::vector<unsigned char> pixels = Source(content).Bgra();
    VipsImage* memory = vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    filterbench::TimeVipsToMemory(
        state, in, [](VipsImage* image, VipsImage** out) { return vips_median(image, out, 3, nullptr) == 0; });
    g_object_unref(in);
    g_object_unref(memory);
    SetRate(state);
}

void MagickRun(benchmark::State& state, Content content) {
    peers::UseThreads(state.range(0));
    if (!kPolicySet || MagickGetResourceLimit(MemoryResource) < (1ull << 31)) {
        state.SkipWithError("the harness's ImageMagick policy is not in effect");
        return;
    }
    const std::vector<unsigned char> pixels = Source(content).Bgra();
    MagickWand* source = NewMagickWand();
    if (MagickConstituteImage(source, kWidth, kHeight, "BGRA", CharPixel, pixels.data()) != MagickTrue)
        source = DestroyMagickWand(source);
    peers::TimeOnCopies(state, source, "ImageMagick failed",
                        [](MagickWand* wand) { return MagickDespeckleImage(wand); });
    if (source != nullptr) DestroyMagickWand(source);
    SetRate(state);
}

#define DUST_BENCH(name, content)                                                                            \
    void BM_Dust_##name##_Ours(benchmark::State& s) { OursRun(s, content); }                                 \
    void BM_Dust_##name##_VipsMedian3x3(benchmark::State& s) { VipsRun(s, content); }                        \
    void BM_Dust_##name##_MagickDespeckle(benchmark::State& s) { MagickRun(s, content); }                    \
    BENCHMARK(BM_Dust_##name##_Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();          \
    BENCHMARK(BM_Dust_##name##_VipsMedian3x3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_Dust_##name##_MagickDespeckle)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

DUST_BENCH(Noise, Content::kNoise)
DUST_BENCH(Smooth, Content::kSmooth)

}  // namespace
