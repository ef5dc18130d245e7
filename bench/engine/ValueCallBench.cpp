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
// Before timing, each side runs one round and both must have called the
// function 10^6 times with the parameter 7.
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
#include "bench/support/WorkMismatch.h"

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

// The page and its sequence of 1,000 calls.
class ScriptCalls {
public:
    ScriptCalls() {
        for (int i = 0; i < kCommands; ++i) {
            auto* call = new DynaCall("Value");
            call->SetCallParm(new SimpString("7"));
            sequence_.AddCom(call);
        }
    }
    // 10^6 calls.
    void Round() {
        for (int run = 0; run < kRuns; ++run) sequence_.Execute(&page_, nullptr, DynaSeq::kPage);
    }
    long Sum() const { return page_.calls; }

private:
    BenchPage page_;
    DynaSeq sequence_;
};

long g_luaCalls = 0;

int LuaValue(lua_State* lua) {
    g_luaCalls += std::atoi(luaL_checkstring(lua, 1));
    lua_pushinteger(lua, -1);
    return 1;
}

// A Lua state with Value registered and the chunk of 10^6 calls loaded.
class LuaCalls {
public:
    LuaCalls() {
        luaL_openlibs(lua_.get());
        lua_register(lua_.get(), "Value", &LuaValue);
        if (luaL_loadstring(lua_.get(), "for i = 1, 1000000 do Value(\"7\") end") == LUA_OK)
            chunk_ = luaL_ref(lua_.get(), LUA_REGISTRYINDEX);
        g_luaCalls = 0;
    }
    bool Loaded() const { return chunk_ != LUA_NOREF; }
    // 10^6 calls; false when the chunk fails.
    bool Round() {
        lua_rawgeti(lua_.get(), LUA_REGISTRYINDEX, chunk_);
        return lua_pcall(lua_.get(), 0, 0, 0) == LUA_OK;
    }
    long Sum() const { return g_luaCalls; }

private:
    std::unique_ptr<lua_State, void (*)(lua_State*)> lua_{luaL_newstate(), &lua_close};
    int chunk_ = LUA_NOREF;
};

// True when one round on each side sums the same parameters over the same
// number of calls (7 x 10^6); otherwise the benchmark stops with both sums.
bool SameCalls(benchmark::State& state) {
    ScriptCalls script;
    script.Round();
    LuaCalls lua;
    const bool ran = lua.Loaded() && lua.Round();
    const long expected = 7L * kCommands * kRuns;
    if (ran && script.Sum() == expected && lua.Sum() == expected) return true;
    benchsupport::StopOnMismatch(state, "one round's parameters sum to " + std::to_string(script.Sum()) +
                                            " in the script, " +
                                            (ran ? std::to_string(lua.Sum()) : "nothing (the chunk failed)") +
                                            " in Lua; expected " + std::to_string(expected));
    return false;
}

void BM_ScriptValueCalls(benchmark::State& state) {
    if (!SameCalls(state)) return;
    ScriptCalls script;
    for (auto _ : state) script.Round();
    if (script.Sum() != 7L * kCommands * kRuns * static_cast<long>(state.iterations())) {
        state.SkipWithError("calls missing");
    }
    state.SetItemsProcessed(state.iterations() * kCommands * kRuns);
}
BENCHMARK(BM_ScriptValueCalls)->Unit(benchmark::kMillisecond);

void BM_LuaCFunctionCalls(benchmark::State& state) {
    if (!SameCalls(state)) return;
    LuaCalls lua;
    for (auto _ : state) {
        if (!lua.Round()) state.SkipWithError("chunk failed");
    }
    if (lua.Sum() != 7L * 1000000 * static_cast<long>(state.iterations())) state.SkipWithError("calls missing");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LuaCFunctionCalls)->Unit(benchmark::kMillisecond);

}  // namespace
