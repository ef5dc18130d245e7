// From process start to the end of the first page turn: the player launcher
// on a small CAS whose only page ends after its first turn, so the launcher
// exits right after it, against a bare SDL2 program that opens a window,
// presents one frame and exits.  Both are timed from posix_spawn to their
// exit, through SDL's dummy video driver when there is no X display.  The
// small project is compiled once, before the benchmarks, with the authoring
// engine's compiler.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/fs/Io.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/TimedProcess.h"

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

void QuietVideo() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("OZMAR_WINDOW_BACKEND", "sdl", 0);
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
    QuietVideo();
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
    if (SmallCas().empty()) {
        state.SkipWithError("the small project did not compile");
        return;
    }
    TimeProcess(state, {OZMAR_LAUNCORA_PROGRAM, "OzmarBench", SmallCas(), "Server=None"});
}
BENCHMARK(BM_LaunchoraToFirstPageTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareSdlWindowOneFrame(benchmark::State& state) { TimeProcess(state, {OZMAR_BARE_SDL_PROGRAM}); }
BENCHMARK(BM_BareSdlWindowOneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
