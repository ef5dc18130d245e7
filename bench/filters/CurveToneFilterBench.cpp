// The curve and level tone filters on a 6000 x 4000 24-bit picture against
// their peers:
// - gradation in component mode (a smooth master curve and three colour
//   curves) against vips_maplut with the composed three-band table and
//   MagickClutImage with the same table as a colour lookup picture; the
//   peers compute their curves themselves (PeerSpline) at every call, as
//   ours does at every pull;
// - gradation in YIQ mode against libvips vips_recomb to YIQ, vips_maplut on
//   the luminance (its curve from PeerSpline) and vips_recomb back;
// - automatic tonal levels (black and white point per channel and midtone
//   from the histograms, recomputed every time as after a change) against
//   MagickAutoLevelImage and vips_hist_find with a stretch table through
//   vips_maplut;
// - the RGB mixer (a 3 x 3 matrix) against vips_recomb and
//   MagickColorMatrixImage.
// Ours pulls the whole picture through the filter from a source that copies
// its rows in, as the engine's picture does.  Argument 0: threads, 1 or 0
// (the default: the cores for ours, the libraries' own default for the
// peers).  Times are wall-clock; "MPix/s" counts picture pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "VeviVevade/color/tone/GradationFilter.h"
#include "VeviVevade/color/tone/LevelsFilter.h"
#include "VeviVevade/color/tone/RgbMixerFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;

// Smooth ramps with noise, kept off the darkest and brightest values.
void ToneRamps(unsigned char* p, int x, int y, int width, int height, std::mt19937& random) {
    const int noise = static_cast<int>(random() % 32);
    p[0] = static_cast<unsigned char>(40 + (x * 160 / width + noise) % 170);
    p[1] = static_cast<unsigned char>(20 + (y * 180 / height + noise) % 190);
    p[2] = static_cast<unsigned char>(((x + y) * 127 / width + noise) & 255);
}

const filterbench::BenchPicture& Source() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 7, ToneRamps, false);
    return picture;
}

// The levels filter with every pull refreshing its statistics, as the first
// pull after a change does.
class FreshLevels final : public CTonwertFilter {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        SetOutputChanged();
        return CTonwertFilter::Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
};

enum class Operation { kGradation, kGradationYiq, kAutoLevels, kMixer };

// The curves' nodes (x, y): master a smooth S-curve; red, green, blue
// gentle casts.
constexpr int kMasterNodes[5][2] = {{0, 0}, {64, 50}, {128, 135}, {192, 210}, {255, 255}};
constexpr int kColourNodes[3][3][2] = {
    {{0, 10}, {128, 140}, {255, 255}}, {{0, 0}, {128, 120}, {255, 245}}, {{10, 0}, {128, 128}, {245, 255}}};

// The nodes as our filter's parameter text, smooth curves.
std::string GradationText(bool yiq) {
    std::string text = "nL=05, nR=03, nG=03, nB=03, ";
    char item[32];
    const char letters[] = "LRGB";
    for (int axis = 0; axis < 2; ++axis)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 12; ++i) {
                int v = 255;
                if (c == 0 && i < 5) v = kMasterNodes[i][axis];
                if (c > 0 && i < 3) v = kColourNodes[c - 1][i][axis];
                std::snprintf(item, sizeof item, "%c%c%d=%.3d, ", axis == 0 ? 'x' : 'y', letters[c], i + 1, v);
                text += item;
            }
    return text + (yiq ? "Linear=0, YIQOn=1, FilterOn=1" : "Linear=0, YIQOn=0, FilterOn=1");
}

constexpr const char* kLevelsText =
    "AutoContrast=1, AutoContrastRGB=1, AutoTone=1, Hi=000, Med=000, Lo=000, Addhi=000, Addmed=000, Addlo=000";
