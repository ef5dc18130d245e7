// A script's Call of a value function, through the interpreter, against Lua
// 5.4 calling a C function.  The page's class has five base classes above
// it; each class record lists four procedures and four value functions, and
// the called value function is in the fifth base's list (so the lookup walks
// both lists of the five records below it).  Measured: one run of a sequence
// of 1,000 Call("Value", "7") commands, 1,000 times: 10^6 calls, each with
// its parameter rendered, the page's (empty) component offered the call
// first, the function looked up by name and called on the page.  The value
// function answers -1, so no call makes the run wait.  The peer: a Lua chunk
// that calls a registered C function with the same parameter 10^6 times.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include <lua.hpp>

#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

constexpr int kCommands = 1000;
constexpr int kRuns = 1000;  // kCommands * kRuns = 10^6 calls

class BenchPage : public Page {
public:
    BenchPage() : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    ~BenchPage() override = default;
    LONG Value(const char* param) {
        calls += std::atoi(param);
        return -1;
    }
    void Procedure(const char* param) { benchmark::DoNotOptimize(param); }
    PageListNode* GetPageListNode() override;
    long calls = 0;
};

struct Registry {
    std::array<PageListNode, 6> records{};
    std::deque<PageFuncNode> procedures;  // stable addresses
    std::deque<PageValueFuncNode> values;
    std::deque<std::string> names;

    Registry() {
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].m_pszName = names.emplace_back("Class" + std::to_string(i)).c_str();
            records[i].m_pBase = i + 1 < records.size() ? &records[i + 1] : nullptr;
            for (int f = 0; f < 4; ++f) {
                PageFuncNode& procedure = procedures.emplace_back();
                procedure.m_pszName = names.emplace_back("Do" + std::to_string(i) + "_" + std::to_string(f)).c_str();
                procedure.m_pFunction = static_cast<PageFunction>(&BenchPage::Procedure);
                PageListInitializer::LinkAtFront(records[i].m_pFuncs, &procedure);
                PageValueFuncNode& value = values.emplace_back();
                const bool wanted = i + 1 == records.size() && f == 2;
                value.m_pszName =
                    names.emplace_back(wanted ? "Value" : "Get" + std::to_string(i) + "_" + std::to_string(f)).c_str();
                value.m_pFunction = static_cast<PageValueFunction>(&BenchPage::Value);
                PageListInitializer::LinkAtFront(records[i].m_pValueFuncs, &value);
            }
        }
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

PageListNode* BenchPage::GetPageListNode() { return &TheRegistry().records[0]; }

void BM_ScriptValueCalls(benchmark::State& state) {
    BenchPage page;
    DynaSeq sequence;
    for (int i = 0; i < kCommands; ++i) {
        auto* call = new DynaCall("Value");
        call->SetCallParm(new SimpString("7"));
        sequence.AddCom(call);
    }
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) sequence.Execute(&page, nullptr, DynaSeq::kPage);
    }
    if (page.calls != 7L * kCommands * kRuns * static_cast<long>(state.iterations())) {
        state.SkipWithError("calls missing");
    }
    state.SetItemsProcessed(state.iterations() * kCommands * kRuns);
}
BENCHMARK(BM_ScriptValueCalls)->Unit(benchmark::kMillisecond);

long g_luaCalls = 0;

int LuaValue(lua_State* lua) {
    g_luaCalls += std::atoi(luaL_checkstring(lua, 1));
    lua_pushinteger(lua, -1);
    return 1;
}

void BM_LuaCFunctionCalls(benchmark::State& state) {
    std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), &lua_close);
    luaL_openlibs(lua.get());
    lua_register(lua.get(), "Value", &LuaValue);
    if (luaL_loadstring(lua.get(), "for i = 1, 1000000 do Value(\"7\") end") != LUA_OK) {
        state.SkipWithError("chunk does not load");
        return;
    }
    const int chunk = luaL_ref(lua.get(), LUA_REGISTRYINDEX);
    g_luaCalls = 0;
    for (auto _ : state) {
        lua_rawgeti(lua.get(), LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(lua.get(), 0, 0, 0) != LUA_OK) state.SkipWithError("chunk failed");
    }
    if (g_luaCalls != 7L * 1000000 * static_cast<long>(state.iterations())) state.SkipWithError("calls missing");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LuaCFunctionCalls)->Unit(benchmark::kMillisecond);

}  // namespace
