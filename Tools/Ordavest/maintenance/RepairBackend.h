#pragma once
// The in-place repair of a database file, which a repair run tries on its
// old copy when the copy does not open, before it opens it once more.  The
// backend in use is process-wide: the server's own (NoInPlaceRepairBackend)
// unless a test installs another.  Server thread only; the setter is for
// tests, before the calls.
#include <vector>

#include "Sources/WyString.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

class RepairBackend {
public:
    virtual ~RepairBackend() = default;
    // Repairs the file `path` (its system name) in place.  True when it
    // was repaired; false otherwise, with error records appended for the
    // log (the run traces the first eight).  May throw; the caller takes
    // that as a failure.
    virtual bool RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records) = 0;
};

// Installs a backend (null: the server's own) and answers the one in use.
// Not owned.
void SetRepairBackend(RepairBackend* backend);
RepairBackend& CurrentRepairBackend();
