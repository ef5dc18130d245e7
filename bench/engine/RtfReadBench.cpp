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
// Before timing, both read the document once and must find the same words
// in the same order: the formatted text's plain text against unrtf's output
// below its banner, split at white space (the two lay out tabs and breaks
// each their own way).
//
// Report the ratio of BM_FormattedTextReadRtf to BM_UnrtfText (same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "bench/support/RtfBenchDocument.h"
#include "bench/support/TimedProcess.h"
#include "bench/support/WorkMismatch.h"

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

// The document and an empty RTF file in a temporary folder, removed at the
// end; `made` is false when the folder could not be made.
class RtfFiles {
public:
    RtfFiles() {
        made = mkdtemp(folder_) != nullptr;
        if (!made) return;
        document = std::string(folder_) + "/document.rtf";
        empty = std::string(folder_) + "/empty.rtf";
        std::ofstream(document, std::ios::binary) << Document();
        std::ofstream(empty, std::ios::binary) << "{\\rtf1 }";
    }
    ~RtfFiles() {
        if (!made) return;
        std::remove(document.c_str());
        std::remove(empty.c_str());
        rmdir(folder_);
    }
    RtfFiles(const RtfFiles&) = delete;
    RtfFiles& operator=(const RtfFiles&) = delete;

    bool made = false;
    std::string document;
    std::string empty;

private:
    char folder_[32] = "/tmp/ozmar-rtf-bench-XXXXXX";
};

// The formatted text's characters, paragraph after paragraph, without the
// ones it generates itself.
std::string PlainText(FormattedText& text) {
    std::string plain;
    for (int p = 0; p < text.GetNumOfPars(); ++p) {
        FormattedText::Absatz* paragraph = text.GetPar(p);
        for (int i = 0; i < paragraph->GetNumOfChars(); ++i) {
            const FormattedText::Zeichen& z = *paragraph->GetChar(i);
            if (!z.HasNoVisibleSelection()) plain += z.code;
        }
        plain += '\n';
    }
    return plain;
}

// The words of a text, split at white space.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(std::move(word));
    return words;
}

// unrtf's plain text of the file, below its banner (which ends with a line
// of dashes); false when unrtf did not run.
bool UnrtfText(const std::string& file, std::string& text) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("unrtf --text '" + file + "' 2>/dev/null").c_str(), "r"),
                                               &pclose);
    if (!pipe) return false;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
    if (pclose(pipe.release()) != 0) return false;
    const size_t banner = text.find("\n-----------------");
    const size_t body = banner == std::string::npos ? std::string::npos : text.find('\n', banner + 1);
    text.erase(0, body == std::string::npos ? 0 : body + 1);
    return true;
}

// True when the formatted text and unrtf read the same words; otherwise the
// benchmark stops with the first that differs (or is skipped when unrtf
// does not run).
bool SameWords(benchmark::State& state) {
    const RtfFiles files;
    std::string unrtf;
    if (!files.made || !UnrtfText(files.document, unrtf)) {
        state.SkipWithError("unrtf did not run (tools/setup-debian --bench installs it)");
        return false;
    }
    FormattedText text(nullptr, Document().c_str(), false, nullptr, false, nullptr, -1);
    const std::vector<std::string> ours = Words(PlainText(text));
    const std::vector<std::string> theirs = Words(unrtf);
    const auto [a, b] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (a == ours.end() && b == theirs.end()) return true;
    benchsupport::StopOnMismatch(state, "word " + std::to_string(a - ours.begin()) + " of " +
                                            std::to_string(ours.size()) + " / " + std::to_string(theirs.size()) +
                                            ": the formatted text reads \"" + (a != ours.end() ? *a : "") +
                                            "\", unrtf \"" + (b != theirs.end() ? *b : "") + "\"");
    return false;
}

void BM_FormattedTextReadRtf(benchmark::State& state) {
    if (!SameWords(state)) return;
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
    if (!SameWords(state)) return;
    const RtfFiles files;
    if (!files.made) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The start-up: the median of seven runs on the empty file.
    std::vector<double> startups;
    for (int i = 0; i < 7; ++i) startups.push_back(RunUnrtf(files.empty));
    std::sort(startups.begin(), startups.end());
    const double startup = startups[startups.size() / 2];
    if (startup < 0) {
        state.SkipWithError("unrtf did not run (tools/setup-debian --bench installs it)");
        return;
    }
    for (auto _ : state) {
        const double took = RunUnrtf(files.document);
        if (took < 0) {
            state.SkipWithError("unrtf failed");
            break;
        }
        state.SetIterationTime(std::max(took - startup, 0.0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["startup_ms"] = startup * 1000;
}
BENCHMARK(BM_UnrtfText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
