// Reducing true-colour pictures to 8 bits: the optimised palette with error
// diffusion (SteinbergDither mode 3, 236 colours) against libimagequant
// (236 colours, dithering 1.0) and ImageMagick (236 colours in the
// pictures' RGB space, dithered along a Riemersma curve as it does unless
// told otherwise, and with Floyd-Steinberg diffusion, the engine's kind),
// and the standard palette (mode 1) against ImageMagick remapping to the
// same palette.  Three 1920 x 1080 pictures are made here: gradients with
// noise, shapes and text, a procedural texture.
//
// Each benchmark times one picture; beside the time it reports the result's
// quality against the source as counters: PSNR over the RGB samples (dB) and
// the mean SSIM of the luma (11 x 11 Gaussian window, sigma 1.5).
//
// Before timing, each benchmark makes its own result and the other side's
// once and compares them: the peers reduce with palettes and diffusion of
// their own, so the two results differ pixel by pixel by the dithering's
// noise; they count as the same work when their means over 4 x 4 blocks lie
// within the pair's stated tolerance (see Tolerance).  The engine's
// benchmarks compare with the closest peer: ImageMagick's Floyd-Steinberg
// quantisation for the optimised palette, ImageMagick's remapping for the
// standard palette.
//
// libimagequant and ImageMagick run their loops through OpenMP; run with
// OMP_NUM_THREADS=1 to compare one thread with one thread (the engine's
// dithering runs on the caller's thread).  ImageMagick runs under the
// harness's policy (bench/filters/magick/policy.xml).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <libimagequant.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Sources/Dib.h"
#include "VodororDLL/compiler/SteinbergDither.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColours = 236;

using Rgb = std::vector<std::uint8_t>;  // top-down rows of packed R, G, B
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

const bool kPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// ---- The pictures ----------------------------------------------------------------------

// Horizontal, vertical and radial gradients with Gaussian noise (sigma 6).
Rgb Gradients() {
    Rgb rgb(3 * kWidth * kHeight);
    std::mt19937 random(29);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - kWidth * 0.6;
            const double dy = y - kHeight * 0.4;
            const double radial = std::sqrt(dx * dx + dy * dy) / 1100.0;
            std::uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
            p[0] = Clamp(255.0 * x / (kWidth - 1) + noise(random));
            p[1] = Clamp(40 + 180.0 * y / (kHeight - 1) + noise(random));
            p[2] = Clamp(255.0 * (1.0 - radial) + noise(random));
        }
    }
    return rgb;
}

// Antialiased shapes in many colours over a soft background, and text in
// several sizes, drawn with cairo.
Rgb ShapesAndText() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* background = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
    cairo_pattern_add_color_stop_rgb(background, 0, 0.95, 0.93, 0.85);
    cairo_pattern_add_color_stop_rgb(background, 1, 0.70, 0.80, 0.90);
    cairo_set_source(cr, background);
    cairo_paint(cr);
    cairo_pattern_destroy(background);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 90; ++i) {
        cairo_set_source_rgba(cr, unit(random), unit(random), unit(random), 0.55 + 0.45 * unit(random));
        const double x = unit(random) * kWidth;
        const double y = unit(random) * kHeight;
        const double size = 30 + 170 * unit(random);
        switch (i % 3) {
            case 0: cairo_arc(cr, x, y, size / 2, 0, 2 * M_PI); break;
            case 1: cairo_rectangle(cr, x, y, size, size * 0.6); break;
            default:
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + size, y + size * 0.3);
                cairo_line_to(cr, x + size * 0.2, y + size);
                cairo_close_path(cr);
        }
        if (i % 5 == 0) {
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    const char* lines[] = {"The quick brown fox jumps over the lazy dog 0123456789",
                           "Sphinx of black quartz, judge my vow!", "Pack my box with five dozen liquor jugs."};
    double y = 60;
    for (int i = 0; i < 16; ++i) {
        const double size = 12 + 4 * (i % 8);
        cairo_set_font_size(cr, size);
        cairo_set_source_rgb(cr, (i % 3) * 0.4, (i % 4) * 0.25, 0.1 * (i % 7));
        cairo_move_to(cr, 20 + 40 * (i % 5), y);
        cairo_show_text(cr, lines[i % 3]);
        y += size * 1.6 + 8;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    Rgb rgb(3 * kWidth * kHeight);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y2 = 0; y2 < kHeight; ++y2) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(stride) * y2);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgb[3 * (static_cast<size_t>(y2) * kWidth + x)];
            p[0] = static_cast<std::uint8_t>(row[x] >> 16);
            p[1] = static_cast<std::uint8_t>(row[x] >> 8);
            p[2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return rgb;
}

