// Sorted inserts into a list's line factory, which bisects over the blocks
// it keeps beside its chain, against GLib's sequence (a balanced tree) with
// g_sequence_insert_sorted; both compare the same texts with the list's
// case- and accent-blind comparison.  The count runs 1,000, 10,000 and
// 100,000 to show the curve (goal: within 3x GLib's time at 100,000).
// Before timing, each benchmark builds both once and stops with an error
// unless the list and the sequence hold the same texts in the same order.
// Google Benchmark chooses the iteration count; building each round's list
// from nothing and freeing it untimed keeps the rounds alike.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Sources/StringFunctions.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementFactory.h"
#include "bench/support/WorkMismatch.h"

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

int CompareTexts(gconstpointer a, gconstpointer b, gpointer) {
    return WYstrilexcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The texts in the order the list's factory keeps them after sorted inserts.
std::vector<std::string> FactoryOrder(const std::vector<std::string>& texts) {
    ListElementFactory factory(nullptr, "");
    for (const std::string& text : texts) factory.AddDataSorted(new ListElementData(text.c_str(), "", false));
    std::vector<std::string> order;
    for (const ListElementData* e = factory.GetFirstElement(); e != nullptr; e = e->GetNext()) order.emplace_back(e->GetText());
    factory.RemoveAllElements();
    return order;
}

// The same for GLib's sequence.
std::vector<std::string> SequenceOrder(const std::vector<std::string>& texts) {
    GSequence* sequence = g_sequence_new(g_free);
    for (const std::string& text : texts)
        g_sequence_insert_sorted(sequence, g_strdup(text.c_str()), &CompareTexts, nullptr);
    std::vector<std::string> order;
    for (GSequenceIter* i = g_sequence_get_begin_iter(sequence); !g_sequence_iter_is_end(i); i = g_sequence_iter_next(i))
        order.emplace_back(static_cast<const char*>(g_sequence_get(i)));
    g_sequence_free(sequence);
    return order;
}

// True when both hold the same texts in the same order; otherwise the
// benchmark stops with the first difference.
bool SameOrder(benchmark::State& state, const std::vector<std::string>& texts) {
    const std::vector<std::string> ours = FactoryOrder(texts), peer = SequenceOrder(texts);
    if (ours == peer) return true;
    std::size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    const std::string message = "the list and GLib's sequence differ at entry " + std::to_string(i) + " of " +
                                std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": \"" +
                                (i < ours.size() ? ours[i] : "") + "\" against \"" + (i < peer.size() ? peer[i] : "") + "\"";
    benchsupport::StopOnMismatch(state, message);
    return false;
}

void BM_FactorySortedInserts(benchmark::State& state) {
    const std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)));
    if (!SameOrder(state, texts)) return;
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

void BM_GSequenceSortedInserts(benchmark::State& state) {
    const std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)));
    if (!SameOrder(state, texts)) return;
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

BENCHMARK(BM_FactorySortedInserts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GSequenceSortedInserts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
