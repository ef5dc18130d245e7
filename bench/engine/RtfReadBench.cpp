// Reading a 5 MB RTF document into a formatted text, against unrtf
// converting the same file to plain text (unrtf --text, run as a process,
// its output thrown away).  unrtf's time on an empty RTF file (start-up,
// loading its configuration) is measured first and taken off each of its
// runs, so both sides count the reading alone.
//
// The document: a font table of three faces, a colour table of three
// colours and about 60,000 paragraphs of words in plain, bold, italic,
// underlined and coloured runs, with hexadecimal escapes, tabs, indents,
// alignments and a hyperlink field every 50 paragraphs.
//
// Report the ratio of BM_FormattedTextReadRtf to BM_UnrtfText (same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "bench/support/TimedProcess.h"
#include "bench/support/RtfBenchDocument.h"

extern char** environ;

namespace {

constexpr size_t kDocumentSize = 5 * 1024 * 1024;

const std::string& Document() {
    static const std::string document = benchsupport::GeneratedRtf(
        kDocumentSize, {"formatted", "text", "reads", "paragraphs", "of", "words", "Gr\\'fc\\'dfe", "und",
         "caf\\'e9", "the", "quick", "brown"}, 12,
        [](int, int w) { return w % 5 == 4; });
    return document;
}

void BM_FormattedTextReadRtf(benchmark::State& state) {
    const std::string& rtf = Document();
    for (auto _ : state) {
        FormattedText text(nullptr, rtf.c_str(), false, nullptr, false, nullptr, -1);
        benchmark::DoNotOptimize(text.GetNumOfPars());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_FormattedTextReadRtf)->Unit(benchmark::kMillisecond);

// Runs unrtf on the file (see bench_support::RunTimedQuietly).
double RunUnrtf(const std::string& file) { return bench_support::RunTimedQuietly({"unrtf", "--text", file}); }

void BM_UnrtfText(benchmark::State& state) {
    char folder[] = "/tmp/ozmar-rtf-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string big = std::string(folder) + "/document.rtf";
    const std::string empty = std::string(folder) + "/empty.rtf";
    std::ofstream(big, std::ios::binary) << Document();
    std::ofstream(empty, std::ios::binary) << "{\\rtf1 }";

    // The start-up: the median of seven runs on the empty file.
    std::vector<double> startups;
    for (int i = 0; i < 7; ++i) startups.push_back(RunUnrtf(empty));
    std::sort(startups.begin(), startups.end());
    const double startup = startups[startups.size() / 2];
    if (startup < 0) {
        state.SkipWithError("unrtf did not run (tools/setup-debian --bench installs it)");
    } else {
        for (auto _ : state) {
            const double took = RunUnrtf(big);
            if (took < 0) {
                state.SkipWithError("unrtf failed");
                break;
            }
            state.SetIterationTime(std::max(took - startup, 0.0));
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
        state.counters["startup_ms"] = startup * 1000;
    }
    std::remove(big.c_str());
    std::remove(empty.c_str());
    rmdir(folder);
}
BENCHMARK(BM_UnrtfText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
