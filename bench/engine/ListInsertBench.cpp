// Sorted inserts into a list's line factory, which bisects over the blocks
// it keeps beside its chain, against GLib's sequence (a balanced tree) with
// g_sequence_insert_sorted; both compare the same texts with the list's
// case- and accent-blind comparison.  The count runs 1,000, 10,000 and
// 100,000 to show the curve (goal: within 3x GLib's time at 100,000).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Sources/StringFunctions.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementFactory.h"

namespace {

// n random texts of eight letters of either case.
std::vector<std::string> Texts(int n) {
    std::mt19937 random(20);
    std::uniform_int_distribution<int> letter(0, 51);
    std::vector<std::string> texts(static_cast<size_t>(n));
    for (std::string& text : texts) {
        for (int i = 0; i < 8; ++i) {
            const int c = letter(random);
            text += static_cast<char>(c < 26 ? 'a' + c : 'A' + c - 26);
        }
    }
    return texts;
}

void BM_FactorySortedInserts(benchmark::State& state) {
    const std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ListElementFactory factory(nullptr, "");
        for (const std::string& text : texts) factory.AddDataSorted(new ListElementData(text.c_str(), "", false));
        benchmark::DoNotOptimize(factory.GetFirstElement());
        state.PauseTiming();
        factory.RemoveAllElements();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

int CompareTexts(gconstpointer a, gconstpointer b, gpointer) {
    return WYstrilexcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void BM_GSequenceSortedInserts(benchmark::State& state) {
    const std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each entry holds a copy of its text, as the list's elements do.
        GSequence* sequence = g_sequence_new(g_free);
        for (const std::string& text : texts)
            g_sequence_insert_sorted(sequence, g_strdup(text.c_str()), &CompareTexts, nullptr);
        benchmark::DoNotOptimize(g_sequence_get_begin_iter(sequence));
        state.PauseTiming();
        g_sequence_free(sequence);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One round each, as when the chain was walked for every insert.
BENCHMARK(BM_FactorySortedInserts)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GSequenceSortedInserts)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
