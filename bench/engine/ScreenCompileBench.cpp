// Compiling the sample's 256-colour screen ("walk": the base objects
// "walker" and "scene") with the screen compiler, against ImageMagick
// reading the same pictures, reducing them together to one shared
// 236-colour map with dithering and writing each as an 8-bit PNG.
// ImageMagick 6 dithers along a Riemersma curve unless told otherwise, and
// the engine diffuses its error Floyd-Steinberg's way: the peer runs both,
// each named for its diffusion.
//
// Both sides are given the files the sample's compile gives the screen
// compiler: the walker's 35 PNGs (two steps in each of the 17 directions
// it draws, 0 to 8 and 24 to 31, and the shadow), then the scene's six
// pictures, each with weight 1.  The PNGs but the background name
// themselves as their mask, so both sides use their alpha; the background
// is opaque (ImageMagick drops its alpha too).  The button's mask file (0
// opaque, 255 transparent) becomes its alpha for ImageMagick.  Each
// iteration reads the files anew and writes into an emptied temporary
// folder; beside the time each benchmark reports the bytes it wrote
// ("bytes").
//
// Before timing, each benchmark compiles once on both sides and compares
// the reduced pictures: the engine's (its 8-bit pictures through their
// palette, where the mask is opaque) against ImageMagick's quantised
// images (where they are opaque), pixel by pixel over the pixels both keep
// opaque; the engine's benchmark compares with the Riemersma peer, whose
// result lies closer.  The two reduce to palettes and diffusions of their
// own, so the comparison allows the dithering's noise (see ToleranceFor).
//
// ImageMagick runs its loops through OpenMP; run with OMP_NUM_THREADS=1 to
// compare one thread with one thread.  It runs under the harness's policy
// (bench/filters/magick/policy.xml).
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/compiler/AlphaAnim.h"
#include "bench/support/WorkMismatch.h"

namespace {

namespace fs = std::filesystem;

const bool kPolicySet = setenv("MAGICK_CONFIGURE_PATH", OZMAR_MAGICK_POLICY_DIR, 1) == 0;

struct ScreenPicture {
    std::string file;
    std::string mask;  // empty: none; the file itself: its own alpha
};

// The screen's pictures in the order the compile queues them: the page's
// base objects in turn, each object's pictures as its definition lists them.
const std::vector<ScreenPicture>& ThePictures() {
    static const std::vector<ScreenPicture> pictures = [] {
        const std::string folder = std::string(OZMAR_SCREEN_BENCH_PICTURES) + "/";
        std::vector<ScreenPicture> list;
        // The 17 directions the sample draws, in the walker's order: 0 to 8,
        // then 24 to 31.
        for (int i = 0; i < 17; ++i) {
            const int direction = i <= 8 ? i : i + 15;
            for (const char step : {'a', 'b'}) {
                char name[32];
                std::snprintf(name, sizeof name, "walk-%02d-%c.png", direction, step);
                list.push_back({folder + name, folder + name});
            }
        }
        list.push_back({folder + "shadow.png", folder + "shadow.png"});
        list.push_back({folder + "background.png", {}});
        list.push_back({folder + "ball.png", folder + "ball.png"});
        list.push_back({folder + "button.bmp", folder + "button-mask.bmp"});
        for (const char* name : {"caret.png", "tip.png", "arrow.png"})
            list.push_back({folder + name, folder + name});
        return list;
    }();
    return pictures;
}

bool PicturesFound(benchmark::State& state) {
    for (const ScreenPicture& picture : ThePictures()) {
        if (!fs::exists(picture.file) || (!picture.mask.empty() && !fs::exists(picture.mask))) {
            state.SkipWithError(("missing sample picture " + picture.file).c_str());
            return false;
        }
    }
    return true;
}

// A fresh empty folder under the system's temporary folder, removed at the end.
class OutFolder {
public:
    explicit OutFolder(const char* name)
        : path_(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(std::random_device()()))) {
        Clear();
    }
    ~OutFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    OutFolder(const OutFolder&) = delete;
    OutFolder& operator=(const OutFolder&) = delete;

