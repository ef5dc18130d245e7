// The compiler's script parsers reading generated sources of about 2 MB into
// the engine's objects, in MB/s of source text:
//
//  - a page script of 200 pages (separated by EOF), each named and sized,
//    with an INIT sequence and 30 declarations: buttons with positions,
//    pictures and CLICK sequences of calls, waits, gotos, sounds and bubbles
//    with long texts, objects with DEAD sequences, dialogs listing buttons;
//    every page after the first is added to the project;
//  - a string table of labels with English, German and French translations
//    of 60 to 300 characters, single- and double-quoted with escapes.
//
// The yardstick: RapidJSON parsing a JSON document of about the same size
// and shape (the same pages, declarations, commands and texts as nested
// objects and arrays; the same labels and translations) into its DOM, a
// measure for structured text read into objects.  Each iteration parses from
// memory into fresh objects; deleting them is not timed on either side.
// Every input is parsed once and checked before timing.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "Sources/DObject.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

constexpr size_t kTargetBytes = 2u << 20;
constexpr int kDeclarationsPerPage = 30;

// ---- Generated inputs --------------------------------------------------------------

// A text of `length` characters from a fixed word list, varied by `seed`.
std::string Prose(size_t length, int seed) {
    static const char* const kWords[] = {"the",  "picture", "opens", "a",     "door",   "into",  "garden",
                                         "with", "light",   "and",   "sound", "behind", "every", "window"};
    std::string text;
    for (int i = seed; text.size() < length; ++i) {
        if (!text.empty()) text += ' ';
        text += kWords[static_cast<unsigned>(i * 7 + seed) % (sizeof kWords / sizeof *kWords)];
    }
    text.resize(length);
    return text;
}

struct Inputs {
    std::string pageScript;
    std::string pageJson;
    int pages = 0;
    std::string stringTable;
    std::string stringJson;
    int strings = 0;
};

void AddPage(Inputs& in, int p) {
    const std::string page = "page" + std::to_string(p);
    const std::string next = "page" + std::to_string(p + 1);
    std::string& s = in.pageScript;
    std::string& j = in.pageJson;
    if (p > 0) s += "EOF\n";
    const std::string intro = Prose(160, p);
    s += "PAGE('" + page + "') = SIZE(800, 600), KEYSET(2),\n  INIT(CALL(setup, '" + intro + "'), WAIT(250))\n";
    j += std::string(p > 0 ? ",\n" : "") + "{\"page\":\"" + page + "\",\"size\":[800,600],\"keyset\":2,\"init\":[" +
         "{\"call\":\"setup\",\"parameter\":\"" + intro + "\"},{\"wait\":250}],\"declarations\":[";
    for (int d = 0; d < kDeclarationsPerPage; ++d) {
        const std::string name = std::to_string(d);
        if (d > 0) j += ',';
        switch (d % 3) {
        case 0: {
            const std::string tip = Prose(120, p + d);
            const std::string line = Prose(90, p * 3 + d);
            s += "BUTTON('b" + name + "') = POS(" + std::to_string(d * 20) + ", " + std::to_string(d * 10) +
                 "), ACTNAME('b" + name + "_act'), STEP(1, 2),\n"
                 "  CLICK(STARTSOUND('click', CHANNEL(2)), CALL(pressed, 'b" + name + "'), WAIT(500),\n"
                 "    BUBBLE('" + tip + "', '" + line + "', \"" + line + "\\n\"(5, 7)), GOTO(" + next + ", 'start'))\n";
            j += "{\"button\":\"b" + name + "\",\"pos\":[" + std::to_string(d * 20) + "," + std::to_string(d * 10) +
                 "],\"actname\":\"b" + name + "_act\",\"step\":[1,2],\"click\":[{\"startsound\":\"click\",\"channel\":2},"
                 "{\"call\":\"pressed\",\"parameter\":\"b" + name + "\"},{\"wait\":500},{\"bubble\":\"" + tip +
                 "\",\"lines\":[{\"text\":\"" + line + "\"},{\"text\":\"" + line + "\\n\",\"at\":[5,7]}]},"
                 "{\"goto\":\"" + next + "\",\"label\":\"start\"}]}";
            break;
        }
        case 1:
            s += "OBJECT('o" + name + "') = POS(" + std::to_string(d) + ", -4), ZORDER(" + std::to_string(d) +
                 "), DELAY(40*3), DEAD(OBJECT('o" + name + "_end'), STOPSOUND('loop'), RETURN)\n";
            j += "{\"object\":\"o" + name + "\",\"pos\":[" + std::to_string(d) + ",-4],\"zorder\":" + std::to_string(d) +
                 ",\"delay\":120,\"dead\":[{\"object\":\"o" + name + "_end\"},{\"stopsound\":\"loop\"},{\"return\":true}]}";
            break;
        default:
            s += "DIALOG('d" + name + "') = BUTTON('b" + std::to_string(d - 2) + "'), OBJECT('o" + std::to_string(d - 1) +
                 "')\n";
            j += "{\"dialog\":\"d" + name + "\",\"members\":[{\"button\":\"b" + std::to_string(d - 2) +
                 "\"},{\"object\":\"o" + std::to_string(d - 1) + "\"}]}";
            break;
        }
    }
    j += "]}";
}

void AddString(Inputs& in, int i) {
    const std::string label = "LABEL_" + std::to_string(i);
    const std::string english = Prose(60 + static_cast<size_t>(i * 37) % 240, i);
    const std::string german = Prose(60 + static_cast<size_t>(i * 53) % 240, i + 1);
    const std::string french = Prose(60 + static_cast<size_t>(i * 71) % 240, i + 2);
    in.stringTable += label + " = ENGLISH('" + english + "'),\n  GERMAN(\"" + german + "\\n\"), FRENCH('" + french +
                      "' \"\\x41\");\n";
    in.stringJson += std::string(i > 0 ? ",\n" : "") + "{\"label\":\"" + label + "\",\"english\":\"" + english +
                     "\",\"german\":\"" + german + "\\n\",\"french\":\"" + french + "\\u0041\"}";
}

