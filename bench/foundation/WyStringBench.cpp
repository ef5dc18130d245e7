// WyString against std::string on the same data: copies (one atomic increment
// against a deep copy) and building a text from 1,000 appends of 10
// characters (both grow geometrically).  AppendRatio times the two builds
// side by side in each iteration, taking turns at going first so that
// neither always meets the other's warm or cold cache, and reports
// WyString's time over std::string's as "ratio" (goal: at most 2).  Before
// timing, the append benchmarks build both texts once and stop with an
// error unless they hold the same characters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Sources/WyString.h"
#include "bench/support/WorkMismatch.h"

namespace {

const char kPiece[] = "0123456789";
constexpr int kTextLength = 10000;

template <typename String>
void Copy(benchmark::State& state) {
    const String source(std::string(static_cast<std::size_t>(state.range(0)), 'x').c_str());
    for (auto _ : state) {
        String copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

// True when WyString and std::string built from the same appends hold the
// same text; otherwise the benchmark stops with the difference.
bool SameAppendedText(benchmark::State& state) {
    WyString ours;
    std::string peer;
    for (int length = 0; length < kTextLength; length += 10) ours += kPiece, peer += kPiece;
    if (static_cast<std::size_t>(ours.GetLength()) == peer.size() && peer == static_cast<const char*>(ours)) return true;
    benchsupport::StopOnMismatch(state, "WyString holds " + std::to_string(ours.GetLength()) +
                                            " characters after the appends, std::string " + std::to_string(peer.size()));
    return false;
}

template <typename String>
void Append(benchmark::State& state) {
    if (!SameAppendedText(state)) return;
    for (auto _ : state) {
        String text;
        for (int length = 0; length < kTextLength; length += 10) text += kPiece;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * kTextLength);
}

template <typename String>
void Build() {
    String text;
    for (int length = 0; length < kTextLength; length += 10) text += kPiece;
    benchmark::DoNotOptimize(text);
}

void AppendRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    if (!SameAppendedText(state)) return;
    Clock::duration ours{};
    Clock::duration peer{};
    bool oursFirst = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (oursFirst) Build<WyString>(); else Build<std::string>();
        const Clock::time_point middle = Clock::now();
        if (oursFirst) Build<std::string>(); else Build<WyString>();
        const Clock::time_point end = Clock::now();
        ours += oursFirst ? middle - start : end - middle;
        peer += oursFirst ? end - middle : middle - start;
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(peer);
}

BENCHMARK_TEMPLATE(Copy, WyString)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Copy, std::string)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Append, WyString);
BENCHMARK_TEMPLATE(Append, std::string);
BENCHMARK(AppendRatio);

}  // namespace