    void Clear() const {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    std::uintmax_t Bytes() const {
        std::uintmax_t total = 0;
        for (const auto& entry : fs::directory_iterator(path_)) {
            if (entry.is_regular_file()) total += entry.file_size();
        }
        return total;
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// ---- Ours: the screen compiler -------------------------------------------------------

// A picture reduced to 8 bits, as the check compares it: top-down rows of
// red, green, blue and alpha (255 opaque, anything else not compared).
struct Reduced {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The screen compiler, whose reduced pictures the check reads after the
// compile.
class ScreenCompiler : public AlphaAnim {
public:
    // Each queued picture's reduction at its full size: the visible box
    // through the reduced picture's palette, opaque where the mask is; all
    // else transparent.
    std::vector<Reduced> ReducedPictures() {
        std::vector<Reduced> pictures;
        for (BitmapObject* entry : m_Pictures) {
            Reduced& out = pictures.emplace_back();
            out.width = entry->GetUncroppedWidth();
            out.height = entry->GetUncroppedHeight();
            out.rgba.assign(4 * static_cast<size_t>(out.width) * out.height, 0);
            if (!entry->HasReducedPicture()) continue;
            RGBQUAD palette[256];
            entry->GetPalette(palette);
            entry->LockPic8();
            entry->LockMask();
            const PicturePreparation::PicInfo& box = entry->GetBox();
            for (int y = 0; y < box.height; ++y) {
                // Box rows count in the DIB's order, from the bottom.
                const int row = out.height - 1 - (box.top + y);
                for (int x = 0; x < box.width; ++x) {
                    const BYTE* index = entry->GetPic8XY(x, y);
                    const BYTE* mask = entry->HasMaskPath() ? entry->GetMaskXY(x, y) : nullptr;
                    const int column = box.left + x;
                    if (index == nullptr || row < 0 || row >= out.height || column < 0 || column >= out.width) continue;
                    std::uint8_t* p = &out.rgba[4 * (static_cast<size_t>(row) * out.width + column)];
                    p[0] = palette[*index].rgbRed;
                    p[1] = palette[*index].rgbGreen;
                    p[2] = palette[*index].rgbBlue;
                    p[3] = mask == nullptr || *mask == 0 ? 255 : 0;
                }
            }
            entry->UnlockMask();
            entry->UnlockPic8();
        }
        return pictures;
    }
};

// Queues the pictures and compiles the screen into `folder`/walk.WYA;
// false when the compile stops or writes nothing.  With `reduced`, the
// reduced pictures go there.
bool CompileScreen(const OutFolder& folder, std::vector<Reduced>* reduced = nullptr) {
    ScreenCompiler anim;
    for (const ScreenPicture& picture : ThePictures()) {
        anim.AddPicture(picture.file.c_str(), picture.mask.empty() ? nullptr : picture.mask.c_str(), 1);
    }
    try {
        const bool compiled = anim.CompressCompile((folder.Path() / "walk").c_str(), nullptr) != 0;
        if (compiled && reduced != nullptr) *reduced = anim.ReducedPictures();
        return compiled;
    } catch (const CException&) {
        return false;
    }
}

bool SameReduction(benchmark::State& state, DitherMethod dither);

void BM_ScreenCompile_AlphaAnim(benchmark::State& state) {
    if (!PicturesFound(state) || !SameReduction(state, RiemersmaDitherMethod)) return;
    const OutFolder folder("screen-compile-ours");
    if (!CompileScreen(folder) || !fs::exists(folder.Path() / "walk.WYA")) {
        state.SkipWithError("the screen compile failed");
        return;
    }
    state.counters["bytes"] = static_cast<double>(folder.Bytes());
    state.counters["pictures"] = static_cast<double>(ThePictures().size());
    for (auto _ : state) {
        state.PauseTiming();
        folder.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CompileScreen(folder));
    }
}
BENCHMARK(BM_ScreenCompile_AlphaAnim)->Unit(benchmark::kMillisecond);

// ---- Peer: ImageMagick with one shared map --------------------------------------------

void StartMagick() {
    static const bool started = [] {
        (void)kPolicySet;
        MagickWandGenesis();
        return true;
    }();
    (void)started;
}

// Reads the pictures into one sequence and quantises them together to 236
// colours, dithering with `dither`; null when a step fails.
MagickWand* MagickQuantised(DitherMethod dither) {
    StartMagick();
    MagickWand* wand = NewMagickWand();
    bool done = true;
    for (const ScreenPicture& picture : ThePictures()) {
        MagickWand* one = NewMagickWand();
        done = MagickReadImage(one, picture.file.c_str()) == MagickTrue;
        if (done && picture.mask.empty()) {
            MagickSetImageAlphaChannel(one, DeactivateAlphaChannel);
        } else if (done && picture.mask != picture.file) {
            MagickWand* mask = NewMagickWand();
            done = MagickReadImage(mask, picture.mask.c_str()) == MagickTrue &&
                   MagickNegateImage(mask, MagickFalse) == MagickTrue &&
                   MagickSetImageAlphaChannel(one, ActivateAlphaChannel) == MagickTrue &&
                   MagickCompositeImage(one, mask, CopyOpacityCompositeOp, 0, 0) == MagickTrue;
            DestroyMagickWand(mask);
        }
        if (done) {
            MagickSetLastIterator(wand);
            done = MagickAddImage(wand, one) == MagickTrue;
        }
        DestroyMagickWand(one);
        if (!done) break;
    }
    if (done && dither == RiemersmaDitherMethod) {
        // The wand's own quantisation, whose dithering is Riemersma's.
        done = MagickQuantizeImages(wand, 236, sRGBColorspace, 0, MagickTrue, MagickFalse) == MagickTrue;
    } else if (done) {
        QuantizeInfo info;
        GetQuantizeInfo(&info);
        info.number_colors = 236;
        info.colorspace = sRGBColorspace;
        info.dither = MagickTrue;
        info.dither_method = dither;
        MagickResetIterator(wand);
        done = QuantizeImages(&info, GetImageFromMagickWand(wand)) == MagickTrue;
    }
    if (done && MagickGetNumberImages(wand) == ThePictures().size()) return wand;
    DestroyMagickWand(wand);
    return nullptr;
}

// Reads, quantises and writes each picture as an 8-bit PNG into `folder`.
bool MagickSharedMap(const OutFolder& folder, DitherMethod dither) {
    MagickWand* wand = MagickQuantised(dither);
    if (wand == nullptr) return false;
    bool done = true;
    const size_t count = MagickGetNumberImages(wand);
    for (size_t i = 0; done && i < count; ++i) {
        MagickSetIteratorIndex(wand, static_cast<ssize_t>(i));
        const std::string name = "PNG8:" + (folder.Path() / ("picture-" + std::to_string(i) + ".png")).string();
        done = MagickWriteImage(wand, name.c_str()) == MagickTrue;
    }
    DestroyMagickWand(wand);
    return done;
}

// ImageMagick's quantised pictures, as the check compares them; empty when
// it failed.
std::vector<Reduced> MagickReduced(DitherMethod dither) {
    std::vector<Reduced> pictures;
    MagickWand* wand = MagickQuantised(dither);
    if (wand == nullptr) return pictures;
    for (size_t i = 0; i < MagickGetNumberImages(wand); ++i) {
        MagickSetIteratorIndex(wand, static_cast<ssize_t>(i));
        Reduced& out = pictures.emplace_back();
        out.width = static_cast<int>(MagickGetImageWidth(wand));
        out.height = static_cast<int>(MagickGetImageHeight(wand));
        out.rgba.resize(4 * static_cast<size_t>(out.width) * out.height);
        MagickExportImagePixels(wand, 0, 0, out.width, out.height, "RGBA", CharPixel, out.rgba.data());
    }
    DestroyMagickWand(wand);
    return pictures;
}

// ---- The same work ---------------------------------------------------------------------

// How far the engine's reduced pictures may lie from ImageMagick's.  Both
// diffuse their error over palettes of their own, so single pixels differ
// by the dithering's noise.  A picture misplaced, flipped or mapped through
// a wrong palette falls far outside (the pictures flipped upside down
// measure 19 dB, with 7.6 % of the pixels opaque on one side only).
struct Tolerance {
    double leastPsnr;        // over the colour bytes of the pixels both keep opaque, in dB
    int mostDifference;      // largest colour byte difference there
    double mostDisagreeing;  // share of the pixels opaque on one side only
};

Tolerance ToleranceFor(DitherMethod dither) {
    // Riemersma's: the pair measures 35 dB and a largest difference of 20,
    // and both keep exactly the same pixels opaque.
    if (dither == RiemersmaDitherMethod) return {30.0, 40, 0.001};
    // ImageMagick's Floyd-Steinberg quantises and diffuses alpha with the
    // colours: soft edges turn opaque, opaque pixels take colours of the
    // map's translucent entries (alpha 243 to 253), and error reaches the
    // opaque pixels from the edges.  The pair measures 31.8 dB, a largest
    // difference of 90 and 0.54 % of the pixels opaque on one side only.
    return {28.0, 128, 0.01};
}

// True when the engine's reduced pictures and ImageMagick's, each made by
// one compile, have the same sizes and lie within the tolerance (the PSNR,
// the largest difference and the share of pixels opaque on one side only
// become counters); otherwise the benchmark stops with the difference.
bool SameReduction(benchmark::State& state, DitherMethod dither) {
    std::vector<Reduced> engine;
    const OutFolder folder("screen-compile-check");
    const bool compiled = CompileScreen(folder, &engine);
    const std::vector<Reduced> magick = MagickReduced(dither);
    std::string difference;
    if (!compiled || magick.empty()) {
        difference = !compiled ? "the screen compile failed" : "ImageMagick failed";
    } else if (engine.size() != magick.size()) {
        difference = std::to_string(engine.size()) + " pictures reduced by the engine, " +
                     std::to_string(magick.size()) + " by ImageMagick";
    }
    double squares = 0;
    long long compared = 0, opaque = 0, disagreeing = 0;
    int most = 0;
    for (size_t i = 0; difference.empty() && i < engine.size(); ++i) {
        const Reduced& a = engine[i];
        const Reduced& b = magick[i];
        if (a.width != b.width || a.height != b.height) {
            difference = ThePictures()[i].file + ": " + std::to_string(a.width) + " x " + std::to_string(a.height) +
                         " in the engine, " + std::to_string(b.width) + " x " + std::to_string(b.height) +
                         " in ImageMagick";
            break;
        }
        for (size_t p = 0; p < a.rgba.size(); p += 4) {
            const bool aOpaque = a.rgba[p + 3] == 255, bOpaque = b.rgba[p + 3] == 255;
            opaque += aOpaque || bOpaque;
            disagreeing += aOpaque != bOpaque;
            if (!aOpaque || !bOpaque) continue;
            ++compared;
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(a.rgba[p + c] - b.rgba[p + c]);
                most = std::max(most, e);
                squares += static_cast<double>(e) * e;
            }
        }
    }
    const double psnr =
        squares > 0 ? 10 * std::log10(255.0 * 255.0 * 3 * static_cast<double>(compared) / squares) : 99.0;
    const double share = opaque > 0 ? static_cast<double>(disagreeing) / static_cast<double>(opaque) : 1.0;
    state.counters["pair_psnr_dB"] = psnr;
    state.counters["pair_maxdiff"] = most;
    state.counters["pair_opaque_disagreeing"] = share;
    const Tolerance tolerance = ToleranceFor(dither);
    if (difference.empty() &&
        (psnr < tolerance.leastPsnr || most > tolerance.mostDifference || share > tolerance.mostDisagreeing)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the reduced pictures lie %.2f dB apart (largest difference %d) with %.4f of the pixels opaque "
                      "on one side only (allowed: at least %.1f dB, at most %d, at most %.4f)",
                      psnr, most, share, tolerance.leastPsnr, tolerance.mostDifference, tolerance.mostDisagreeing);
        difference = text;
    }
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

void MagickCompile(benchmark::State& state, DitherMethod dither) {
    if (!PicturesFound(state) || !SameReduction(state, dither)) return;
    const OutFolder folder("screen-compile-magick");
    if (!MagickSharedMap(folder, dither)) {
        state.SkipWithError("ImageMagick failed");
        return;
    }
    state.counters["bytes"] = static_cast<double>(folder.Bytes());
    state.counters["pictures"] = static_cast<double>(ThePictures().size());
    for (auto _ : state) {
        state.PauseTiming();
        folder.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(MagickSharedMap(folder, dither));
    }
}

void BM_ScreenCompile_MagickSharedMapRiemersma(benchmark::State& state) { MagickCompile(state, RiemersmaDitherMethod); }
BENCHMARK(BM_ScreenCompile_MagickSharedMapRiemersma)->Unit(benchmark::kMillisecond);

void BM_ScreenCompile_MagickSharedMapFloydSteinberg(benchmark::State& state) {
    MagickCompile(state, FloydSteinbergDitherMethod);
}
BENCHMARK(BM_ScreenCompile_MagickSharedMapFloydSteinberg)->Unit(benchmark::kMillisecond);

}  // namespace