// Fractal value noise through a marble-like colour ramp.
Rgb Texture() {
    std::array<double, 256 * 256> lattice{};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double& v : lattice) v = unit(random);
    const auto valueNoise = [&](double x, double y) {
        const int xi = static_cast<int>(std::floor(x));
        const int yi = static_cast<int>(std::floor(y));
        const double fx = x - xi;
        const double fy = y - yi;
        const double sx = fx * fx * (3 - 2 * fx);
        const double sy = fy * fy * (3 - 2 * fy);
        const auto at = [&](int i, int j) { return lattice[static_cast<size_t>((j & 255) * 256 + (i & 255))]; };
        const double top = at(xi, yi) + sx * (at(xi + 1, yi) - at(xi, yi));
        const double bottom = at(xi, yi + 1) + sx * (at(xi + 1, yi + 1) - at(xi, yi + 1));
        return top + sy * (bottom - top);
    };
    Rgb rgb(3 * kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double sum = 0;
            double amplitude = 0.5;
            double frequency = 1.0 / 96;
            for (int octave = 0; octave < 5; ++octave) {
                sum += amplitude * valueNoise(x * frequency, y * frequency);
                amplitude *= 0.5;
                frequency *= 2;
            }
            const double t = 0.5 + 0.5 * std::sin(x / 70.0 + y / 140.0 + 9.0 * sum);
            std::uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
            p[0] = Clamp(90 + 150 * t + 20 * sum);
            p[1] = Clamp(60 + 120 * t * t + 40 * sum);
            p[2] = Clamp(40 + 90 * std::sqrt(t) + 60 * (1 - sum));
        }
    }
    return rgb;
}

// ---- Quality -----------------------------------------------------------------------

double Psnr(const Rgb& a, const Rgb& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Mean SSIM of the luma (BT.601 weights) over every full 11 x 11 window,
// weighted by a Gaussian of sigma 1.5; K1 0.01, K2 0.03, L 255.
double LumaSsim(const Rgb& a, const Rgb& b) {
    constexpr int kRadius = 5;
    std::array<double, 2 * kRadius + 1> kernel{};
    double total = 0;
    for (int i = -kRadius; i <= kRadius; ++i) total += kernel[i + kRadius] = std::exp(-i * i / (2 * 1.5 * 1.5));
    for (double& k : kernel) k /= total;

    const size_t n = static_cast<size_t>(kWidth) * kHeight;
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = 0.299 * a[3 * i] + 0.587 * a[3 * i + 1] + 0.114 * a[3 * i + 2];
        y[i] = 0.299 * b[3 * i] + 0.587 * b[3 * i + 1] + 0.114 * b[3 * i + 2];
    }
    // The five local moments, filtered across the rows, then down the columns.
    const int outW = kWidth - 2 * kRadius;
    const int outH = kHeight - 2 * kRadius;
    std::array<std::vector<double>, 5> across;
    for (auto& plane : across) plane.assign(static_cast<size_t>(outW) * kHeight, 0.0);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < outW; ++col) {
            std::array<double, 5> s{};
            for (int k = 0; k <= 2 * kRadius; ++k) {
                const size_t i = static_cast<size_t>(row) * kWidth + col + k;
                const double w = kernel[k];
                s[0] += w * x[i];
                s[1] += w * y[i];
                s[2] += w * x[i] * x[i];
                s[3] += w * y[i] * y[i];
                s[4] += w * x[i] * y[i];
            }
            for (int p = 0; p < 5; ++p) across[p][static_cast<size_t>(row) * outW + col] = s[p];
        }
    }
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    for (int row = 0; row < outH; ++row) {
        for (int col = 0; col < outW; ++col) {
            std::array<double, 5> s{};
            for (int k = 0; k <= 2 * kRadius; ++k) {
                const size_t i = static_cast<size_t>(row + k) * outW + col;
                for (int p = 0; p < 5; ++p) s[p] += kernel[k] * across[p][i];
            }
            const double vx = s[2] - s[0] * s[0];
            const double vy = s[3] - s[1] * s[1];
            const double cov = s[4] - s[0] * s[1];
            sum += ((2 * s[0] * s[1] + c1) * (2 * cov + c2)) /
                   ((s[0] * s[0] + s[1] * s[1] + c1) * (vx + vy + c2));
        }
    }
    return sum / (static_cast<double>(outW) * outH);
}

