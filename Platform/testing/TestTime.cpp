#include "Platform/testing/TestTime.h"

#include <atomic>
#include <cstdint>
#include <deque>

#include "Platform/time/SleepSeam.h"

namespace platform {
namespace {

// The test time in the low 32 bits, with bit 32 set while it holds; one
// word, so that readers on other threads never see half a change.
constexpr uint64_t kTestTimeHeld = uint64_t{1} << 32;
std::atomic<uint64_t> g_heldTestTime{0};

bool ReadTestTime(DWORD* milliseconds) {
    const uint64_t held = g_heldTestTime.load(std::memory_order_acquire);
    if ((held & kTestTimeHeld) == 0) return false;
    *milliseconds = static_cast<DWORD>(held);
    return true;
}

// The pauses each thread asked for, the latest kMaxSleepLog.
constexpr size_t kMaxSleepLog = 256;
thread_local std::deque<DWORD> t_askedSleeps;

void WatchSleep(DWORD milliseconds) {
    if (t_askedSleeps.size() == kMaxSleepLog) t_askedSleeps.pop_front();
    t_askedSleeps.push_back(milliseconds);
}

// Watches the pauses from the start of every program that links the
// library; a second copy of the library in the process leaves the first one
// watching.
bool WatchSleeps() {
    const SleepObserver previous = InstallSleepObserver(&WatchSleep);
    if (previous != nullptr) InstallSleepObserver(previous);
    return true;
}
[[maybe_unused]] const bool kSleepsWatched = WatchSleeps();

}  // namespace

std::vector<DWORD> TakeSleeps() {
    std::vector<DWORD> sleeps(t_askedSleeps.begin(), t_askedSleeps.end());
    t_askedSleeps.clear();
    return sleeps;
}

void SetTestTime(DWORD milliseconds) {
    g_heldTestTime.store(kTestTimeHeld | milliseconds, std::memory_order_release);
    InstallMillisecondClock(&ReadTestTime);
}

void ReleaseTestTime() { g_heldTestTime.store(0, std::memory_order_release); }

}  // namespace platform
