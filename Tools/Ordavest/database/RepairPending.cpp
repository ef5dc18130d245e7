/*
 * Sends the call through an atomic function pointer, with NotBuilt standing in while it is null.
 */
#include "Tools/Ordavest/database/RepairPending.h"

#include <atomic>

namespace {

int NotBuilt(const char*) { return -1; }

std::atomic<MarkRepairPendingFunction> g_function{nullptr};

}  // namespace

int MarkRepairPending(const char* databasePath) {
    // Loaded once, so a swap between the test and the call cannot make it null.
    const MarkRepairPendingFunction function = g_function.load();
    return function != nullptr ? function(databasePath) : NotBuilt(databasePath);
}

MarkRepairPendingFunction SetMarkRepairPendingFunction(MarkRepairPendingFunction function) {
    return g_function.exchange(function);
}
