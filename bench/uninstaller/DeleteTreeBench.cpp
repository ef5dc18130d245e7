// The uninstaller's DeleteDirectoryTree against coreutils' "rm -rf" on the
// same tree: 10,000 small files in 100 folders, made anew (outside the
// timing) before each deletion.  rm runs as a process of its own, ours in
// this one; the in-process peer is libstdc++'s std::filesystem::remove_all.
// Time is wall time; the counter cpu_ms is the processor time of the
// deletion (this process's for ours and remove_all, the child's for rm), per
// deletion.  Before timing, each deletion runs once and all must leave
// nothing of the tree.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/support/WorkMismatch.h"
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

void DeleteOurs(const std::string& path) { DeleteDirectoryTree(path.c_str()); }

void RemoveAll(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// What is left in a fresh base after `remove` deleted a tree made in it:
// the paths below the base, each followed by a blank.
std::string LeftAfter(void (*remove)(const std::string&)) {
    TreeBase base;
    remove(MakeTree(base.path()));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base.path()))
        left.push_back(entry.path().string().substr(base.path().size()));
    std::sort(left.begin(), left.end());
    std::string listed;
    for (const std::string& path : left) listed += path + " ";
    return listed;
}

// Once before timing: each deletion run once on a tree of its own must
// leave the same (nothing) behind.
bool SameDeletion(benchmark::State& state) {
    static const std::string difference = [] {
        const std::string ours = LeftAfter(&DeleteOurs);
        for (const auto& [name, remove] : {std::pair{"rm -rf", &RunRm}, std::pair{"remove_all", &RemoveAll}}) {
            const std::string peer = LeftAfter(remove);
            if (peer != ours)
                return std::string("left behind by ours: [") + ours.substr(0, 200) + "], by " + name + ": [" +
                       peer.substr(0, 200) + "]";
        }
        return ours.empty() ? std::string() : "ours and the peers left [" + ours.substr(0, 200) + "]";
    }();
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

// Deletes a tree made anew (not timed) each iteration with `remove`; cpu_ms
// from `who`'s processor time.
void TimeDeletion(benchmark::State& state, void (*remove)(const std::string&), int who) {
    if (!SameDeletion(state)) return;
    TreeBase base;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string tree = MakeTree(base.path());
        const double before = CpuMilliseconds(who);
        state.ResumeTiming();
        remove(tree);
        state.PauseTiming();
        cpu += CpuMilliseconds(who) - before;
        if (std::filesystem::exists(tree)) state.SkipWithError("the tree was not deleted");
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_DeleteDirectoryTree(benchmark::State& state) { TimeDeletion(state, &DeleteOurs, RUSAGE_SELF); }
void BM_RmRf(benchmark::State& state) { TimeDeletion(state, &RunRm, RUSAGE_CHILDREN); }
void BM_FilesystemRemoveAll_InProcess(benchmark::State& state) { TimeDeletion(state, &RemoveAll, RUSAGE_SELF); }

BENCHMARK(BM_DeleteDirectoryTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_RmRf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_FilesystemRemoveAll_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace
