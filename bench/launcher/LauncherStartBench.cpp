// From process start to the end of the first page turn: the player launcher
// on a small CAS whose only page ends after its first turn, so the launcher
// exits right after it, against a bare SDL2 program that opens a window,
// presents one frame and exits: by filling the window's surface
// (WindowSurface), and through a renderer and a streaming texture as the
// launcher presents (RendererTexture).  All are timed from posix_spawn to
// their exit, through SDL's dummy video driver when there is no X display.
// The small project (one 640 x 480 page, the bare window's size) is
// compiled once, before the benchmarks, with the authoring engine's
// compiler; before timing, every program runs once and must end with 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Platform/fs/Io.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/TimedProcess.h"
#include "bench/support/WorkMismatch.h"

namespace {

// The compiled small project's CAS; empty when it did not compile.
const std::string& SmallCas() {
    static bench_support::BenchFolder folder("ozmar-launcher-bench-");
    static const std::string cas = [] {
        if (!folder.ok()) return std::string();
        std::filesystem::create_directories(folder / "scripts");
        std::filesystem::create_directories(folder / "out");
        for (const char* script : {"small.prj", "first.pag"}) {
            std::filesystem::copy_file(std::string(OZMAR_LAUNCHER_BENCH_SCRIPTS) + "/" + script,
                                       folder / ("scripts/" + std::string(script)));
        }
        const std::filesystem::path before = std::filesystem::current_path();
        SetCurrentDirectoryA(folder.path().c_str());
        const int failed = CompileAnimationEx("scripts\\small.prj", false);
        std::filesystem::current_path(before);
        return failed == 0 ? folder / "out/small.cas" : std::string();
    }();
    return cas;
}

// The environment of the programs: no sound, and SDL's dummy video driver
// without a display.
void QuietVideo() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("OZMAR_WINDOW_BACKEND", "sdl", 0);
}

// Once before timing: each program of the pairs run once to its end; ""
// when every one ended with status 0 (the launcher after its page turn,
// the bare programs after presenting their frame), else which did not.
const std::string& RunsDiffer() {
    static const std::string difference = [] {
        QuietVideo();
        if (SmallCas().empty()) return std::string("the small project did not compile");
        const std::vector<std::pair<const char*, std::vector<std::string>>> programs = {
            {"the launcher", {OZMAR_LAUNCORA_PROGRAM, "OzmarBench", SmallCas(), "Server=None"}},
            {"the bare window (surface)", {OZMAR_BARE_SDL_PROGRAM}},
            {"the bare window (texture)", {OZMAR_BARE_SDL_PROGRAM, "texture"}}};
        std::string failed;
        for (const auto& [name, args] : programs) {
            if (bench_support::RunTimedQuietly(args) < 0) failed += (failed.empty() ? "" : ", ") + std::string(name);
        }
        return failed.empty() ? failed : failed + " did not end with status 0";
    }();
    return difference;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
    if (!RunsDiffer().empty()) {
        benchsupport::StopOnMismatch(state, RunsDiffer());
        return;
    }
    for (auto _ : state) {
        const double seconds = bench_support::RunTimedQuietly(args);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_LaunchoraToFirstPageTurn(benchmark::State& state) {
    TimeProcess(state, {OZMAR_LAUNCORA_PROGRAM, "OzmarBench", SmallCas(), "Server=None"});
}
BENCHMARK(BM_LaunchoraToFirstPageTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's surface filled and updated: no renderer, no texture.
void BM_BareSdlWindowOneFrame_WindowSurface(benchmark::State& state) { TimeProcess(state, {OZMAR_BARE_SDL_PROGRAM}); }
BENCHMARK(BM_BareSdlWindowOneFrame_WindowSurface)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The frame presented through a renderer and a streaming texture, as the
// launcher's windows present.
void BM_BareSdlWindowOneFrame_RendererTexture(benchmark::State& state) {
    TimeProcess(state, {OZMAR_BARE_SDL_PROGRAM, "texture"});
}
BENCHMARK(BM_BareSdlWindowOneFrame_RendererTexture)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