// The picture's mean colours over blocks of kBlock x kBlock pixels (the
// last ones as far as the picture reaches), as top-down RGB: what remains
// of a reduced picture when its dithering's noise is averaged out.
constexpr int kBlock = 4;
Rgb BlockMeans(const Rgb& rgb) {
    const int columns = (kWidth + kBlock - 1) / kBlock, rows = (kHeight + kBlock - 1) / kBlock;
    std::vector<double> sums(3 * static_cast<size_t>(columns) * rows, 0.0);
    std::vector<int> counts(static_cast<size_t>(columns) * rows, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t block = static_cast<size_t>(y / kBlock) * columns + x / kBlock;
            ++counts[block];
            for (int c = 0; c < 3; ++c) sums[3 * block + c] += rgb[3 * (static_cast<size_t>(y) * kWidth + x) + c];
        }
    }
    Rgb means(sums.size());
    for (size_t i = 0; i < means.size(); ++i) means[i] = Clamp(sums[i] / counts[i / 3]);
    return means;
}

int MaxDifference(const Rgb& a, const Rgb& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

void ReportQuality(benchmark::State& state, const Rgb& source, const Rgb& result) {
    state.counters["psnr_dB"] = Psnr(source, result);
    state.counters["ssim"] = LumaSsim(source, result);
}

// ---- The pictures in each library's form ---------------------------------------------

struct Picture {
    Rgb rgb;
    DibPtr dib;  // bottom-up 24-bit
    std::vector<std::uint8_t> rgba;
    MagickWand* wand = nullptr;
};

DibPtr ToDib(const Rgb& rgb) {
    DibPtr dib(DibCreate(24, kWidth, kHeight));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = dib::Pixels(dib.get()) + stride * (kHeight - 1 - y);
        const std::uint8_t* in = &rgb[3 * static_cast<size_t>(y) * kWidth];
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

// An 8-bit DIB's pixels through its colour table, as top-down RGB.
Rgb FromIndexed(const BITMAPINFOHEADER* dib) {
    Rgb rgb(3 * kWidth * kHeight);
    const RGBQUAD* colours = dib::Colors(dib);
    const auto stride = dib::RowSize(dib);
    for (int y = 0; y < kHeight; ++y) {
        const BYTE* row = dib::Pixels(dib) + stride * (kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x) {
            const RGBQUAD& c = colours[row[x]];
            std::uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
            p[0] = c.rgbRed;
            p[1] = c.rgbGreen;
            p[2] = c.rgbBlue;
        }
    }
    return rgb;
}

void StartMagick() {
    static const bool started = [] {
        (void)kPolicySet;
        MagickWandGenesis();
        return true;
    }();
    (void)started;
}

Rgb MagickPixels(MagickWand* wand) {
    Rgb rgb(3 * kWidth * kHeight);
    MagickExportImagePixels(wand, 0, 0, kWidth, kHeight, "RGB", CharPixel, rgb.data());
    return rgb;
}

const Picture& ThePicture(int index) {
    static const std::array<Picture, 3> pictures = [] {
        StartMagick();
        std::array<Picture, 3> made;
        made[0].rgb = Gradients();
        made[1].rgb = ShapesAndText();
        made[2].rgb = Texture();
        for (Picture& picture : made) {
            picture.dib = ToDib(picture.rgb);
            picture.rgba.resize(4 * static_cast<size_t>(kWidth) * kHeight);
            for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
                std::memcpy(&picture.rgba[4 * i], &picture.rgb[3 * i], 3);
                picture.rgba[4 * i + 3] = 255;
            }
            picture.wand = NewMagickWand();
            MagickConstituteImage(picture.wand, kWidth, kHeight, "RGB", CharPixel, picture.rgb.data());
        }
        return made;
    }();
    return pictures[static_cast<size_t>(index)];
}

// The standard palette as a 256 x 1 image for ImageMagick's remapping.
MagickWand* StandardPaletteWand() {
    static MagickWand* const wand = [] {
        StartMagick();
        const RGBQUAD* palette = CreateStandardPalette();
        std::vector<std::uint8_t> rgb(3 * 256);
        for (int i = 0; i < 256; ++i) {
            rgb[3 * i] = palette[i].rgbRed;
            rgb[3 * i + 1] = palette[i].rgbGreen;
            rgb[3 * i + 2] = palette[i].rgbBlue;
        }
        MagickWand* made = NewMagickWand();
        MagickConstituteImage(made, 256, 1, "RGB", CharPixel, rgb.data());
        return made;
    }();
    return wand;
}

// ---- Each side's result, made once before timing -----------------------------------------

// The engine's reduction in `mode`, as top-down RGB; empty when it failed.
Rgb EngineResult(const Picture& picture, unsigned mode) {
    DibPtr result(SteinbergDither(picture.dib.get(), mode, nullptr, nullptr, nullptr));
    return result ? FromIndexed(result.get()) : Rgb{};
}

// Quantises and remaps with dithering 1.0; the palette and the indices into
// `indices`; false when a step fails.
bool Imagequant(const Picture& picture, std::vector<std::uint8_t>& indices, liq_palette& palette) {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, kColours);
    liq_image* image = liq_image_create_rgba(attr, picture.rgba.data(), kWidth, kHeight, 0);
    liq_result* result = nullptr;
    bool done = image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (done) {
        liq_set_dithering_level(result, 1.0f);
        done = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
        if (done) palette = *liq_get_palette(result);
        liq_result_destroy(result);
    }
    if (image != nullptr) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return done;
}

