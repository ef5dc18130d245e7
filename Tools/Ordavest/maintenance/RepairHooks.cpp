/*
 * Keeps one process-wide hooks pointer; the setter hands back the previous one so a caller can
 * restore it.
 */
#include "Tools/Ordavest/maintenance/RepairHooks.h"

namespace {

RepairHooks* g_repairHooks = nullptr;

}  // namespace

RepairHooks* SetRepairHooks(RepairHooks* hooks) {
    RepairHooks* previous = g_repairHooks;
    g_repairHooks = hooks;
    return previous;
}

int RepairHookAt(RepairStep step) { return g_repairHooks != nullptr ? g_repairHooks->At(step) : 0; }
