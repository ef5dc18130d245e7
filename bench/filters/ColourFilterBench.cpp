// The colour filters on a 6000 x 4000 24-bit picture against their peers:
// - hue, saturation and brightness (Hue 30, Sat 20: hue turned by 30
//   degrees, saturation times 101 / 81) against MagickModulateImage (hue
//   116.7 %, saturation 124.7 %) and libvips' round trip through HSV with the
//   hue band shifted and the saturation band scaled;
// - sepia at 100 against MagickSepiaToneImage (threshold 80 %) and
//   vips_recomb with a sepia matrix.
// Ours pulls the whole picture through the filter from a source that copies
// its rows in (as the engine's picture does), so each iteration also reads
// and writes the picture once, as the peers do.  Argument 0: threads, 1 or 0
// (the default: the cores for ours, the libraries' own default for the
// peers).  Times are wall-clock; "MPix/s" counts picture pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <random>
#include <string>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/tone/HsbFilter.h"
#include "VeviVevade/color/tone/SepiaFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

// Colour ramps with noise, so that every hue range and saturation occurs.
void ColourRamps(unsigned char* p, int x, int y, int width, int height, std::mt19937& random) {
    const int noise = static_cast<int>(random() % 24);
    p[0] = static_cast<unsigned char>((x * 255 / width + noise) & 255);
    p[1] = static_cast<unsigned char>((y * 255 / height + noise) & 255);
    p[2] = static_cast<unsigned char>((255 - (x + y) * 255 / (width + height) + noise) & 255);
}

const filterbench::BenchPicture& Picture() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 11, ColourRamps, false);
    return picture;
}

enum class Operation { kHsb, kSepia };

void SetRate(benchmark::State& state) { filterbench::SetRate(state, kWidth, kHeight); }

CVeviVevade* MakeOurs(Operation operation, filterbench::SourcePicture& source) {
    CVeviVevade* filter = nullptr;
    if (operation == Operation::kHsb) {
        filter = new CHSBFilter;
        static_cast<IAnimFilter*>(filter)->AddRef();
        filter->SetParameters("Hue=030, Sat=020, Bright=000", 1);
    } else {
        filter = new CSepiaFilter;
        static_cast<IAnimFilter*>(filter)->AddRef();
        filter->SetParameters("Sepia=100", 1);
    }
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    return filter;
}

filterbench::PackedPicture OursOnce(Operation operation) {
    filter_testing::SetRowBandThreads(0);
    filterbench::SourcePicture source(kWidth, kHeight, Picture().rows);
    return filterbench::PullOnce(MakeOurs(operation, source));
}

bool SameWork(benchmark::State& state, Operation operation, bool magick);

void OursRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Picture().rows);
    filterbench::TimeWholePulls(state, MakeOurs(operation, source), kWidth, kHeight);
}

bool VipsOperation(Operation operation, VipsImage* in, VipsImage** out) {
    if (operation == Operation::kSepia) {
        // The sepia matrix in the picture's band order (blue, green, red).
        VipsImage* matrix = vips_image_new_matrixv(3, 3, 0.131, 0.534, 0.272, 0.168, 0.686, 0.349, 0.189, 0.769, 0.393);
        VipsImage* mixed = nullptr;
        bool done = vips_recomb(in, &mixed, matrix, nullptr) == 0 && vips_cast_uchar(mixed, out, nullptr) == 0;
        if (mixed) g_object_unref(mixed);
        g_object_unref(matrix);
        return done;
    }
    // libvips reads the bands as red, green, blue: on blue, green, red the
    // hue circle runs the other way, so the hue turns by -30 degrees there.
    // The hue wraps round (modulo 256); saturation and value are clamped.
    VipsImage* hsv = nullptr;
    VipsImage* linear = nullptr;
    VipsImage* turned = nullptr;
    const double a[] = {1, 101.0 / 81, 1}, b[] = {256 - 30 * 256 / 360.0, 0, 0};
    const double modulus[] = {256, 1e9, 1e9};
    bool done = vips_colourspace(in, &hsv, VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
                vips_linear(hsv, &linear, a, b, 3, nullptr) == 0 &&
                vips_remainder_const(linear, &turned, modulus, 3, nullptr) == 0;
    if (done) {
        VipsImage* bytes = nullptr;
        done = vips_cast_uchar(turned, &bytes, nullptr) == 0;
        g_object_unref(turned);
        turned = bytes;
    }
    if (done) {
        VipsImage* copy = nullptr;
        done = vips_copy(turned, &copy, "interpretation", VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
               vips_colourspace(copy, out, VIPS_INTERPRETATION_sRGB, nullptr) == 0;
        if (copy) g_object_unref(copy);
    }
    if (hsv) g_object_unref(hsv);
    if (linear) g_object_unref(linear);
    if (turned) g_object_unref(turned);
    return done;
}

MagickBooleanType MagickOperation(Operation operation, MagickWand* wand) {
    if (operation == Operation::kSepia) return MagickSepiaToneImage(wand, 0.8 * QuantumRange);
    return MagickModulateImage(wand, 100, 100.0 * 101 / 81, 100 + 30 / 1.8);
}

// The hue turn and saturation scaling: ours in HSB, libvips in its HSV,
// ImageMagick in HSL; sepia: ours tones toward a brown grey, libvips mixes
// with the usual sepia matrix, ImageMagick tones by its threshold.  The
// checks prove the same picture, hue and orientation, not the same
// arithmetic.
filterbench::Tolerance ColourTolerance(Operation operation, bool magick) {
    if (operation == Operation::kHsb) return {255, magick ? 15.0 : 15.0, 0, 0};
    return {255, magick ? 10.0 : 15.0, 0, 0};
}

bool SameWork(benchmark::State& state, Operation operation, bool magick) {
    const std::string pair = std::string(operation == Operation::kHsb ? "Hsb" : "Sepia") + " against " +
                             (magick ? "ImageMagick" : "libvips");
    return filterbench::SameWork(state, pair, ColourTolerance(operation, magick),
                                 [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
                                     ours = OursOnce(operation);
                                     peers::UseThreads(0);
                                     if (magick)
                                         peer = filterbench::MagickOnPictureOnce(Picture(), false, [&](MagickWand* w) {
                                             return MagickOperation(operation, w);
                                         });
                                     else
                                         peer = filterbench::VipsOnPictureOnce(
                                             Picture(), false, [&](VipsImage* image, VipsImage** out) {
                                                 return VipsOperation(operation, image, out);
                                             });
                                 });
}

void VipsRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeVipsOnPixels(state, Picture().pixels, kWidth, kHeight, [operation](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, out);
    });
    SetRate(state);
}

void MagickRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, true)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeMagickOnPicture(state, Picture(), false,
                                     [operation](MagickWand* wand) { return MagickOperation(operation, wand); });
    SetRate(state);
}

#define COLOUR_PEERS_AS(name, argument, vips, magick)                                     \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, argument); }                 \
    void BM_##name##_##vips(benchmark::State& s) { VipsRun(s, argument); }               \
    void BM_##name##_##magick(benchmark::State& s) { MagickRun(s, argument); }           \
    FILTERBENCH_REGISTER(BM_##name##_Ours);                                              \
    FILTERBENCH_REGISTER(BM_##name##_##vips);                                            \
    FILTERBENCH_REGISTER(BM_##name##_##magick);

COLOUR_PEERS_AS(Hsb, Operation::kHsb, VipsHsvNotHsb, MagickHslNotHsb)
COLOUR_PEERS_AS(Sepia, Operation::kSepia, VipsMatrixNotOurTone, MagickSepiaToneNotOurTone)

}  // namespace
