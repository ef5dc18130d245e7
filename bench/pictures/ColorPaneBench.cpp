// Filling a true-colour back buffer with a colour pane: a 1024x768 pane with
// a border, rounded corners and a fill, opaque and half transparent, in
// megapixels per second.
#include <benchmark/benchmark.h>

#include "VodororDLL/pictures/simple/ColorPanePicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void BM_ColorPaneFill(benchmark::State& state) {
    const unsigned transparency = static_cast<unsigned>(state.range(0));
    PDibPicture target(24, kWidth, kHeight, 1, 1);
    target.Clear(40, 80, 120, 0);
    ColorPanePicture pane(kWidth, kHeight);
    pane.SetEdges(true, true, true, true);
    pane.SetCorners(true, true, true, true);
    pane.SetRadius(12);
    pane.SetLine(2, ColorUnion(0x000000));
    pane.SetFill(true, ColorUnion(0xF0E0D0).WithTransparency(transparency));
    for (auto _ : state) {
        pane.Blit(&target, 0, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColorPaneFill)->Arg(0)->Arg(128)->ArgName("transparency");

}  // namespace
