// The neighbourhood engine and the tone filters on a 6000 x 4000 24-bit
// picture, without and with a mask, against their peers:
// - Convolve3x3 with the sharpen kernel at full strength (0 -1 0, -1 5 -1,
//   0 -1 0) against libvips vips_conv (integer precision: bytes out, as
//   ours) and MagickWand MagickConvolveImage;
// - the brightness/contrast table (Brightness 20, Contrast 20) against
//   vips_maplut and ImageMagick's colour lookup (MagickClutImage) with the
//   same table;
// - saturation -50 against MagickModulateImage (saturation 50 %, in HSL as
//   ours) and libvips' round trip through HSV with the saturation band
//   halved (another colour model: "VipsHsvNotHsl");
// - equalisation (Intensity 100) against vips_hist_equal and
//   MagickEqualizeImage, both per band where ours scales each pixel by its
//   luminance's level ("PerBandNotLuminance"), and libvips doing our
//   equalisation's steps ("VipsByLuminance", see VipsEqualiseByLuminance).
// Before timing, each pair makes its picture once on both sides and
// compares them (filterbench::SameWork, tolerances in VipsTolerance and
// MagickTolerance); the benchmarks report "maxdiff" and "PSNR_dB" and stop,
// with exit status 1, when the pictures lie further apart.
// Ours pulls the whole picture through the filter from a source that copies
// its rows in (as the engine's picture does), so each iteration also reads
// and writes the picture once, as the peers do; libvips writes into a
// buffer made before the loop, as ours does.  With a mask the peers work
// on BGRA (alpha 255 - mask) and leave alpha as it is.  Argument 0:
// threads, 1 or 0 (the default: the cores for ours, the libraries' own
// default for the peers).  Times are wall-clock; "MPix/s" counts picture
// pixels per second, "CPU_ms" the process's CPU time per iteration.
//
// BM_SharpenGrowth_, BM_BrightnessGrowth_ and BM_EqualiseByLuminanceGrowth_
// Ours and _Vips: the pairs without a mask at 1500 x 1000, 3000 x 2000 and
// 6000 x 4000 (1x, 4x and 16x the pixels; argument 0 the width, argument 1
// the threads), "ns/Pix" the cost per pixel.
//
// BM_SourcePull: the source's Blit of the whole 6000 x 4000 picture into a
// kept block with a mask, alone: the engine's picture draws on the calling
// thread, so this is the part of every filter's time that threads do not
// share.
//
// BM_PictureCopy: the picture and its mask copied in row bands, with one
// thread and with all: the memory ceiling of the thread speed-ups.
//
// ImageMagick reads the harness's policy (bench/filters/magick/policy.xml)
// through MAGICK_CONFIGURE_PATH, set before the library starts.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <memory>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ToneFilters.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

// Smooth ramps with noise and the elliptic mask.
const filterbench::BenchPicture& Source() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 7);
    return picture;
}

// A neighbourhood filter as the sharpen filter drives the engine; every pull
// computes anew (as after a change).
class SharpenBenchFilter final : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        static const double kernel[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
        SetOutputChanged();
        if (!Convolve3x3(kernel, 0, destX, destY, srcX, srcY, width, height, rows, maskRows)) return S_FALSE;
        ClearChangeFlags();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char*, int) override { return S_OK; }
};

// kEqualiseByLuminance: our equalisation against libvips doing the same
// steps (see VipsEqualiseByLuminance).
enum class Operation { kSharpen, kBrightness, kSaturation, kEqualise, kEqualiseByLuminance };

const char* kTexts[] = {"", "Brightness=020, Contrast=020, Saturation=000",
                        "Brightness=000, Contrast=000, Saturation=-050", "Intensity=100", "Intensity=100"};

void SetRate(benchmark::State& state) { filterbench::SetRate(state, kWidth, kHeight); }

// The picture of the growth benchmarks `width` wide (3 : 2).
const filterbench::BenchPicture& SourceOfWidth(int width) {
    if (width == kWidth) return Source();
    static const filterbench::BenchPicture small(1500, 1000, 7), medium(3000, 2000, 7);
    return width == 1500 ? small : medium;
}

// Our filter for `operation` on `source`, its parameters set, one reference
// held.
CVeviVevade* MakeOurs(Operation operation, filterbench::SourcePicture& source) {
    CVeviVevade* filter = nullptr;
    switch (operation) {
        case Operation::kSharpen: filter = new SharpenBenchFilter; break;
        case Operation::kBrightness:
        case Operation::kSaturation: filter = new CBrightnessContrastFilter; break;
        case Operation::kEqualise:
        case Operation::kEqualiseByLuminance: filter = new CHistoFilter; break;
    }
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetParameters(kTexts[static_cast<int>(operation)], 1);
    return filter;
}

