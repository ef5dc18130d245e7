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
// Before timing, both sides parse their input once and must read the same
// content: every page with its name, its buttons, objects and dialogs, every
// label with its three translations (escapes decoded).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "Sources/DObject.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "bench/support/WorkMismatch.h"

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

// Called after the parsed objects are deleted, outside the timing on both
// sides: the C library's heap consolidates the small blocks just freed at its
// next large request, which would otherwise land in the next timed parse.
// That work belongs to the deletion.
void SettleHeap() {
    auto large = std::make_unique<char[]>(64u << 10);
    benchmark::DoNotOptimize(large.get());
}

template <typename ParseFn>
void RunEngine(benchmark::State& state, const std::string& text, ParseFn parse) {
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

// ---- RapidJSON ---------------------------------------------------------------------

void RunRapidJson(benchmark::State& state, const std::string& text) {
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

// ---- The same content on both sides ------------------------------------------------

// A page as read: its name, the names of its buttons and objects (sorted)
// and its number of dialogs.
struct PageContent {
    std::string name;
    std::vector<std::string> buttons, objects;
    int dialogs = 0;
    bool operator==(const PageContent&) const = default;
    std::string Text() const {
        const auto names = [](const std::vector<std::string>& list) {
            std::string text;
            for (const std::string& name : list) text += (text.empty() ? "" : " ") + name;
            return text;
        };
        return "page \"" + name + "\" with buttons [" + names(buttons) + "], objects [" + names(objects) + "], " +
               std::to_string(dialogs) + " dialogs";
    }
};

// A label as read, with its translations.
struct StringContent {
    std::string label, english, german, french;
    bool operator==(const StringContent&) const = default;
    std::string Text() const {
        return "label \"" + label + "\": \"" + english + "\" / \"" + german + "\" / \"" + french + "\"";
    }
};

template <class Map>
std::vector<std::string> Names(const Map& map) {
    std::vector<std::string> names;
    for (const auto& entry : map) names.push_back(entry.first);
    return names;
}

std::vector<PageContent> EnginePages(Project& project) {
    std::vector<PageContent> pages;
    CObList* list = project.GetPages();
    POSITION at = list->GetHeadPosition();
    for (int n = list->GetCount(); n > 0; --n) {
        auto* page = static_cast<DynaPage*>(list->GetNext(at));
        pages.push_back({page->GetPageName(), Names(*page->QueryDynamicButtons()), Names(*page->QueryDynamicObjects()),
                         page->QueryDynamicDialogs()->GetCount()});
    }
    return pages;
}

std::vector<PageContent> JsonPages(const rapidjson::Document& document) {
    std::vector<PageContent> pages;
    for (const auto& page : document["pages"].GetArray()) {
        PageContent& content = pages.emplace_back();
        content.name = page["page"].GetString();
        for (const auto& declaration : page["declarations"].GetArray()) {
            if (declaration.HasMember("button")) content.buttons.emplace_back(declaration["button"].GetString());
            if (declaration.HasMember("object")) content.objects.emplace_back(declaration["object"].GetString());
            if (declaration.HasMember("dialog")) ++content.dialogs;
        }
        std::sort(content.buttons.begin(), content.buttons.end());
        std::sort(content.objects.begin(), content.objects.end());
    }
    return pages;
}

// Sorted by label, as the project's map keeps them.
std::vector<StringContent> EngineStrings(Project& project) {
    std::vector<StringContent> strings;
    for (const auto& [label, string] : *project.GetLocStringListPtr()) {
        strings.push_back({label, static_cast<const char*>(string->GetEnglish()),
                           static_cast<const char*>(string->GetGerman()),
                           static_cast<const char*>(string->GetFrench())});
    }
    return strings;
}

std::vector<StringContent> JsonStrings(const rapidjson::Document& document) {
    std::vector<StringContent> strings;
    for (const auto& entry : document["strings"].GetArray()) {
        strings.push_back({entry["label"].GetString(), entry["english"].GetString(), entry["german"].GetString(),
                           entry["french"].GetString()});
    }
    std::sort(strings.begin(), strings.end(),
              [](const StringContent& a, const StringContent& b) { return a.label < b.label; });
    return strings;
}

// The first entry where the engine's and RapidJSON's readings differ; empty
// when they are the same and `count` long.
template <class Content>
std::string FirstDifference(const std::vector<Content>& engine, const std::vector<Content>& json, int count) {
    if (engine.size() != static_cast<size_t>(count) || json.size() != static_cast<size_t>(count))
        return "entries read: " + std::to_string(engine.size()) + " by the engine, " + std::to_string(json.size()) +
               " by RapidJSON, " + std::to_string(count) + " written";
    for (size_t i = 0; i < engine.size(); ++i) {
        if (!(engine[i] == json[i]))
            return "entry " + std::to_string(i) + ": the engine read " + engine[i].Text() + ", RapidJSON " +
                   json[i].Text();
    }
    return {};
}

// Parses the engine's source and the JSON once and compares what each read;
// on a difference (or a rejected source) the benchmark stops with it.
template <typename ParseFn, typename EngineRead, typename JsonRead>
bool SameContent(benchmark::State& state, const std::string& source, const std::string& json, int count, ParseFn parse,
                 EngineRead engineRead, JsonRead jsonRead) {
    std::string difference;
    const Parsed parsed = parse(source);
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (parsed.result != 0)
        difference = "the engine rejected its source: " + std::to_string(parsed.result);
    else if (document.HasParseError())
        difference =
            std::string("RapidJSON rejected its source: ") + rapidjson::GetParseError_En(document.GetParseError());
    else
        difference = FirstDifference(engineRead(*parsed.project), jsonRead(document), count);
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

bool SamePages(benchmark::State& state) {
    const Inputs& in = TheInputs();
    return SameContent(state, in.pageScript, in.pageJson, in.pages, ParsePageScript, EnginePages, JsonPages);
}

bool SameStrings(benchmark::State& state) {
    const Inputs& in = TheInputs();
    return SameContent(state, in.stringTable, in.stringJson, in.strings, ParseStringTable, EngineStrings, JsonStrings);
}

// ---- The benchmarks ----------------------------------------------------------------

void BM_PageScriptParse(benchmark::State& state) {
    if (SamePages(state)) RunEngine(state, TheInputs().pageScript, ParsePageScript);
}

void BM_StringTableParse(benchmark::State& state) {
    if (SameStrings(state)) RunEngine(state, TheInputs().stringTable, ParseStringTable);
}

void BM_RapidJsonPagesDom(benchmark::State& state) {
    if (SamePages(state)) RunRapidJson(state, TheInputs().pageJson);
}

void BM_RapidJsonStringsDom(benchmark::State& state) {
    if (SameStrings(state)) RunRapidJson(state, TheInputs().stringJson);
}

}  // namespace

BENCHMARK(BM_PageScriptParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonPagesDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTableParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonStringsDom)->Unit(benchmark::kMillisecond);
