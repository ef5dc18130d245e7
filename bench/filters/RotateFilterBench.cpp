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
#include <stdlib.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/RotateFilter.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// Set before any benchmark starts ImageMagick.
const bool kPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

// Smooth ramps with noise; the mask: opaque inside an ellipse, a soft edge,
// absent corners.
struct Picture {
    std::vector<unsigned char> pixels, mask;
    std::vector<unsigned char*> rows, maskRows;
    Picture() : pixels(3u * kWidth * kHeight), mask(static_cast<std::size_t>(kWidth) * kHeight) {
        std::mt19937 random(11);
        for (int y = 0; y < kHeight; ++y) {
            unsigned char* p = pixels.data() + 3u * kWidth * y;
            unsigned char* m = mask.data() + static_cast<std::size_t>(kWidth) * y;
            rows.push_back(p);
            maskRows.push_back(m);
            for (int x = 0; x < kWidth; ++x) {
                const int noise = static_cast<int>(random() % 32);
                p[3 * x] = static_cast<unsigned char>((x * 255 / kWidth + noise) & 255);
                p[3 * x + 1] = static_cast<unsigned char>((y * 255 / kHeight + noise) & 255);
                p[3 * x + 2] = static_cast<unsigned char>(((x + y) * 127 / kWidth + noise) & 255);
                const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.95) * kHeight / 2;
                m[x] = static_cast<unsigned char>(outside <= 0 ? 0 : outside >= 32 ? 255 : outside * 255 / 32);
            }
        }
    }
    // BGR, or BGRA with alpha 255 - mask, without row padding.
    std::vector<unsigned char> Packed(bool withMask) const {
        if (!withMask) return pixels;
        std::vector<unsigned char> out(4u * kWidth * kHeight);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            std::memcpy(&out[4 * i], &pixels[3 * i], 3);
            out[4 * i + 3] = static_cast<unsigned char>(255 - mask[i]);
        }
        return out;
    }
};

const Picture& Source() {
    static const Picture picture;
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
    rowbands::SetThreadCountForTesting(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows, withMask ? &Source().maskRows : nullptr);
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
    const std::vector<unsigned char> pixels = Source().Packed(withMask);
    VipsImage* memory =
        vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, withMask ? 4 : 3, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    vips_copy(memory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    filterbench::TimeVipsToMemory(state, in, [angle](VipsImage* image, VipsImage** out) {
        if (angle == 90) return vips_rot90(image, out, nullptr) == 0;
        return vips_rotate(image, out, angle, nullptr) == 0;
    });
    g_object_unref(in);
    g_object_unref(memory);
    filterbench::SetRate(state, kWidth, kHeight);
}

void MagickRun(benchmark::State& state, double angle, bool withMask) {
    peers::UseThreads(state.range(0));
    if (!kPolicySet || MagickGetResourceLimit(MemoryResource) < (1ull << 31)) {
        state.SkipWithError("the harness's ImageMagick policy is not in effect");
        return;
    }
    const std::vector<unsigned char> pixels = Source().Packed(withMask);
    MagickWand* source = NewMagickWand();
    if (MagickConstituteImage(source, kWidth, kHeight, withMask ? "BGRA" : "BGR", CharPixel, pixels.data()) !=
        MagickTrue) {
        source = DestroyMagickWand(source);
    }
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "none");
    peers::TimeOnCopies(state, source, "ImageMagick failed",
                        [angle, background](MagickWand* wand) { return MagickRotateImage(wand, background, angle); });
    DestroyPixelWand(background);
    if (source != nullptr) DestroyMagickWand(source);
    filterbench::SetRate(state, kWidth, kHeight);
}

#define ROTATE_BENCH(name, angle)                                                                     \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, angle, false); }                          \
    void BM_##name##_Ours_Masked(benchmark::State& s) { OursRun(s, angle, true); }                    \
    void BM_##name##_Vips(benchmark::State& s) { VipsRun(s, angle, false); }                          \
    void BM_##name##_Vips_Masked(benchmark::State& s) { VipsRun(s, angle, true); }                    \
    void BM_##name##_Magick(benchmark::State& s) { MagickRun(s, angle, false); }                      \
    void BM_##name##_Magick_Masked(benchmark::State& s) { MagickRun(s, angle, true); }                \
    BENCHMARK(BM_##name##_Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();        \
    BENCHMARK(BM_##name##_Ours_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_##name##_Vips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();        \
    BENCHMARK(BM_##name##_Vips_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_##name##_Magick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();      \
    BENCHMARK(BM_##name##_Magick_Masked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

ROTATE_BENCH(Rotate30, 30.0)
ROTATE_BENCH(Rotate90, 90.0)

}  // namespace
