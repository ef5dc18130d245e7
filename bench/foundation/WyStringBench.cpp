// WyString against std::string on the same data: copies (one atomic increment
// against a deep copy) and building a text from 1,000 appends of 10
// characters (both grow geometrically).  AppendRatio times the two builds
// side by side in each iteration and reports WyString's time over
// std::string's as "ratio" (goal: at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Sources/WyString.h"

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

template <typename String>
void Append(benchmark::State& state) {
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
    Clock::duration ours{};
    Clock::duration peer{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Build<WyString>();
        const Clock::time_point middle = Clock::now();
        Build<std::string>();
        ours += middle - start;
        peer += Clock::now() - middle;
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(peer);
}

BENCHMARK_TEMPLATE(Copy, WyString)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Copy, std::string)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Append, WyString);
BENCHMARK_TEMPLATE(Append, std::string);
BENCHMARK(AppendRatio);

}  // namespace
