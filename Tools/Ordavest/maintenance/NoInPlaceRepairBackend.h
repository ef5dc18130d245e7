#pragma once
// The repair backend of the database layer over SQLite, which has no repair
// of a file in place: every call fails with one record saying so.  What a
// damaged file still holds is read by the table-by-table rebuild instead.
// Stateless.
#include "Tools/Ordavest/maintenance/RepairBackend.h"

class NoInPlaceRepairBackend : public RepairBackend {
public:
    bool RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records) override;
};
