// A script's call of a page function by name, looked up through the page-class
// registry, against a std::unordered_map lookup of the same name.  The page's
// class has five base classes above it; each of the six class records lists
// 13-16 functions (nodes linked as the registry's initialisers link them).
// Measured: one lookup of a function defined only in the fifth base (five
// records deep, so the five lists below it are walked to their ends first),
// by FindPageFunction and by FindPageCallable (which also walks each record's
// empty value-function list), and for scale one lookup of a function of the
// page's own record.  The peer: the same name found in a std::unordered_map
// from name to member-function pointer holding the functions of all six
// records flattened (transparent hashing, so the lookup builds no string).
// Before timing, every name of the six records and one unknown name are
// looked up all three ways, which must give the same function (each record's
// functions are a member of its own) or none.
#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "bench/support/WorkMismatch.h"

namespace {

class BenchPage : public Page {
public:
    BenchPage() : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    // The function of the record `Record` from the page's own class.
    template <int Record>
    void Call(const char* param) {
        benchmark::DoNotOptimize(param);
    }
};

// The records from the page's own class (first) to its fifth base (last),
// each with its function names in the order of registration.  The lists run
// in reverse, so the wanted names sit near the middle of their lists.
struct RecordSpec {
    const char* name;
    std::vector<const char*> functions;
};
const std::array<RecordSpec, 6> kRecords = {{
    {"QuizPage",
     {"CheckAnswer", "ShowHint", "HideHint", "NextQuestion", "PreviousQuestion", "ResetQuiz", "SetScore", "AddScore",
      "ShowResult", "StartTimer", "StopTimer", "SetQuestionSet", "ShuffleAnswers", "LockAnswers"}},
    {"FormPage",
     {"SetFieldText", "ClearFields", "FocusField", "ValidateForm", "SubmitForm", "SetFieldColor", "EnableField",
      "DisableField", "SelectChoice", "SetCheckBox", "SetTabOrder", "ShowCaret", "HideCaret"}},
    {"ScrollPage",
     {"ScrollTo", "ScrollBy", "ScrollToTop", "ScrollToEnd", "SetScrollRange", "SetScrollSpeed", "ShowScrollBar",
      "HideScrollBar", "SetLineHeight", "PageUp", "PageDown", "SetViewport", "CenterOn"}},
    {"MediaPage",
     {"PlaySound", "StopSound", "PauseSound", "SetVolume", "FadeVolume", "PlayVideo", "StopVideo", "PauseVideo",
      "SeekVideo", "SetVideoRect", "LoopSound", "SetBalance", "MuteAll", "UnmuteAll", "PreloadSound"}},
    {"AnimatedPage",
     {"StartAnimation", "StopAnimation", "SetFrame", "NextFrame", "PreviousFrame", "SetFrameRate", "MoveSprite",
      "ShowSprite", "HideSprite", "SetSpritePicture", "FadeIn", "FadeOut", "SetPath", "FollowPath", "SetZOrder"}},
    {"ScriptPage",
     {"Show", "Hide", "MoveTo", "SetText", "SetFont", "SetColor", "SetBackground", "Redraw", "Wait", "GotoPage",
      "OpenPage", "ClosePage", "SetCursor", "Beep", "SetTimer", "KillTimer"}},
}};
constexpr const char* kOwnName = "ShowResult";      // 0 deep
constexpr const char* kDeepName = "SetBackground";  // 5 deep
constexpr const char* kUnknownName = "SetWallpaper";

const std::array<PageFunction, 6> kRecordFunctions = {
    static_cast<PageFunction>(&BenchPage::Call<0>), static_cast<PageFunction>(&BenchPage::Call<1>),
    static_cast<PageFunction>(&BenchPage::Call<2>), static_cast<PageFunction>(&BenchPage::Call<3>),
    static_cast<PageFunction>(&BenchPage::Call<4>), static_cast<PageFunction>(&BenchPage::Call<5>)};

// Hashes std::string keys and looked-up std::string_view alike.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct Registry {
    std::array<PageListNode, 6> records{};
    std::deque<PageFuncNode> nodes;  // stable addresses
    std::unordered_map<std::string, PageFunction, NameHash, std::equal_to<>> flat;

