// WyString against std::string on the same data: copies (one atomic increment
// against a deep copy) and building a text from many small appends (WyString
// reallocates at exactly the needed size on every append, so it is expected
// to be slower there).
#include <benchmark/benchmark.h>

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

BENCHMARK_TEMPLATE(Copy, WyString)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Copy, std::string)->Arg(32)->Arg(1000);
BENCHMARK_TEMPLATE(Append, WyString);
BENCHMARK_TEMPLATE(Append, std::string);

}  // namespace
