#pragma once
// The first compaction backend: VACUUM INTO the destination through the
// database layer's private connection, after folding the source's log into
// it.  A failure gives one error record: SQLite's extended result code (or
// the errno value of the destination's creation) and its message.
// Stateless; one thread at a time.
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

class VacuumIntoBackend : public CompactionBackend {
public:
    HRESULT Compact(const WyString& source, const WyString& destination,
                    std::vector<CompactionRecord>& records) override;
};
