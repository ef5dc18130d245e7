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
// Before timing, each benchmark stops with an error unless our HTML and
// soffice's show the same text: the visible words of both (markup left out,
// character references decoded, white space and tabs as separators) are
// the same words in the same order.  Where soffice is missing there is
// nothing to compare with, and only ours runs.
//
// Report the ratio of BM_FormattedTextExportHtml to BM_SofficeRtfToHtml
// (same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "bench/support/RtfBenchDocument.h"
#include "bench/support/SummaryCompare.h"
#include "bench/support/TimedProcess.h"
#include "bench/support/WorkMismatch.h"

extern char** environ;

namespace {

constexpr size_t kDocumentSize = 1024 * 1024;
constexpr int kWidth = 600;

const std::string& Document() {
    static const std::string document =
        benchsupport::GeneratedRtf(kDocumentSize,
                                   {"formatted", "text", "exports", "paragraphs", "of", "words", "Gr\\'fc\\'dfe", "und",
                                    "caf\\'e9", "the", "quick", "brown", "fish", "&", "<tag>"},
                                   24, [](int paragraph, int w) { return paragraph % 4 == 3 && w % 8 == 7 && w < 16; });
    return document;
}

// Runs soffice on the file with a private profile, its output into the
// folder (see bench_support::RunTimedQuietly).
double RunSoffice(const std::string& folder, const std::string& file) {
    return bench_support::RunTimedQuietly({"soffice", "--headless", "--norestore",
                                           "-env:UserInstallation=file://" + folder + "/profile", "--convert-to",
                                           "html", "--outdir", folder + "/out", file});
}

// ---- The check before timing ---------------------------------------------------------

// A character reference's text in UTF-8: the numeric ones, and the named
// ones of the markup and of the document's letters; "" when unknown.
std::string Decoded(const std::string& name) {
    unsigned long code = 0;
    if (name.size() > 1 && name[0] == '#') {
        code = name[1] == 'x' || name[1] == 'X' ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                                : std::strtoul(name.c_str() + 1, nullptr, 10);
    } else {
        static const std::pair<const char*, unsigned long> kNamed[] = {
            {"amp", '&'},    {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},  {"nbsp", ' '},
            {"auml", 0xE4},  {"ouml", 0xF6},   {"uuml", 0xFC},   {"Auml", 0xC4},   {"Ouml", 0xD6},  {"Uuml", 0xDC},
            {"szlig", 0xDF}, {"eacute", 0xE9}, {"egrave", 0xE8}, {"agrave", 0xE0}, {"Eacute", 0xC9}};
        for (const auto& [entity, value] : kNamed) {
            if (name == entity) code = value;
        }
    }
    if (code == 0) return {};
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    if (code < 0x800) return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

// The words an HTML text shows: the head, styles and scripts left out,
// tags dropped (those that break lines or cells as white space), character
// references decoded, split at white space (a no-break space included).
std::vector<std::string> VisibleWords(const std::string& html) {
    std::string text;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const size_t close = html.find('>', i);
            if (close == std::string::npos) break;
            std::string tag = html.substr(i + 1, close - i - 1);
            for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/", tag[0] == '/' ? 1 : 0));
            i = close + 1;
            if (name == "head" || name == "style" || name == "script") {
                const size_t end = html.find("</" + name, i);
                i = end == std::string::npos ? html.size() : html.find('>', end) + 1;
                continue;
            }
            static const char* const kBreaking[] = {"br",  "p",    "/p", "td",  "/td", "tr",  "/tr", "table", "/table",
                                                    "div", "/div", "li", "/li", "h1",  "/h1", "h2",  "/h2"};
            for (const char* breaking : kBreaking) {
                if (name == breaking) text += ' ';
            }
        } else if (html[i] == '&') {
            const size_t semicolon = html.find(';', i);
            const std::string decoded = semicolon != std::string::npos && semicolon - i < 10
                                            ? Decoded(html.substr(i + 1, semicolon - i - 1))
                                            : std::string();
            if (decoded.empty()) {
                text += html[i++];
            } else {
                text += decoded;
                i = semicolon + 1;
            }
        } else {
            text += html[i++];
        }
    }
    // A no-break space in UTF-8 separates words like any other.
    for (size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at))
        text.replace(at, 2, " ");
    std::vector<std::string> words;
    std::istringstream split(text);
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Our HTML of the document.
std::string OurHtml() {
    FormattedTextApplication application;
    FormattedText text(&application, Document().c_str(), true, nullptr, false, nullptr, -1);
    text.MarkAll();
    const WyString html = text.ExtractHTMLText(nullptr, kWidth, nullptr, nullptr, false, 0);
    return std::string(static_cast<const char*>(html), static_cast<size_t>(html.GetLength()));
}

struct TextCheck {
    bool peerRan = false;
    std::string difference;  // empty: the same words
};

// Converts the document once with soffice in a folder of its own and
// compares the words; cached for every benchmark of the pair.
const TextCheck& CheckText() {
    static const TextCheck check = [] {
        TextCheck result;
        char folder[] = "/tmp/ozmar-html-check-XXXXXX";
        if (!mkdtemp(folder)) return result;
        const std::string file = std::string(folder) + "/document.rtf";
        std::ofstream(file, std::ios::binary) << Document();
        result.peerRan = RunSoffice(folder, file) >= 0;
        if (result.peerRan) {
            result.difference = benchsupport::FirstDifference(
                VisibleWords(OurHtml()), VisibleWords(ReadFile(std::string(folder) + "/out/document.html")), "word");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return result;
    }();
    return check;
}

// False (and the benchmark stops) when soffice ran and showed other words.
bool SameText(benchmark::State& state) {
    if (CheckText().difference.empty()) return true;
    benchsupport::StopOnMismatch(state, CheckText().difference);
    return false;
}

void BM_FormattedTextExportHtml(benchmark::State& state) {
    if (!SameText(state)) return;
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
    } else if (SameText(state)) {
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
