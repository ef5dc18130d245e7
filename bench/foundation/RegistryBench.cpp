// Registry calls on a large user store: 50,000 values in one key (about
// 589 KB of store text).  A settled store is answered from the parsed tree;
// the first read after a change parses the file once; a write rewrites it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/registry/Registry.h"

namespace {

constexpr int kValues = 50000;
constexpr const char* kKey = "Software\\Ozmar\\Big";

// The store text with every value "V<i>" set to the digit i % 10, and value
// "V0" set to `first`.
std::string StoreText(char first) {
    std::string text = "OZMAR-REGISTRY 1\n[Software]\n[Software\\Ozmar]\n[Software\\Ozmar\\Big]\n";
    for (int i = 0; i < kValues; ++i) {
        text += 'V' + std::to_string(i) + " sz ";
        text += i == 0 ? first : static_cast<char>('0' + i % 10);
        text += '\n';
    }
    return text;
}

// A user store in a temporary folder for the whole run.
class LargeStore {
public:
    LargeStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "registry-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
        folder_ = pattern;
        file_ = folder_ + "/user.reg";
        setenv("OZMAR_USER_REGISTRY", file_.c_str(), 1);
        setenv("OZMAR_MACHINE_REGISTRY", (folder_ + "/machine.reg").c_str(), 1);
        Rewrite('0');
    }
    ~LargeStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    LargeStore(const LargeStore&) = delete;
    LargeStore& operator=(const LargeStore&) = delete;

    // Changes the file in place, as an editor would.
    void Rewrite(char first) const { std::ofstream(file_, std::ios::binary) << StoreText(first); }

private:
    std::string folder_;
    std::string file_;
};

LargeStore& Store() {
    static LargeStore store;
    return store;
}

// Opens the key, reads one value and closes the key.
void ReadOne(int index) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) std::abort();
    const std::string name = "v" + std::to_string(index);
    char data[16];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        std::abort();
    RegCloseKey(key);
}

void BM_ReadSettledStore(benchmark::State& state) {
    Store().Rewrite('0');
    ReadOne(0);
    // Past the time within which a file that just changed is compared byte
    // for byte at each call.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    int index = 0;
    for (auto _ : state) {
        ReadOne(index);
        index = (index + 7919) % kValues;
    }
}
BENCHMARK(BM_ReadSettledStore);

void BM_FirstReadAfterChange(benchmark::State& state) {
    char first = '0';
    for (auto _ : state) {
        state.PauseTiming();
        first = first == '0' ? '1' : '0';
        Store().Rewrite(first);
        state.ResumeTiming();
        ReadOne(0);
    }
}
BENCHMARK(BM_FirstReadAfterChange)->Unit(benchmark::kMillisecond);

void BM_SetValue(benchmark::State& state) {
    Store().Rewrite('0');
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) std::abort();
    char digit = '0';
    for (auto _ : state) {
        digit = digit == '0' ? '1' : '0';
        if (RegSetValueExA(key, "V0", 0, REG_SZ, reinterpret_cast<const BYTE*>(&digit), 1) != ERROR_SUCCESS)
            std::abort();
    }
    RegCloseKey(key);
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMillisecond);

}  // namespace