// Rows R, G, B of the mixer in percent.
constexpr int kMix[3][3] = {{120, -10, -10}, {-15, 130, -15}, {-5, -5, 110}};
constexpr const char* kMixerText =
    "BOnK=0, BOnR=1, BOnG=1, BOnB=1, BBypass=0,BRgb0=0, BRgb1=0, BRgb2=0, BRgb3=0,BCon0=0, BCon1=0, BCon2=0, "
    "BCon3=0,kR=000, kG=000, kB=000, kC=000,rR=120, rG=-10, rB=-10, rC=000,gR=-15, gG=130, gB=-15, gC=000,bR=-05, "
    "bG=-05, bB=110, bC=000";

void SetRate(benchmark::State& state) { filterbench::SetRate(state, kWidth, kHeight); }

CVeviVevade* MakeOurs(Operation operation) {
    switch (operation) {
        case Operation::kGradation:
        case Operation::kGradationYiq: return new CGradCurvesFilter;
        case Operation::kAutoLevels: return new FreshLevels;
        case Operation::kMixer: return new CRgbMixerFilter;
    }
    return nullptr;
}

std::string TextOf(Operation operation) {
    switch (operation) {
        case Operation::kGradation: return GradationText(false);
        case Operation::kGradationYiq: return GradationText(true);
        case Operation::kAutoLevels: return kLevelsText;
        case Operation::kMixer: return kMixerText;
    }
    return "";
}

CVeviVevade* MakeOurs(Operation operation, filterbench::SourcePicture& source) {
    CVeviVevade* filter = MakeOurs(operation);
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetParameters(TextOf(operation).c_str(), 1);
    return filter;
}

filterbench::PackedPicture OursOnce(Operation operation) {
    filter_testing::SetRowBandThreads(0);
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows);
    return filterbench::PullOnce(MakeOurs(operation, source));
}

bool SameWork(benchmark::State& state, Operation operation, bool magick);

void OursRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows);
    filterbench::TimeWholePulls(state, MakeOurs(operation, source), kWidth, kHeight);
}

