// The HTML export of a 1 MB formatted text laid out 600 pixels wide (the
// layout included, as the export builds its own picture), against
// LibreOffice converting the same document's RTF to HTML (soffice
// --convert-to html, run as a process with a private profile).  soffice's
// time on an empty RTF file (start-up, profile, filter loading) is measured
// first and taken off each of its runs.  Skipped where soffice is missing.
//
// The document: about 1 MB of RTF, paragraphs of words in plain, bold,
// italic, underlined, coloured and larger runs, centred, justified,
// indented and tabbed paragraphs and a hyperlink every 50 paragraphs.
//
// Report the ratio of BM_FormattedTextExportHtml to BM_SofficeRtfToHtml
// (same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "bench/support/TimedProcess.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "bench/support/RtfBenchDocument.h"

extern char** environ;

namespace {

constexpr size_t kDocumentSize = 1024 * 1024;
constexpr int kWidth = 600;

const std::string& Document() {
    static const std::string document = benchsupport::GeneratedRtf(
        kDocumentSize, {"formatted", "text", "exports", "paragraphs", "of", "words", "Gr\\'fc\\'dfe", "und",
         "caf\\'e9", "the", "quick", "brown", "fish", "&", "<tag>"}, 24,
        [](int paragraph, int w) { return paragraph % 4 == 3 && w % 8 == 7 && w < 16; });
    return document;
}

void BM_FormattedTextExportHtml(benchmark::State& state) {
    FormattedTextApplication application;
    FormattedText text(&application, Document().c_str(), true, nullptr, false, nullptr, -1);
    text.MarkAll();
    size_t bytes = 0;
    for (auto _ : state) {
        const WyString html = text.ExtractHTMLText(nullptr, kWidth, nullptr, nullptr, false, 0);
        bytes = static_cast<size_t>(html.GetLength());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["html_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_FormattedTextExportHtml)->Unit(benchmark::kMillisecond);

// Runs soffice on the file with a private profile, its output into the
// folder (see bench_support::RunTimedQuietly).
double RunSoffice(const std::string& folder, const std::string& file) {
    return bench_support::RunTimedQuietly({"soffice", "--headless", "--norestore",
                                           "-env:UserInstallation=file://" + folder + "/profile", "--convert-to",
                                           "html", "--outdir", folder + "/out", file});
}

void BM_SofficeRtfToHtml(benchmark::State& state) {
    char folder[] = "/tmp/ozmar-html-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string big = std::string(folder) + "/document.rtf";
    const std::string empty = std::string(folder) + "/empty.rtf";
    std::ofstream(big, std::ios::binary) << Document();
    std::ofstream(empty, std::ios::binary) << "{\\rtf1 }";

    // The first run creates the profile; the start-up is the median of
    // three runs on the empty file after it.
    RunSoffice(folder, empty);
    std::vector<double> startups;
    for (int i = 0; i < 3; ++i) startups.push_back(RunSoffice(folder, empty));
    std::sort(startups.begin(), startups.end());
    const double startup = startups[startups.size() / 2];
    if (startup < 0) {
        state.SkipWithError("soffice did not run (tools/setup-debian --interop installs it)");
    } else {
        for (auto _ : state) {
            const double took = RunSoffice(folder, big);
            if (took < 0) {
                state.SkipWithError("soffice failed");
                break;
            }
            state.SetIterationTime(std::max(took - startup, 0.0));
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
        state.counters["startup_ms"] = startup * 1000;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SofficeRtfToHtml)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
