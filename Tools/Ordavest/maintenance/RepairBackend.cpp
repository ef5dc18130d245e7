/*
 * Keeps the process-wide backend pointer, not owned; while it is null, a built-in backend made on
 * first use answers.
 */
#include "Tools/Ordavest/maintenance/RepairBackend.h"

#include "Tools/Ordavest/maintenance/RepairFromPagesBackend.h"

namespace {

RepairBackend* g_backend = nullptr;

}  // namespace

void SetRepairBackend(RepairBackend* backend) { g_backend = backend; }

RepairBackend& CurrentRepairBackend() {
    static RepairFromPagesBackend own;
    return g_backend != nullptr ? *g_backend : own;
}
