/*
 * Passes a compaction on to BackupInto with both names made native paths, returns its result
 * unchanged and leaves the records untouched.
 */
#include "Tools/Ordavest/maintenance/BackupBackend.h"

#include "Platform/ado/AdoCompaction.h"
#include "Platform/fs/NativePath.h"

HRESULT BackupBackend::Compact(const WyString& source, const WyString& destination, std::vector<CompactionRecord>&) {
    return platform::ado::BackupInto(platform::NativePath(static_cast<const char*>(source)),
                                     platform::NativePath(static_cast<const char*>(destination)));
}
