// Fuzz entry for gradation presets: the input is a ".fp2" file of the
// scratch folder, read into a fresh editor state (a Version 1 file is
// rewritten in place).  Whatever the file holds, every curve must keep the
// editor's invariants afterwards: 2 to 16 nodes inside the value box,
// strictly ascending in x, the selection on a node, a channel 0 to 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "VeviVevade/color/tone/GradationPresets.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.fp2", data, size);
    GradationPresetState state;
    static_cast<void>(ReadPresetFile(path, state, true));
    Check(state.activeChannel >= 0 && state.activeChannel <= 3);
    for (const CGradationCurve& curve : state.curves) {
        Check(curve.GetCount() >= 2 && curve.GetCount() <= 16);
        Check(curve.GetSelected() >= 0 && curve.GetSelected() < curve.GetCount());
        for (int i = 0; i < curve.GetCount(); ++i) {
            Check(curve.GetX(i) >= 0 && curve.GetX(i) <= 255 && curve.GetY(i) >= 0 && curve.GetY(i) <= 255);
            if (i > 0) Check(curve.GetX(i) > curve.GetX(i - 1));
        }
    }
    return 0;
}