Rgb ImagequantResult(const Picture& picture) {
    std::vector<std::uint8_t> indices(static_cast<size_t>(kWidth) * kHeight);
    liq_palette palette{};
    if (!Imagequant(picture, indices, palette)) return {};
    Rgb rgb(3 * indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const liq_color& c = palette.entries[indices[i]];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    return rgb;
}

using MagickOperation = MagickBooleanType (*)(MagickWand*);

// `operation` on a copy of the picture's wand; empty when it failed.
Rgb MagickResult(const Picture& picture, MagickOperation operation) {
    MagickWand* wand = CloneMagickWand(picture.wand);
    const Rgb rgb = operation(wand) == MagickTrue ? MagickPixels(wand) : Rgb{};
    DestroyMagickWand(wand);
    return rgb;
}

// ImageMagick 6 quantises in the pictures' own RGB space under the name
// sRGBColorspace; its RGBColorspace is linear light, and the result stays in
// linear values (about 12 dB against the source).
//
// The wand's quantisation with dithering on: ImageMagick 6 diffuses the
// error along a Riemersma curve there, another algorithm than the engine's.
MagickBooleanType MagickRiemersma(MagickWand* wand) {
    return MagickQuantizeImage(wand, kColours, sRGBColorspace, 0, MagickTrue, MagickFalse);
}

// The same quantisation with Floyd-Steinberg diffusion, the engine's kind.
MagickBooleanType MagickFloydSteinberg(MagickWand* wand) {
    QuantizeInfo info;
    GetQuantizeInfo(&info);
    info.number_colors = kColours;
    info.colorspace = sRGBColorspace;
    info.dither = MagickTrue;
    info.dither_method = FloydSteinbergDitherMethod;
    return QuantizeImage(&info, GetImageFromMagickWand(wand));
}

// Remapping to the standard palette with Floyd-Steinberg diffusion.
MagickBooleanType MagickRemapStandard(MagickWand* wand) {
    return MagickRemapImage(wand, StandardPaletteWand(), FloydSteinbergDitherMethod);
}

// ---- The same work ------------------------------------------------------------------

const char* const kPictureNames[] = {"gradients", "shapes_text", "texture"};

// How close the engine's result and a peer's must lie.  Each side diffuses
// its error its own way (and with an optimised palette, over a palette of
// its own), so single pixels differ by the dithering's noise: up to 133 and
// 18 to 38 dB PSNR on these pictures.  What must agree is the picture under
// the noise: the means over 4 x 4 blocks.  There the pairs measure a largest
// difference of 8 to 18 and a PSNR of 38 to 50 dB; a picture shifted, turned,
// with channels swapped or a patch lost falls far outside.
struct Tolerance {
    int mostMeanDifference;  // largest difference of a block mean's channel
    double leastMeanPsnr;    // PSNR of the block means, in dB
};
// Two optimised palettes (measured 44 to 50 dB).
constexpr Tolerance kOptimised{24, 40.0};
// The same standard palette, whose colours lie 51 apart per channel: the
// noise is coarser (measured 38 to 39 dB).
constexpr Tolerance kStandard{24, 35.0};

// True when the engine's result and the peer's lie within the tolerance;
// the block means' and the pixels' PSNR and largest difference become
// counters.  Otherwise (or when a side made no result) the benchmark stops
// with them.
bool SameWork(benchmark::State& state, const Rgb& engine, const Rgb& peer, const char* peerName,
              const Tolerance& tolerance) {
    const char* pictureName = kPictureNames[state.range(0)];
    if (engine.empty() || peer.empty()) {
        benchsupport::StopOnMismatch(
            state, std::string(pictureName) + ": " + (engine.empty() ? "the engine" : peerName) + " made no picture");
        return false;
    }
    const Rgb engineMeans = BlockMeans(engine), peerMeans = BlockMeans(peer);
    const double meanPsnr = Psnr(engineMeans, peerMeans);
    const int meanMost = MaxDifference(engineMeans, peerMeans);
    state.counters["pair_mean_psnr_dB"] = meanPsnr;
    state.counters["pair_mean_maxdiff"] = meanMost;
    state.counters["pair_psnr_dB"] = Psnr(engine, peer);
    state.counters["pair_maxdiff"] = MaxDifference(engine, peer);
    if (meanPsnr >= tolerance.leastMeanPsnr && meanMost <= tolerance.mostMeanDifference) return true;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s: the 4 x 4 block means of the engine's result and %s's lie %.2f dB apart with a largest "
                  "difference of %d (allowed: at least %.1f dB, at most %d)",
                  pictureName, peerName, meanPsnr, meanMost, tolerance.leastMeanPsnr, tolerance.mostMeanDifference);
    benchsupport::StopOnMismatch(state, text);
    return false;
}

