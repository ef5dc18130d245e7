#include "Tools/Ordavest/maintenance/CompactionBackend.h"

#include "Tools/Ordavest/maintenance/BackupBackend.h"
#include "Tools/Ordavest/maintenance/VacuumIntoBackend.h"

namespace {

CompactionBackend* g_first = nullptr;
CompactionBackend* g_second = nullptr;
CompactionHooks* g_hooks = nullptr;

}  // namespace

void SetCompactionBackends(CompactionBackend* first, CompactionBackend* second) {
    g_first = first;
    g_second = second;
}

CompactionBackend& FirstCompactionBackend() {
    static VacuumIntoBackend own;
    return g_first != nullptr ? *g_first : own;
}

CompactionBackend& SecondCompactionBackend() {
    static BackupBackend own;
    return g_second != nullptr ? *g_second : own;
}

CompactionHooks* SetCompactionHooks(CompactionHooks* hooks) {
    CompactionHooks* previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

CompactionHooks* CurrentCompactionHooks() { return g_hooks; }