    Registry() {
        for (std::size_t i = 0; i < kRecords.size(); ++i) {
            records[i].m_pszName = kRecords[i].name;
            records[i].m_pBase = i + 1 < kRecords.size() ? &records[i + 1] : nullptr;
            for (const char* function : kRecords[i].functions) {
                PageFuncNode& node = nodes.emplace_back();
                node.m_pszName = function;
                node.m_pFunction = kRecordFunctions[i];
                PageListInitializer::LinkAtFront(records[i].m_pFuncs, &node);
                flat.emplace(function, node.m_pFunction);
            }
        }
    }
};

const Registry& TheRegistry() {
    static const Registry registry;
    return registry;
}

// The record whose function an answer is (0 to 5), or -1 for none.
int RecordOf(PageFunction function) {
    for (std::size_t i = 0; i < kRecordFunctions.size(); ++i) {
        if (function != nullptr && function == kRecordFunctions[i]) return static_cast<int>(i);
    }
    return -1;
}
int RecordOf(const PageFuncNode* node) { return node != nullptr ? RecordOf(node->m_pFunction) : -1; }

// True when the three lookups answer every name alike; otherwise the
// benchmark stops with the first name they differ on.
bool SameAnswers(benchmark::State& state) {
    const Registry& registry = TheRegistry();
    const PageListNode* page = &registry.records[0];
    std::vector<const char*> names{kUnknownName};
    for (const RecordSpec& record : kRecords)
        names.insert(names.end(), record.functions.begin(), record.functions.end());
    for (const char* name : names) {
        const int function = RecordOf(FindPageFunction(page, &PageListNode::m_pFuncs, name));
        const PageCallable callable = FindPageCallable(page, name);
        const int callableRecord = callable.m_pValueFunction == nullptr ? RecordOf(callable.m_pFunction) : -2;
        const auto entry = registry.flat.find(std::string_view(name));
        const int mapped = entry != registry.flat.end() ? RecordOf(entry->second) : -1;
        if (function != callableRecord || function != mapped) {
            benchsupport::StopOnMismatch(state, std::string("\"") + name + "\": FindPageFunction answers record " +
                                                    std::to_string(function) + ", FindPageCallable " +
                                                    std::to_string(callableRecord) + ", the map " +
                                                    std::to_string(mapped) + " (-1: none, -2: a value function)");
            return false;
        }
    }
    return true;
}

// The wanted name as a script hands it over: text the compiler cannot see.
const char* RuntimeName(const std::string& name) {
    const char* text = name.c_str();
    benchmark::DoNotOptimize(text);
    return text;
}

void BM_FindPageFunction(benchmark::State& state, const char* wanted) {
    if (!SameAnswers(state)) return;
    const PageListNode* page = &TheRegistry().records[0];
    const std::string name = wanted;
    for (auto _ : state) {
        PageFuncNode* found = FindPageFunction(page, &PageListNode::m_pFuncs, RuntimeName(name));
        benchmark::DoNotOptimize(found);
    }
    if (FindPageFunction(page, &PageListNode::m_pFuncs, wanted) == nullptr) state.SkipWithError("not found");
}
BENCHMARK_CAPTURE(BM_FindPageFunction, own_record, kOwnName);
BENCHMARK_CAPTURE(BM_FindPageFunction, fifth_base, kDeepName);

void BM_FindPageCallable(benchmark::State& state, const char* wanted) {
    if (!SameAnswers(state)) return;
    const PageListNode* page = &TheRegistry().records[0];
    const std::string name = wanted;
    for (auto _ : state) {
        PageCallable found = FindPageCallable(page, RuntimeName(name));
        benchmark::DoNotOptimize(found);
    }
    if (FindPageCallable(page, wanted).m_pFunction == nullptr) state.SkipWithError("not found");
}
BENCHMARK_CAPTURE(BM_FindPageCallable, own_record, kOwnName);
BENCHMARK_CAPTURE(BM_FindPageCallable, fifth_base, kDeepName);

void BM_Peer_UnorderedMapFind(benchmark::State& state, const char* wanted) {
    if (!SameAnswers(state)) return;
    const auto& flat = TheRegistry().flat;
    const std::string name = wanted;
    for (auto _ : state) {
        auto found = flat.find(std::string_view(RuntimeName(name)));
        benchmark::DoNotOptimize(found);
    }
    if (flat.find(std::string_view(wanted)) == flat.end()) state.SkipWithError("not found");
}
BENCHMARK_CAPTURE(BM_Peer_UnorderedMapFind, own_record, kOwnName);
BENCHMARK_CAPTURE(BM_Peer_UnorderedMapFind, fifth_base, kDeepName);

}  // namespace
