#pragma once
// The in-place repair of a database file, which a repair run tries on its
// old copy when the copy does not open or its pages show damage, before it
// opens it once more.  The backend in use is process-wide: the server's own
// (RepairFromPagesBackend) unless a test installs another.  Server thread
// only; the setter is for tests, before the calls.
#include <vector>

#include "Sources/WyString.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

// What an in-place repair made of one table.
struct RepairedTable {
    WyString name;
    long long records = 0;      // records the repaired file holds
    long long census = 0;       // records the damaged file had (-1: the backend cannot tell)
    bool censusExact = true;    // else `census` is only what the file had at least
    int unreadablePages = 0;
};

// What an in-place repair made of the file.
struct RepairedFile {
    std::vector<RepairedTable> tables;
    long long unplaced = 0;  // records that read but belong to no table of the file
};

class RepairBackend {
public:
    virtual ~RepairBackend() = default;
    // Repairs the file `path` (its system name) in place.  True when it
    // was repaired, with what it made of the tables in `repaired` (empty
    // when the backend cannot tell); false otherwise, with error records
    // appended for the log (the run traces the first eight).  May throw;
    // the caller takes that as a failure.
    virtual bool RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records,
                               RepairedFile& repaired) = 0;
};

// Installs a backend (null: the server's own) and answers the one in use.
// Not owned.
void SetRepairBackend(RepairBackend* backend);
RepairBackend& CurrentRepairBackend();
