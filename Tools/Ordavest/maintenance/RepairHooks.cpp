#include "Tools/Ordavest/maintenance/RepairHooks.h"

namespace {

RepairHooks* g_hooks = nullptr;

}  // namespace

RepairHooks* SetRepairHooks(RepairHooks* hooks) {
    RepairHooks* previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

int RepairHookAt(RepairStep step) { return g_hooks != nullptr ? g_hooks->At(step) : 0; }