// The peers' own curves: the natural cubic spline through `count` nodes
// (second derivative 0 at the ends), in the textbook form (the second
// derivatives by the tridiagonal sweep, then each level evaluated on its
// segment), rounded half up and limited to 0..255, flat before the first
// node and after the last.  Written here, not taken from our filter, so
// that every iteration of a peer computes its curves as ours does and a
// fault in our curves shows in the check.
void PeerSpline(const int (*nodes)[2], int count, unsigned char table[256]) {
    double x[12] = {}, y[12] = {}, second[12] = {}, u[12] = {};
    for (int i = 0; i < count; ++i) x[i] = nodes[i][0], y[i] = nodes[i][1];
    second[0] = u[0] = 0;
    for (int i = 1; i < count - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * second[i - 1] + 2;
        second[i] = (sig - 1) / p;
        const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6 * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    second[count - 1] = 0;
    for (int k = count - 2; k >= 0; --k) second[k] = second[k] * second[k + 1] + u[k];
    const auto limited = [](double v) { return static_cast<unsigned char>(std::clamp(std::trunc(v), 0.0, 255.0)); };
    int k = 1;
    for (int level = 0; level < 256; ++level) {
        if (level <= x[0]) {
            table[level] = limited(y[0]);
            continue;
        }
        if (level >= x[count - 1]) {
            table[level] = limited(y[count - 1]);
            continue;
        }
        while (x[k] < level) ++k;
        const double h = x[k] - x[k - 1], a = (x[k] - level) / h, b = (level - x[k - 1]) / h;
        const double v = a * y[k - 1] + b * y[k] + ((a * a * a - a) * second[k - 1] + (b * b * b - b) * second[k]) * h * h / 6;
        table[level] = limited(v + 0.5);
    }
}

// The peers' tables, computed anew at each call as ours are at each pull:
// the master curve, and each component's colour curve after it (in the
// picture's band order: blue, green, red).
struct GradationTables {
    unsigned char composed[3][256];
    unsigned char master[256];
};

GradationTables PeerTables() {
    GradationTables t;
    PeerSpline(kMasterNodes, 5, t.master);
    const int bandOfColour[3] = {2, 1, 0};  // red, green, blue
    for (int c = 0; c < 3; ++c) {
        unsigned char colour[256];
        PeerSpline(kColourNodes[c], 3, colour);
        for (int i = 0; i < 256; ++i) t.composed[bandOfColour[c]][i] = colour[t.master[i]];
    }
    return t;
}

VipsImage* VipsMatrix(const double (&values)[3][3]) {
    return vips_image_new_matrixv(3, 3, values[0][0], values[0][1], values[0][2], values[1][0], values[1][1],
                                  values[1][2], values[2][0], values[2][1], values[2][2]);
}

bool VipsOperation(Operation operation, VipsImage* in, VipsImage** out) {
    switch (operation) {
        case Operation::kGradation: {
            // The three-band table in the picture's band order (blue, green, red).
            const GradationTables tables = PeerTables();
            unsigned char lut[256 * 3];
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c) lut[3 * i + c] = tables.composed[c][i];
            VipsImage* table = vips_image_new_from_memory_copy(lut, sizeof lut, 256, 1, 3, VIPS_FORMAT_UCHAR);
            const bool done = vips_maplut(in, out, table, nullptr) == 0;
            g_object_unref(table);
            return done;
        }
        case Operation::kGradationYiq: {
            // BGR to YIQ, the master table on Y, back to BGR.
            const double toYiq[3][3] = {{0.114, 0.587, 0.299}, {-0.321, -0.275, 0.596}, {0.311, -0.523, 0.212}};
            const double toBgr[3][3] = {{1, -1.108177, 1.705065}, {1, -0.271582, -0.646874}, {1, 0.955688, 0.619858}};
            VipsImage* m1 = VipsMatrix(toYiq);
            VipsImage* m2 = VipsMatrix(toBgr);
            VipsImage *yiq = nullptr, *y = nullptr, *y8 = nullptr, *mapped = nullptr, *iq = nullptr, *joined = nullptr,
                      *bgr = nullptr;
            const GradationTables tables = PeerTables();
            VipsImage* lut = vips_image_new_from_memory_copy(tables.master, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
            bool done = vips_recomb(in, &yiq, m1, nullptr) == 0 && vips_extract_band(yiq, &y, 0, nullptr) == 0 &&
                        vips_cast_uchar(y, &y8, nullptr) == 0 && vips_maplut(y8, &mapped, lut, nullptr) == 0 &&
                        vips_extract_band(yiq, &iq, 1, "n", 2, nullptr) == 0 &&
                        vips_bandjoin2(mapped, iq, &joined, nullptr) == 0 &&
                        vips_recomb(joined, &bgr, m2, nullptr) == 0 && vips_cast_uchar(bgr, out, nullptr) == 0;
            for (VipsImage* image : {m1, m2, yiq, y, y8, mapped, iq, joined, bgr, lut})
                if (image) g_object_unref(image);
            return done;
        }
        case Operation::kAutoLevels: {
            // Per band: 0.5 % clipped at both ends, stretched linearly.
            VipsImage* hist = nullptr;
            if (vips_hist_find(in, &hist, nullptr) != 0) return false;
            std::size_t size = 0;
            auto* counts = static_cast<unsigned int*>(vips_image_write_to_memory(hist, &size));
            g_object_unref(hist);
            if (counts == nullptr) return false;
            const unsigned long long n = 1ull * kWidth * kHeight * 5 / 1000;
            unsigned char lut[256 * 3];
            for (int c = 0; c < 3; ++c) {
                unsigned long long sum = 0;
                int low = 0, high = 255;
                while (sum < n && low < 255) sum += counts[3 * low++ + c];
                sum = 0;
                while (sum < n && high > 0) sum += counts[3 * high-- + c];
                for (int i = 0; i < 256; ++i)
                    lut[3 * i + c] =
                        static_cast<unsigned char>(i <= low    ? 0
                                                   : i >= high ? 255
                                                               : (i - low) * 255 / std::max(1, high - low));
            }
            g_free(counts);
            VipsImage* table = vips_image_new_from_memory_copy(lut, sizeof lut, 256, 1, 3, VIPS_FORMAT_UCHAR);
            const bool done = vips_maplut(in, out, table, nullptr) == 0;
            g_object_unref(table);
            return done;
        }
        case Operation::kMixer: {
            // The matrix in the picture's band order (blue, green, red).
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[2 - r][2 - c] = kMix[r][c] / 100.0;
            VipsImage* matrix = VipsMatrix(m);
            VipsImage* mixed = nullptr;
            const bool done =
                vips_recomb(in, &mixed, matrix, nullptr) == 0 && vips_cast_uchar(mixed, out, nullptr) == 0;
            g_object_unref(matrix);
            if (mixed) g_object_unref(mixed);
            return done;
        }
    }
    return false;
}

// The colour lookup picture of ImageMagick: 256 x 1, pixel i the composed
// table's colour.
MagickWand* MagickTable() {
    const GradationTables tables = PeerTables();
    MagickWand* clut = NewMagickWand();
    unsigned char lut[256 * 3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) lut[3 * i + c] = tables.composed[c][i];
    MagickConstituteImage(clut, 256, 1, "BGR", CharPixel, lut);
    return clut;
}

// The mixer's matrix as ImageMagick's colour matrix kernel.
KernelInfo* MagickMixer() {
    char kernelText[200];
    std::snprintf(kernelText, sizeof kernelText, "3x3: %g,%g,%g %g,%g,%g %g,%g,%g", kMix[0][0] / 100.0,
                  kMix[0][1] / 100.0, kMix[0][2] / 100.0, kMix[1][0] / 100.0, kMix[1][1] / 100.0, kMix[1][2] / 100.0,
                  kMix[2][0] / 100.0, kMix[2][1] / 100.0, kMix[2][2] / 100.0);
    return AcquireKernelInfo(kernelText);
}

// The gradation's lookup picture is made anew at each call, its curves
// with it (as ours computes its curves at each pull).
MagickBooleanType MagickOperation(Operation operation, MagickWand* wand, KernelInfo* kernel) {
    switch (operation) {
        case Operation::kGradation: {
            MagickWand* clut = MagickTable();
            const MagickBooleanType done = MagickClutImage(wand, clut);
            DestroyMagickWand(clut);
            return done;
        }
        case Operation::kAutoLevels: return MagickAutoLevelImage(wand);
        case Operation::kMixer: return MagickColorMatrixImage(wand, kernel);
        case Operation::kGradationYiq: break;
    }
    return MagickFalse;
}

// The component gradation: the peers' own curves through the same nodes,
// composed into one table: bytes equal (a level where the two spline
// forms round apart would show here).
// The mixer is the same matrix, in floating point on the peers' side, with
// our truncation on ours: two levels apart.  The YIQ gradation: libvips
// maps its Y truncated to a byte and turns back in floating point, ours
// keeps the chroma through its own rounding: up to 16 levels apart on
// strong chroma.  Automatic levels: ours clips 0.5 % per channel and sets the
// midtone from the luminance, the peers stretch without (ImageMagick
// without clipping): the same picture, another curve.
filterbench::Tolerance CurveTolerance(Operation operation, bool magick) {
    switch (operation) {
        case Operation::kGradation: return magick ? filterbench::Tolerance{1, 50, 0, 0} : filterbench::kBytesEqual;
        case Operation::kGradationYiq: return {16, 28, 0, 0};
        case Operation::kAutoLevels: return {255, 15, 0, 0};
        case Operation::kMixer: return {2, 45, 0, 0};
    }
    return filterbench::kBytesEqual;
}

const char* kCurveNames[] = {"Gradation", "GradationYiq", "AutoLevels", "Mixer"};

bool SameWork(benchmark::State& state, Operation operation, bool magick) {
    const std::string pair =
        std::string(kCurveNames[static_cast<int>(operation)]) + " against " + (magick ? "ImageMagick" : "libvips");
    return filterbench::SameWork(
        state, pair, CurveTolerance(operation, magick),
        [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            ours = OursOnce(operation);
            peers::UseThreads(0);
            if (magick) {
                KernelInfo* kernel = MagickMixer();
                peer = filterbench::MagickOnce(Source().pixels, kWidth, kHeight, "BGR", [&](MagickWand* wand) {
                    return MagickOperation(operation, wand, kernel);
                });
                if (kernel) DestroyKernelInfo(kernel);
            } else {
                peer = filterbench::VipsOnce(Source().pixels, kWidth, kHeight, 3,
                                             [&](VipsImage* image, VipsImage** out) {
                                                 return VipsOperation(operation, image, out);
                                             });
            }
        });
}

void VipsRun(benchmark::State& state, Operation operation) {
    if (!SameWork(state, operation, false)) return;
    peers::UseThreads(state.range(0));
    filterbench::TimeVipsOnPixels(state, Source().pixels, kWidth, kHeight, [operation](VipsImage* image, VipsImage** out) {
        return VipsOperation(operation, image, out);
    });
    SetRate(state);
}

void MagickRun(benchmark::State& state, Operation operation) {
    if (!filterbench::MagickPolicyInEffect(state) || !SameWork(state, operation, true)) return;
    peers::UseThreads(state.range(0));
    KernelInfo* kernel = MagickMixer();
    filterbench::TimeMagickOnPixels(state, Source().pixels, kWidth, kHeight, "BGR", [&](MagickWand* wand) {
        return MagickOperation(operation, wand, kernel);
    });
    if (kernel) DestroyKernelInfo(kernel);
    SetRate(state);
}

#define CURVE_BENCH(name, operation)                                      \
    void BM_##name##_Ours(benchmark::State& s) { OursRun(s, operation); } \
    void BM_##name##_Vips(benchmark::State& s) { VipsRun(s, operation); } \
    FILTERBENCH_REGISTER(BM_##name##_Ours);                               \
    FILTERBENCH_REGISTER(BM_##name##_Vips);
#define MAGICK_BENCH(name, operation)                                         \
    void BM_##name##_Magick(benchmark::State& s) { MagickRun(s, operation); } \
    FILTERBENCH_REGISTER(BM_##name##_Magick);

CURVE_BENCH(Gradation, Operation::kGradation)
MAGICK_BENCH(Gradation, Operation::kGradation)
CURVE_BENCH(GradationYiq, Operation::kGradationYiq)
// The peers' automatic levels are other curves than ours (see CurveTolerance).
#define AUTOLEVELS_BENCH(operation)                                                                    \
    void BM_AutoLevels_Ours(benchmark::State& s) { OursRun(s, operation); }                           \
    void BM_AutoLevels_VipsStretchNoMidtone(benchmark::State& s) { VipsRun(s, operation); }           \
    void BM_AutoLevels_MagickAutoLevelNoClip(benchmark::State& s) { MagickRun(s, operation); }        \
    FILTERBENCH_REGISTER(BM_AutoLevels_Ours);                                                         \
    FILTERBENCH_REGISTER(BM_AutoLevels_VipsStretchNoMidtone);                                         \
    FILTERBENCH_REGISTER(BM_AutoLevels_MagickAutoLevelNoClip);
AUTOLEVELS_BENCH(Operation::kAutoLevels)
CURVE_BENCH(Mixer, Operation::kMixer)
MAGICK_BENCH(Mixer, Operation::kMixer)

}  // namespace
