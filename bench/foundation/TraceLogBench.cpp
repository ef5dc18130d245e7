// Lines per second written through the trace log under its cross-process
// lock: level 4 (not flushed) and level 0 (flushed to disk with each line),
// into a log file in a temporary folder.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Sources/TraceLog.h"

namespace {

// Points the settings stores, the log folder and the lock folder at a fresh
// temporary folder and sets up logging there; removes it all at the end.
class TemporaryLog {
public:
    TemporaryLog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tracelog-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp",
                                                    std::error_code(errno, std::generic_category()));
        folder_ = pattern;
        ::mkdir((folder_ + "/run").c_str(), 0700);
        setenv("OZMAR_MACHINE_REGISTRY", (folder_ + "/machine.reg").c_str(), 1);
        setenv("OZMAR_USER_REGISTRY", (folder_ + "/user.reg").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
        TraceLog::sf_InitTrace(nullptr, false);
    }
    ~TemporaryLog() {
        TraceLog::StopLogging(true);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryLog(const TemporaryLog&) = delete;
    TemporaryLog& operator=(const TemporaryLog&) = delete;

private:
    std::string folder_;
};

void WriteLines(benchmark::State& state, int level) {
    TemporaryLog log;
    TraceLog writer(level);
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) writer << text.c_str();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_TraceLogLevel4Unflushed(benchmark::State& state) { WriteLines(state, 4); }
void BM_TraceLogLevel0Flushed(benchmark::State& state) { WriteLines(state, 0); }

void BM_TraceLogFormatLevel4(benchmark::State& state) {
    TemporaryLog log;
    TraceLog writer(4);
    int n = 0;
    for (auto _ : state) writer.Format(4, "page %d opened in %s after %.3f ms", ++n, "MainWindow", 12.5);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TraceLogLevel4Unflushed)->Arg(80)->Arg(1000);
BENCHMARK(BM_TraceLogLevel0Flushed)->Arg(80);
BENCHMARK(BM_TraceLogFormatLevel4);
