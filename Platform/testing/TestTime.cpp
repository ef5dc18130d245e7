#include "Platform/testing/TestTime.h"

#include <atomic>
#include <cstdint>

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

}  // namespace

void SetTestTime(DWORD milliseconds) {
    g_heldTestTime.store(kTestTimeHeld | milliseconds, std::memory_order_release);
    InstallMillisecondClock(&ReadTestTime);
}

void ReleaseTestTime() { g_heldTestTime.store(0, std::memory_order_release); }

}  // namespace platform
