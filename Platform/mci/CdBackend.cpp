/*
 * Lists, adds, finds and selects CD backends by passing each call to one process-wide
 * BackendChoice, whose built-in table holds the single entry "linux".
 */
#include "Platform/mci/CdBackend.h"

#include "Platform/mci/linux/LinuxCdBackend.h"

namespace platform::mci {

namespace {

platform::BackendChoice<CdBackend>& Choice() {
    // Allocated once and never deleted, so it stays usable while static destructors run.
    static auto* choice = new platform::BackendChoice<CdBackend>(
        "OZMAR_CD_BACKEND", {{"linux", [] { return std::unique_ptr<CdBackend>(new LinuxCdBackend); }}});
    return *choice;
}

}  // namespace

std::vector<CdBackendEntry> CdBackendTable() { return Choice().Table(); }
void AddCdBackend(const CdBackendEntry& entry) { Choice().Add(entry); }
CdBackend* CdBackendNamed(std::string_view name) { return Choice().Named(name); }
CdBackend& CurrentCdBackend() { return Choice().Current(); }
CdBackend* SelectCdBackend(CdBackend* backend) { return Choice().Select(backend); }

}  // namespace platform::mci
