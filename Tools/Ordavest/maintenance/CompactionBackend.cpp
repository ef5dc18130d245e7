/*
 * Keeps the process-wide choice of copy backends and test hooks, and turns failures into text for
 * the log. A compaction asks for the first backend and goes to the second when no usable copy came
 * of it. The three pointers are plain globals without a lock, and null means the built-in backend
 * or no hooks.
 */
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

#include "Platform/com/Bstr.h"
#include "Platform/com/ErrorInfo.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/maintenance/BackupBackend.h"
#include "Tools/Ordavest/maintenance/VacuumIntoBackend.h"

namespace {

CompactionBackend* g_first = nullptr;
CompactionBackend* g_second = nullptr;
CompactionHooks* g_compactionHooks = nullptr;

// The installer's error records are read from 1 to 8, each message into a
// buffer of 100 characters.
constexpr std::size_t kMaxRecords = 8;
constexpr std::size_t kRecordMessage = 99;

}  // namespace

std::string TakeLayerErrorDescription() {
    IErrorInfo* info = nullptr;
    std::string text;
    // Without an error object the call answers S_FALSE, so only S_OK brings a reference, which is
    // released below.
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR description = nullptr;
        if (info->GetDescription(&description) == S_OK) text = platform::com::Cp1252FromBstr(description);
        // A null BSTR is accepted here, so a failed GetDescription needs no branch of its own.
        SysFreeString(description);
        info->Release();
    }
    return text;
}

void WriteInstallerRecords(const std::vector<CompactionRecord>& records) {
    for (std::size_t i = 0; i < records.size() && i < kMaxRecords; ++i) {
        const std::string message = records[i].message.substr(0, kRecordMessage);
        WY_TRACE(1, "Rec: %d: %d, %x (%s)\n", static_cast<int>(i + 1), 0, static_cast<unsigned>(records[i].code),
                 message.c_str());
    }
}

void SetCompactionBackends(CompactionBackend* first, CompactionBackend* second) {
    g_first = first;
    g_second = second;
}

CompactionBackend& FirstCompactionBackend() {
    static VacuumIntoBackend own;
    // The static object lives until the process ends, so the reference stays valid after the call.
    return g_first != nullptr ? *g_first : own;
}

CompactionBackend& SecondCompactionBackend() {
    static BackupBackend own;
    return g_second != nullptr ? *g_second : own;
}

CompactionHooks* SetCompactionHooks(CompactionHooks* hooks) {
    CompactionHooks* previous = g_compactionHooks;
    g_compactionHooks = hooks;
    return previous;
}

CompactionHooks* CurrentCompactionHooks() { return g_compactionHooks; }
