#pragma once
// The second compaction backend: a copy through SQLite's backup interface,
// then vacuumed, after folding the source's log into it.  Its answers are
// the compaction's classification: DB_E_DUPLICATEDATASOURCE (destination
// exists), DB_E_OBJECTOPEN (locked or busy), DB_SEC_E_PERMISSIONDENIED,
// E_INVALIDARG (a refused name), HRESULT_FROM_WIN32(ERROR_DISK_FULL), else
// E_FAIL (Platform/ado/AdoCompaction.h).  No records.  Stateless; one
// thread at a time.
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

class BackupBackend : public CompactionBackend {
public:
    HRESULT Compact(const WyString& source, const WyString& destination,
                    std::vector<CompactionRecord>& records) override;
};