// Our whole result on the picture, computed once with the default threads.
filterbench::PackedPicture OursOnce(Operation operation, bool withMask, const filterbench::BenchPicture& picture) {
    filter_testing::SetRowBandThreads(0);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    return filterbench::PullOnce(MakeOurs(operation, source));
}

void OursOnPicture(benchmark::State& state, Operation operation, bool withMask,
                   const filterbench::BenchPicture& picture, int threads) {
    filter_testing::SetRowBandThreads(threads);
    filterbench::SourcePicture source(picture.width, picture.height, picture.rows, picture.MaskRows(withMask));
    filterbench::TimeWholePulls(state, MakeOurs(operation, source), picture.width, picture.height);
}

bool SameAsVips(benchmark::State& state, Operation operation, bool withMask, const filterbench::BenchPicture& picture);

void OursRun(benchmark::State& state, Operation operation, bool withMask) {
    if (!SameAsVips(state, operation, withMask, Source())) return;
    OursOnPicture(state, operation, withMask, Source(), static_cast<int>(state.range(0)));
}

// The brightness/contrast table for the peers, made here from the formula
// (not taken from our filter, so that a fault in its table shows): gain
// e^(C / 33) about the midpoint 127.5, the levels first moved by 2.55 B,
// truncated and limited to 0..255.
std::vector<unsigned char> BrightnessTable() {
    constexpr double kBrightness = 20, kContrast = 20;
    const double gain = std::exp(kContrast / 33), middle = 127.5 - 2.55 * kBrightness;
    std::vector<unsigned char> table(256);
    for (int i = 0; i < 256; ++i) {
        const int v = static_cast<int>((i - middle) * gain + 127.5);
        table[i] = static_cast<unsigned char>(std::clamp(v, 0, 255));
    }
    return table;
}

// Our equalisation's steps in libvips: the luminance index ((77 red + 151
// green + 28 blue) >> 8) of every pixel and its histogram (vips_hist_find),
// the cumulative curve scaled to 255 (256 values, here), each pixel's
// colour bands times the factor curve / luminance of its luminance
// (vips_maplut on a float table, vips_multiply), rounded and limited to 255.
bool VipsEqualiseByLuminance(VipsImage* in, VipsImage** out) {
    const bool withAlpha = vips_image_get_bands(in) > 3;
    VipsImage* weights = vips_image_new_matrixv(3, 1, 28.0 / 256, 151.0 / 256, 77.0 / 256);
    VipsImage *colour = nullptr, *alpha = nullptr, *mixed = nullptr, *floored = nullptr, *luminance = nullptr,
              *histogram = nullptr, *factors = nullptr, *table = nullptr, *scaled = nullptr, *rounded = nullptr,
              *bytes = nullptr;
    bool done = (withAlpha ? vips_extract_band(in, &colour, 0, "n", 3, nullptr) == 0 &&
                                 vips_extract_band(in, &alpha, 3, nullptr) == 0
                           : vips_copy(in, &colour, nullptr) == 0) &&
                vips_recomb(colour, &mixed, weights, nullptr) == 0 && vips_floor(mixed, &floored, nullptr) == 0 &&
                vips_cast_uchar(floored, &luminance, nullptr) == 0 &&
                vips_hist_find(luminance, &histogram, nullptr) == 0;
    if (done) {
        std::size_t size = 0;
        auto* counts = static_cast<unsigned int*>(vips_image_write_to_memory(histogram, &size));
        done = counts != nullptr && size == 256 * sizeof(unsigned int);
        if (done) {
            float cumulative[256], factor[256];
            float sum = 0;
            for (int i = 0; i < 256; ++i) cumulative[i] = sum += static_cast<float>(counts[i]);
            const float scale = 255 / cumulative[255];
            for (int i = 0; i < 256; ++i) factor[i] = i == 0 ? 0 : cumulative[i] * scale / static_cast<float>(i);
            table = vips_image_new_from_memory_copy(factor, sizeof factor, 256, 1, 1, VIPS_FORMAT_FLOAT);
            done = vips_maplut(luminance, &factors, table, nullptr) == 0 &&
                   vips_multiply(colour, factors, &scaled, nullptr) == 0 &&
                   vips_linear1(scaled, &rounded, 1, 0.5, nullptr) == 0 &&
                   vips_cast_uchar(rounded, withAlpha ? &bytes : out, nullptr) == 0 &&
                   (!withAlpha || vips_bandjoin2(bytes, alpha, out, nullptr) == 0);
        }
        g_free(counts);
    }
    for (VipsImage* image :
         {weights, colour, alpha, mixed, floored, luminance, histogram, factors, table, scaled, rounded, bytes})
        if (image) g_object_unref(image);
    return done;
}

