/*
 * Passes both paths to the database layer's compaction and keeps its result code, adding an error
 * record only on failure.
 */
#include "Tools/Ordavest/maintenance/VacuumIntoBackend.h"

#include "Platform/ado/AdoCompaction.h"
#include "Platform/fs/NativePath.h"

HRESULT VacuumIntoBackend::Compact(const WyString& source, const WyString& destination,
                                   std::vector<CompactionRecord>& records) {
    platform::ado::CompactionFailure failure;
    const HRESULT hr = platform::ado::CompactInto(platform::NativePath(static_cast<const char*>(source)),
                                                  platform::NativePath(static_cast<const char*>(destination)), &failure);
    // Only appends, so records that the caller already holds stay in place.
    if (FAILED(hr)) records.push_back({failure.code, failure.message});
    return hr;
}
