#pragma once
// What a benchmark pair does when its check before timing finds that ours
// and the peer did not do the same work: the benchmark stops with the
// difference as its error, the difference goes to standard error too, and
// the program's exit status becomes 1 once every benchmark has run, so that
// no script takes figures of unequal work for a result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchsupport {

inline void StopOnMismatch(benchmark::State& state, const std::string& difference) {
    std::fprintf(stderr, "not the same work: %s\n", difference.c_str());
    static const bool exitWithFailure = std::atexit([] {
        std::fflush(nullptr);
        std::_Exit(1);
    }) == 0;
    (void)exitWithFailure;
    state.SkipWithError(difference.c_str());
}

}  // namespace benchsupport