// One libvips operation from `in` to a new image; false when it failed.
bool VipsOperation(Operation operation, VipsImage* in, VipsImage* lut, VipsImage** out) {
    switch (operation) {
        case Operation::kSharpen: {
            VipsImage* mask = vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 5.0, -1.0, 0.0, -1.0, 0.0);
            // Integer arithmetic and 8-bit output, as ours computes.
            const int failed = vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
            g_object_unref(mask);
            return failed == 0;
        }
        case Operation::kBrightness: return vips_maplut(in, out, lut, nullptr) == 0;
        case Operation::kSaturation: {
            VipsImage* hsv = nullptr;
            VipsImage* scaled = nullptr;
            const double a[] = {1, 0.5, 1, 1}, b[] = {0, 0, 0, 0};
            const int bands = vips_image_get_bands(in);
            bool done = vips_colourspace(in, &hsv, VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
                        vips_linear(hsv, &scaled, a, b, bands, "uchar", TRUE, nullptr) == 0;
            if (done) {
                VipsImage* copy = nullptr;
                done = vips_copy(scaled, &copy, "interpretation", VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
                       vips_colourspace(copy, out, VIPS_INTERPRETATION_sRGB, nullptr) == 0;
                if (copy) g_object_unref(copy);
            }
            if (hsv) g_object_unref(hsv);
            if (scaled) g_object_unref(scaled);
            return done;
        }
        case Operation::kEqualise: {
            // The colour bands only: an alpha band is passed on as it is.
            if (vips_image_get_bands(in) < 4) return vips_hist_equal(in, out, nullptr) == 0;
            VipsImage *colour = nullptr, *alpha = nullptr, *equalised = nullptr;
            const bool done = vips_extract_band(in, &colour, 0, "n", 3, nullptr) == 0 &&
                              vips_extract_band(in, &alpha, 3, nullptr) == 0 &&
                              vips_hist_equal(colour, &equalised, nullptr) == 0 &&
                              vips_bandjoin2(equalised, alpha, out, nullptr) == 0;
            for (VipsImage* image : {colour, alpha, equalised})
                if (image) g_object_unref(image);
            return done;
        }
        case Operation::kEqualiseByLuminance: return VipsEqualiseByLuminance(in, out);
    }
    return false;
}

// The table as a libvips lookup picture for `bands` bands: the colour bands
// through the table, an alpha band (the fourth) unchanged.
VipsImage* VipsTable(int bands) {
    const std::vector<unsigned char> table = BrightnessTable();
    std::vector<unsigned char> lut(256u * bands);
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < bands; ++b) lut[i * bands + b] = b < 3 ? table[i] : static_cast<unsigned char>(i);
    return vips_image_new_from_memory_copy(lut.data(), lut.size(), 256, 1, bands, VIPS_FORMAT_UCHAR);
}

filterbench::PackedPicture VipsOnce(Operation operation, bool withMask, const filterbench::BenchPicture& picture) {
    peers::UseThreads(0);
    VipsImage* lut = VipsTable(withMask ? 4 : 3);
    filterbench::PackedPicture out =
        filterbench::VipsOnPictureOnce(picture, withMask, [operation, lut](VipsImage* image, VipsImage** result) {
            return VipsOperation(operation, image, lut, result);
        });
    g_object_unref(lut);
    return out;
}

const char* kNames[] = {"Sharpen", "Brightness", "Saturation", "Equalise", "EqualiseByLuminance"};

// How close each peer comes to ours, by operation (without and with a
// mask alike).  Sharpening and the brightness table are the same
// arithmetic: bytes equal where the 3 x 3 neighbourhood is fully present.
// On the soft edge of a mask the peers also sharpen alpha (up to 4 levels
// apart, work ours does not do: it keeps the mask and moves absent
// neighbours' weight to the pixel).  Saturation through libvips' HSV is
// another colour model than our HSL; histogram equalisation per band (both
// peers) is another algorithm than ours, which scales each pixel by its
// luminance's equalised level: for those the check only proves the same
// picture, size and orientation.  libvips doing our equalisation's steps
// gives the same bytes.
filterbench::Tolerance VipsTolerance(Operation operation) {
    switch (operation) {
        case Operation::kSharpen: return {0, std::numeric_limits<double>::infinity(), 4, 1};
        case Operation::kBrightness: return filterbench::kBytesEqual;
        case Operation::kSaturation: return {255, 15, 0, 0};
        case Operation::kEqualise: return {255, 15, 0, 0};
        case Operation::kEqualiseByLuminance: return filterbench::kBytesEqual;
    }
    return filterbench::kBytesEqual;
}

// ImageMagick's modulation works in HSL as ours does, rounding through
// 16-bit quanta.
filterbench::Tolerance MagickTolerance(Operation operation) {
    switch (operation) {
        case Operation::kSaturation: return {1, 50, 0, 0};
        default: return VipsTolerance(operation);
    }
}

std::string PairName(Operation operation, bool withMask, const filterbench::BenchPicture& picture, const char* peer) {
    return std::string(kNames[static_cast<int>(operation)]) + (withMask ? "_Masked" : "") + " " +
           std::to_string(picture.width) + "x" + std::to_string(picture.height) + " against " + peer;
}

// The check before timing against libvips, shared by ours and the libvips
// benchmark.
bool SameAsVips(benchmark::State& state, Operation operation, bool withMask, const filterbench::BenchPicture& picture) {
    return filterbench::SameWork(state, PairName(operation, withMask, picture, "libvips"),
                                 VipsTolerance(operation),
                                 [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
                                     ours = OursOnce(operation, withMask, picture);
                                     peer = VipsOnce(operation, withMask, picture);
                                 });
}

void VipsOnPicture(benchmark::State& state, Operation operation, bool withMask,
                   const filterbench::BenchPicture& picture, int threads) {
    if (!SameAsVips(state, operation, withMask, picture)) return;
    peers::UseThreads(threads);
    VipsImage* lut = VipsTable(withMask ? 4 : 3);
    filterbench::TimeVipsOnPicture(state, picture, withMask, [operation, lut](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, lut, out);
    });
    g_object_unref(lut);
    filterbench::SetRate(state, picture.width, picture.height);
}

void VipsRun(benchmark::State& state, Operation operation, bool withMask) {
    VipsOnPicture(state, operation, withMask, Source(), static_cast<int>(state.range(0)));
}

