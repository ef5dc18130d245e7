// The uninstaller's DeleteDirectoryTree against coreutils' "rm -rf" on the
// same tree: 10,000 small files in 100 folders, made anew (outside the
// timing) before each deletion.  Time is wall time; the counter cpu_ms is
// the processor time of the deletion (this process's for our walk, the
// child's for rm), per deletion.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "uninstaller/RemovalTools.h"

extern char** environ;

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

std::string MakeTree(const std::string& base) {
    const std::string root = base + "/tree";
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::string path = root + "/folder" + std::to_string(folder);
        std::filesystem::create_directories(path);
        for (int file = 0; file < kFilesPerFolder; ++file)
            std::ofstream(path + "/file" + std::to_string(file) + ".dat") << "data";
    }
    return root;
}

double CpuMilliseconds(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class TreeBase {
public:
    TreeBase() {
        char pattern[] = "/tmp/ozmar-bench-XXXXXX";
        base_ = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TreeBase() { std::filesystem::remove_all(base_); }
    const std::string& path() const { return base_; }

private:
    std::string base_;
};

void RunRm(const std::string& path) {
    const char* argv[] = {"/bin/rm", "-rf", "--", path.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/rm", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
    int status = 0;
    waitpid(child, &status, 0);
}

void BM_DeleteDirectoryTree(benchmark::State& state) {
    TreeBase base;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string tree = MakeTree(base.path());
        const double before = CpuMilliseconds(RUSAGE_SELF);
        state.ResumeTiming();
        DeleteDirectoryTree(tree.c_str());
        state.PauseTiming();
        cpu += CpuMilliseconds(RUSAGE_SELF) - before;
        if (std::filesystem::exists(tree)) state.SkipWithError("the tree was not deleted");
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_RmRf(benchmark::State& state) {
    TreeBase base;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string tree = MakeTree(base.path());
        const double before = CpuMilliseconds(RUSAGE_CHILDREN);
        state.ResumeTiming();
        RunRm(tree);
        state.PauseTiming();
        cpu += CpuMilliseconds(RUSAGE_CHILDREN) - before;
        if (std::filesystem::exists(tree)) state.SkipWithError("the tree was not deleted");
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

BENCHMARK(BM_DeleteDirectoryTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_RmRf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace
