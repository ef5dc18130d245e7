// The repair target: resuming into the target of an interrupted run
// (compacted first when it needs it) or starting over with a new one, and
// the test whether the target needs compaction.
#include <climits>
#include <cstdint>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/ui/MessageBox.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/DatabaseFolderLog.h"
#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/maintenance/RepairRunState.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;
// The target is held below 1,900 MB.
constexpr std::uint64_t kSizeLimit = 1900 * kMegabyte;
// Below this many quanta since the last compaction, a new need warns the
// user that the disk is filling up.
constexpr int kQuantaBeforeWarning = 1000;

// The size of a file in bytes; 0 when it does not exist or cannot be read.
std::uint64_t FileSize(const char* path) {
    platform::File file;
    platform::FileOpenOptions options;
    platform::FileStatus status;
    if (file.Open(platform::NativePath(path), options) != 0 || file.Status(status) != 0) return 0;
    return status.length;
}

int WholeMegabytes(double bytes) {
    const double megabytes = bytes / static_cast<double>(kMegabyte);
    return megabytes >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(megabytes);
}

}  // namespace

bool CADOEngine::NeedsCompaction(WyString path) {
    if (RepairHookAt(RepairStep::MeasureCompaction) > 0) return true;
    // The free space of the file system holding the target's folder (0
    // when it cannot be measured, which leaves the size test alone).
    const std::string text(static_cast<const char*>(path));
    const std::size_t slash = text.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const double freeBytes = GetDiskFreeSpaceBytes(folder.c_str());
    const std::uint64_t size = FileSize(path);
    if (size > kSizeLimit) {
        REPAIR_TRACE(m_log, "DB Repair: destination DB requires compression due to filesize limit (%s is %d MB)",
                     static_cast<const char*>(path), WholeMegabytes(static_cast<double>(size)));
        return true;
    }
    if (freeBytes > 0 && static_cast<double>(size) * 1.1 > freeBytes) {
        REPAIR_TRACE(m_log,
                     "DB Repair: destination DB requires compression due to disk free space low (%s is %d MB, "
                     "freespace is %d MB)",
                     static_cast<const char*>(path), WholeMegabytes(static_cast<double>(size)),
                     WholeMegabytes(freeBytes));
        return true;
    }
    return false;
}

bool CADOEngine::RepairOpenTarget(RepairRunState& run) {
    run.hr = E_FAIL;
    const bool resume = run.nStartTable > 1 || (run.nStartTable == 1 && run.nStartRecord > 0);
    if (resume) {
        try {
            if (!RepairCompressBeforeOpen(run)) return false;
            run.hr = OpenDatabase(ScopedBstr(run.strNewDatabase), &m_ipNewDatabase);
        } catch (...) {
            run.hr = E_FAIL;
        }
        if (SUCCEEDED(run.hr)) return true;
        REPAIR_TRACE(m_log, "Open existing target database %s failed! creating new one and starting with 1st table!",
                     static_cast<const char*>(run.strNewDatabase));
    }
    return RepairStartOver(run);
}

bool CADOEngine::RepairCompressBeforeOpen(RepairRunState& run) {
    if (!NeedsCompaction(run.strNewDatabase)) return true;
    if (GetRepairQuantaCount(run.strDatabase) < kQuantaBeforeWarning) {
        const WyString warning = GetLocalText("ADO_COMPACT_DISK_SPACE");
        REPAIR_TRACE(m_log, "%s", static_cast<const char*>(warning));
        MessageBoxA(nullptr, warning, "", MB_OK);
    }
    SetRepairQuantaCount(run.strDatabase, 0);
    if (SUCCEEDED(CompactDatabase(ScopedBstr(run.strNewDatabase)))) return true;
    REPAIR_TRACE(m_log, "Compress-before-open on target database %s failed!",
                 static_cast<const char*>(run.strNewDatabase));
    run.hr = ExitProperly("ERROR in Compress Target Database %s", run.strNewDatabase);
    return false;
}

bool CADOEngine::RepairStartOver(RepairRunState& run) {
    REPAIR_TRACE(m_log, "starting from the beginning: creating new database %s ",
                 static_cast<const char*>(run.strNewDatabase));
    // The restart file asks for a start over before the old target goes, so
    // a run that ends from here on starts over again.
    WriteRepairStatus(run.strDatabase, 1, 0, 0, -2);
    run.nStartTable = 1;
    run.nStartRecord = 0;
    RepairHookAt(RepairStep::StartOver);
    // The target's log and its index go with it: a log left beside a new
    // file of the same name would be read into it.
    for (const char* suffix : {"", ".journal", "-wal", "-shm"})
        DeleteFileA(run.strNewDatabase + suffix);

    run.bException = false;
    try {
        run.hr = CreateDatabase(ScopedBstr(run.strNewDatabase), &m_ipNewDatabase);
    } catch (...) {
        run.bException = true;
    }
    if (run.bException) {
        run.hr = ExitProperly("EXCEPTION in Create Target Database %s", run.strNewDatabase);
        return false;
    }
    if (FAILED(run.hr)) {
        run.hr = ExitProperly("Create Target Database %s failed!", run.strNewDatabase);
        return false;
    }
    return true;
}
