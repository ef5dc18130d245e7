// Compiling the sample's 256-colour screen ("walk": the base objects
// "walker" and "scene") with the screen compiler, against ImageMagick
// reading the same pictures, reducing them together to one shared
// 236-colour map with dithering and writing each as an 8-bit PNG.
//
// Both sides are given the files the sample's compile gives the screen
// compiler: the walker's 35 PNGs (two steps in 17 directions and the
// shadow), then the scene's six pictures, each with weight 1.  The PNGs
// but the background name themselves as their mask, so both sides use
// their alpha; the background is opaque (ImageMagick drops its alpha too).
// The button's mask file (0 opaque, 255 transparent) becomes its alpha for
// ImageMagick.  Each
// iteration reads the files anew and writes into an emptied temporary
// folder; beside the time each benchmark reports the bytes it wrote
// ("bytes").
//
// ImageMagick runs its loops through OpenMP; run with OMP_NUM_THREADS=1 to
// compare one thread with one thread.  It runs under the harness's policy
// (bench/filters/magick/policy.xml).
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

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
        for (int direction = 0; direction <= 16; ++direction) {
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

// Queues the pictures and compiles the screen into `folder`/walk.WYA;
// false when the compile stops or writes nothing.
bool CompileScreen(const OutFolder& folder) {
    AlphaAnim anim;
    for (const ScreenPicture& picture : ThePictures()) {
        anim.AddPicture(picture.file.c_str(), picture.mask.empty() ? nullptr : picture.mask.c_str(), 1);
    }
    try {
        return anim.CompressCompile((folder.Path() / "walk").c_str(), nullptr) != 0;
    } catch (const CException&) {
        return false;
    }
}

void BM_ScreenCompile_AlphaAnim(benchmark::State& state) {
    if (!PicturesFound(state)) return;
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

// Reads the pictures into one sequence, quantises them together to 236
// colours (dithering on) and writes each as an 8-bit PNG into `folder`.
bool MagickSharedMap(const OutFolder& folder) {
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
    if (done) done = MagickQuantizeImages(wand, 236, sRGBColorspace, 0, MagickTrue, MagickFalse) == MagickTrue;
    const size_t count = MagickGetNumberImages(wand);
    for (size_t i = 0; done && i < count; ++i) {
        MagickSetIteratorIndex(wand, static_cast<ssize_t>(i));
        const std::string name = "PNG8:" + (folder.Path() / ("picture-" + std::to_string(i) + ".png")).string();
        done = MagickWriteImage(wand, name.c_str()) == MagickTrue;
    }
    DestroyMagickWand(wand);
    return done && count == ThePictures().size();
}

void BM_ScreenCompile_MagickSharedMap(benchmark::State& state) {
    if (!PicturesFound(state)) return;
    StartMagick();
    const OutFolder folder("screen-compile-magick");
    if (!MagickSharedMap(folder)) {
        state.SkipWithError("ImageMagick failed");
        return;
    }
    state.counters["bytes"] = static_cast<double>(folder.Bytes());
    state.counters["pictures"] = static_cast<double>(ThePictures().size());
    for (auto _ : state) {
        state.PauseTiming();
        folder.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(MagickSharedMap(folder));
    }
}
BENCHMARK(BM_ScreenCompile_MagickSharedMap)->Unit(benchmark::kMillisecond);

}  // namespace