MagickBooleanType MagickOperation(Operation operation, MagickWand* wand, MagickWand* clut) {
    static const double kernel[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    switch (operation) {
        case Operation::kSharpen: return MagickConvolveImage(wand, 3, kernel);
        case Operation::kBrightness: return MagickClutImage(wand, clut);
        case Operation::kSaturation: return MagickModulateImage(wand, 100, 50, 100);
        case Operation::kEqualiseByLuminance: break;
        case Operation::kEqualise:
            return MagickEqualizeImageChannel(wand, static_cast<ChannelType>(RedChannel | GreenChannel | BlueChannel));
    }
    return MagickFalse;
}

// Our brightness/contrast table as ImageMagick's colour lookup picture
// (256 x 1, grey), applied to the colour channels only.
MagickWand* MagickTable() {
    const std::vector<unsigned char> table = BrightnessTable();
    MagickWand* clut = NewMagickWand();
    MagickConstituteImage(clut, 256, 1, "I", CharPixel, table.data());
    return clut;
}

void MagickRun(benchmark::State& state, Operation operation, bool withMask) {
    peers::UseThreads(0);
    MagickWand* clut = MagickTable();
    const bool same = filterbench::SameWork(
        state, PairName(operation, withMask, Source(), "ImageMagick"), MagickTolerance(operation),
        [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            ours = OursOnce(operation, withMask, Source());
            peer = filterbench::MagickOnPictureOnce(Source(), withMask, [&](MagickWand* wand) {
                return MagickOperation(operation, wand, clut);
            });
        });
    if (same) {
        peers::UseThreads(state.range(0));
        filterbench::TimeMagickOnPicture(state, Source(), withMask,
                                         [&](MagickWand* wand) { return MagickOperation(operation, wand, clut); });
        SetRate(state);
    }
    DestroyMagickWand(clut);
}

FILTERBENCH_PEERS_MASKED(Sharpen, Operation::kSharpen)
// The brightness/contrast table through ImageMagick's colour lookup.
FILTERBENCH_PEERS_MASKED_AS(Brightness, Operation::kBrightness, Vips, MagickClut)
// libvips in HSV, ImageMagick in HSL as ours.
FILTERBENCH_PEERS_MASKED_AS(Saturation, Operation::kSaturation, VipsHsvNotHsl, Magick)
// The peers equalise each band; ours scales each pixel by the equalised
// level of its luminance.
FILTERBENCH_PEERS_MASKED_AS(Equalise, Operation::kEqualise, VipsPerBandNotLuminance, MagickPerBandNotLuminance)
// The closest libvips work: our equalisation's steps.
void BM_Equalise_VipsByLuminance(benchmark::State& s) { VipsRun(s, Operation::kEqualiseByLuminance, false); }
void BM_Equalise_VipsByLuminance_Masked(benchmark::State& s) { VipsRun(s, Operation::kEqualiseByLuminance, true); }
FILTERBENCH_REGISTER(BM_Equalise_VipsByLuminance);
FILTERBENCH_REGISTER(BM_Equalise_VipsByLuminance_Masked);

void BM_SourcePull(benchmark::State& state) {
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows, nullptr);
    PDibBlock block(kWidth, kHeight, true, true);
    source.Blit(0, 0, 0, 0, kWidth, kHeight, block.PixelRows(), block.MaskRows());  // untimed first run
    const double cpu = filterbench::ProcessCpuSeconds();
    for (auto _ : state) {
        source.Blit(0, 0, 0, 0, kWidth, kHeight, block.PixelRows(), block.MaskRows());
        benchmark::ClobberMemory();
    }
    filterbench::SetCpuPerIteration(state, cpu);
    SetRate(state);
}
BENCHMARK(BM_SourcePull)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture's rows and mask rows copied into a kept block in row bands on
// our pool: what any filter that passes the whole picture through pays for
// the memory it moves, and so the most that threads can gain on it on this
// machine (argument 0: threads, 1 or 0 for the cores).
void BM_PictureCopy(benchmark::State& state) {
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    const filterbench::BenchPicture& picture = Source();
    PDibBlock block(kWidth, kHeight, true, true);
    unsigned char** rows = block.PixelRows();
    unsigned char** maskRows = block.MaskRows();
    const auto copy = [&] {
        rowbands::Run(kHeight, 16, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                std::memcpy(rows[y], picture.rows[y], 3u * kWidth);
                std::memcpy(maskRows[y], picture.maskRows[y], kWidth);
            }
        });
    };
    copy();  // untimed first run
    const double cpu = filterbench::ProcessCpuSeconds();
    for (auto _ : state) {
        copy();
        benchmark::ClobberMemory();
    }
    filterbench::SetCpuPerIteration(state, cpu);
    filter_testing::SetRowBandThreads(0);
    SetRate(state);
}
BENCHMARK(BM_PictureCopy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The growth tables: 1500 x 1000, 3000 x 2000 and 6000 x 4000 (1x, 4x and
// 16x the pixels; argument 0 the width, argument 1 the threads), "ns/Pix"
// the cost per pixel.
void GrowthOurs(benchmark::State& state, Operation operation) {
    const filterbench::BenchPicture& picture = SourceOfWidth(static_cast<int>(state.range(0)));
    if (!SameAsVips(state, operation, false, picture)) return;
    OursOnPicture(state, operation, false, picture, static_cast<int>(state.range(1)));
    filterbench::SetCostPerPixel(state, picture.width, picture.height);
}
void GrowthVips(benchmark::State& state, Operation operation) {
    const filterbench::BenchPicture& picture = SourceOfWidth(static_cast<int>(state.range(0)));
    VipsOnPicture(state, operation, false, picture, static_cast<int>(state.range(1)));
    filterbench::SetCostPerPixel(state, picture.width, picture.height);
}
#define TONE_GROWTH(name, operation)                                                                       \
    void BM_##name##Growth_Ours(benchmark::State& s) { GrowthOurs(s, operation); }                        \
    void BM_##name##Growth_Vips(benchmark::State& s) { GrowthVips(s, operation); }                        \
    BENCHMARK(BM_##name##Growth_Ours)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_##name##Growth_Vips)->ArgsProduct({{1500, 3000, 6000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
TONE_GROWTH(Sharpen, Operation::kSharpen)
TONE_GROWTH(Brightness, Operation::kBrightness)
TONE_GROWTH(EqualiseByLuminance, Operation::kEqualiseByLuminance)

}  // namespace