const Inputs& TheInputs() {
    static const Inputs inputs = [] {
        Inputs in;
        in.pageJson = "{\"pages\":[";
        while (in.pageScript.size() < kTargetBytes) AddPage(in, in.pages++);
        in.pageJson += "]}";
        in.stringJson = "{\"strings\":[";
        while (in.stringTable.size() < kTargetBytes) AddString(in, in.strings++);
        in.stringTable += "ENDOFFILE\n";
        in.stringJson += "]}";
        return in;
    }();
    return inputs;
}

// ---- The engine's parsers ----------------------------------------------------------

// The source text as an input stream without a copy; the parser deletes it.
class MemoryStream : public std::istream {
public:
    explicit MemoryStream(const std::string& text) : std::istream(&buffer_) {
        char* begin = const_cast<char*>(text.data());
        buffer_.Set(begin, begin + text.size());
    }

private:
    struct Buffer : std::streambuf {
        void Set(char* begin, char* end) { setg(begin, begin, end); }
    };
    Buffer buffer_;
};

struct Parsed {
    std::unique_ptr<Project> project;
    int result = -1;
};

Parsed ParsePageScript(const std::string& text) {
    Parsed parsed{std::make_unique<Project>()};
    DObject::UseMemoryPool(nullptr);
    auto* page = new DynaPage(nullptr);  // the project's
    parsed.project->AddPage(page);
    page->SetProject(parsed.project.get());
    pages parser;
    parser.m_bErrorBox = 0;
    parser.SetProject(parsed.project.get());
    parser.SetPage(page);
    parser.SetIStream(*new MemoryStream(text));
    parsed.result = parser.yyparse();
    return parsed;
}

Parsed ParseStringTable(const std::string& text) {
    Parsed parsed{std::make_unique<Project>()};
    DObject::UseMemoryPool(nullptr);
    strings parser;
    parser.m_bErrorBox = 0;
    parser.SetProject(parsed.project.get());
    parser.SetIStream(*new MemoryStream(text));
    parsed.result = parser.yyparse();
    return parsed;
}

// The checks before timing: accepted, with every page or string in place.
std::string CheckPages(const Parsed& parsed, int pages) {
    if (parsed.result != 0) return "page script rejected: " + std::to_string(parsed.result);
    if (parsed.project->GetPages()->GetCount() != pages) return "page count differs";
    auto* last = static_cast<DynaPage*>(parsed.project->GetPages()->GetTail());
    if (last->GetPageName() != "page" + std::to_string(pages - 1)) return "last page misnamed";
    if (last->QueryDynamicButtons()->size() != static_cast<size_t>((kDeclarationsPerPage + 2) / 3)) return "buttons missing";
    return {};
}

std::string CheckStrings(const Parsed& parsed, int strings) {
    if (parsed.result != 0) return "string table rejected: " + std::to_string(parsed.result);
    if (parsed.project->GetLocStringListPtr()->size() != static_cast<size_t>(strings)) return "string count differs";
    return {};
}

// Called after the parsed objects are deleted, outside the timing on both
// sides: the C library's heap consolidates the small blocks just freed at its
// next large request, which would otherwise land in the next timed parse.
// That work belongs to the deletion.
void SettleHeap() {
    auto large = std::make_unique<char[]>(64u << 10);
    benchmark::DoNotOptimize(large.get());
}

template <typename ParseFn, typename CheckFn>
void RunEngine(benchmark::State& state, const std::string& text, int count, ParseFn parse, CheckFn check) {
    if (const std::string error = check(parse(text), count); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Parsed parsed = parse(text);
        benchmark::DoNotOptimize(parsed.result);
        state.PauseTiming();
        parsed.project.reset();
        SettleHeap();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["source_bytes"] = static_cast<double>(text.size());
}

void BM_PageScriptParse(benchmark::State& state) {
    const Inputs& in = TheInputs();
    RunEngine(state, in.pageScript, in.pages, ParsePageScript, CheckPages);
}

void BM_StringTableParse(benchmark::State& state) {
    const Inputs& in = TheInputs();
    RunEngine(state, in.stringTable, in.strings, ParseStringTable, CheckStrings);
}

// ---- RapidJSON ---------------------------------------------------------------------

void RunRapidJson(benchmark::State& state, const std::string& text, const char* array, int count) {
    {
        rapidjson::Document check;
        check.Parse(text.c_str(), text.size());
        if (check.HasParseError()) {
            state.SkipWithError(rapidjson::GetParseError_En(check.GetParseError()));
            return;
        }
        if (!check.HasMember(array) || check[array].Size() != static_cast<rapidjson::SizeType>(count)) {
            state.SkipWithError("JSON entry count differs");
            return;
        }
    }
    for (auto _ : state) {
        auto document = std::make_unique<rapidjson::Document>();
        document->Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document->HasParseError());
        state.PauseTiming();
        document.reset();
        SettleHeap();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["source_bytes"] = static_cast<double>(text.size());
}

void BM_RapidJsonPagesDom(benchmark::State& state) {
    const Inputs& in = TheInputs();
    RunRapidJson(state, in.pageJson, "pages", in.pages);
}

void BM_RapidJsonStringsDom(benchmark::State& state) {
    const Inputs& in = TheInputs();
    RunRapidJson(state, in.stringJson, "strings", in.strings);
}

}  // namespace

BENCHMARK(BM_PageScriptParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonPagesDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTableParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonStringsDom)->Unit(benchmark::kMillisecond);