// ---- The benchmarks --------------------------------------------------------------------

void LabelPicture(benchmark::State& state) { state.SetLabel(kPictureNames[state.range(0)]); }

const Picture& BenchPicture(benchmark::State& state) {
    LabelPicture(state);
    return ThePicture(static_cast<int>(state.range(0)));
}

// The engine's reduction in `mode`, checked against the closest peer's.
void Dither(benchmark::State& state, unsigned mode) {
    const Picture& picture = BenchPicture(state);
    const Rgb engine = EngineResult(picture, mode);
    const bool optimised = mode == 3;
    if (!SameWork(state, engine, MagickResult(picture, optimised ? MagickFloydSteinberg : MagickRemapStandard),
                  optimised ? "ImageMagick's Floyd-Steinberg" : "ImageMagick's remap",
                  optimised ? kOptimised : kStandard))
        return;
    ReportQuality(state, picture.rgb, engine);
    for (auto _ : state) {
        BITMAPINFOHEADER* result = SteinbergDither(picture.dib.get(), mode, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(result);
        DibFree(result);
    }
}

void BM_OptimiseDither_Engine(benchmark::State& state) { Dither(state, 3); }
BENCHMARK(BM_OptimiseDither_Engine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_OptimiseDither_Imagequant(benchmark::State& state) {
    const Picture& picture = BenchPicture(state);
    const Rgb peer = ImagequantResult(picture);
    if (!SameWork(state, EngineResult(picture, 3), peer, "libimagequant", kOptimised)) return;
    ReportQuality(state, picture.rgb, peer);
    std::vector<std::uint8_t> indices(static_cast<size_t>(kWidth) * kHeight);
    liq_palette palette{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Imagequant(picture, indices, palette));
    }
}
BENCHMARK(BM_OptimiseDither_Imagequant)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Times `operation` on a fresh copy of the picture's wand per iteration
// (copying and freeing not timed), after checking its result against the
// engine's in `mode` and measuring its quality.
void TimeMagick(benchmark::State& state, MagickOperation operation, const char* name, unsigned mode,
                const Tolerance& tolerance) {
    const Picture& picture = BenchPicture(state);
    const Rgb peer = MagickResult(picture, operation);
    if (!SameWork(state, EngineResult(picture, mode), peer, name, tolerance)) return;
    ReportQuality(state, picture.rgb, peer);
    for (auto _ : state) {
        state.PauseTiming();
        MagickWand* wand = CloneMagickWand(picture.wand);
        state.ResumeTiming();
        benchmark::DoNotOptimize(operation(wand));
        state.PauseTiming();
        DestroyMagickWand(wand);
        state.ResumeTiming();
    }
}

void BM_OptimiseDither_MagickRiemersma(benchmark::State& state) {
    TimeMagick(state, MagickRiemersma, "ImageMagick's Riemersma", 3, kOptimised);
}
BENCHMARK(BM_OptimiseDither_MagickRiemersma)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_OptimiseDither_MagickFloydSteinberg(benchmark::State& state) {
    TimeMagick(state, MagickFloydSteinberg, "ImageMagick's Floyd-Steinberg", 3, kOptimised);
}
BENCHMARK(BM_OptimiseDither_MagickFloydSteinberg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_StandardPalette_Engine(benchmark::State& state) { Dither(state, 1); }
BENCHMARK(BM_StandardPalette_Engine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_StandardPalette_MagickRemap(benchmark::State& state) {
    TimeMagick(state, MagickRemapStandard, "ImageMagick's remap", 1, kStandard);
}
BENCHMARK(BM_StandardPalette_MagickRemap)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
