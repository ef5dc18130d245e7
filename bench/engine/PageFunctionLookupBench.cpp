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

namespace {

class BenchPage : public Page {
public:
    BenchPage() : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    void Call(const char* param) { benchmark::DoNotOptimize(param); }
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
                node.m_pFunction = static_cast<PageFunction>(&BenchPage::Call);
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

// The wanted name as a script hands it over: text the compiler cannot see.
const char* RuntimeName(const std::string& name) {
    const char* text = name.c_str();
    benchmark::DoNotOptimize(text);
    return text;
}

void BM_FindPageFunction(benchmark::State& state, const char* wanted) {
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
