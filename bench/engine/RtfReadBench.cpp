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

extern char** environ;

namespace {

constexpr size_t kDocumentSize = 5 * 1024 * 1024;

const std::string& Document() {
    static const std::string document = [] {
        std::string rtf =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}"
            "{\\f1\\froman\\fprq2 Times New Roman;}{\\f2\\fmodern\\fprq1 Courier New;}}"
            "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}\\deflang1033\n";
        static const char* const words[] = {"formatted", "text", "reads", "paragraphs", "of", "words",
                                            "Gr\\'fc\\'dfe", "und", "caf\\'e9", "the", "quick", "brown"};
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        int paragraph = 0;
        while (rtf.size() < kDocumentSize) {
            static const char* const formats[] = {"\\pard ", "\\pard\\qc ", "\\pard\\qj\\li720\\fi-360 ",
                                                  "\\pard\\tx1440\\tqr\\tx4320 "};
            rtf += formats[paragraph % 4];
            rtf += "\\plain\\f0\\fs24 ";
            for (int w = 0; w < 12; ++w) {
                const char* word = words[next() % std::size(words)];
                switch (next() % 8) {
                    case 0: rtf += std::string("{\\b ") + word + "}"; break;
                    case 1: rtf += std::string("{\\i ") + word + "}"; break;
                    case 2: rtf += std::string("{\\ul\\cf2 ") + word + "}"; break;
                    case 3: rtf += std::string("{\\f1\\fs28 ") + word + "}"; break;
                    default: rtf += word; break;
                }
                rtf += (w % 5 == 4) ? "\\tab " : " ";
            }
            if (paragraph % 50 == 0) {
                rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/page\"}{\\fldrslt link text}}";
            }
            rtf += "\\par\n";
            ++paragraph;
        }
        rtf += "}";
        return rtf;
    }();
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
