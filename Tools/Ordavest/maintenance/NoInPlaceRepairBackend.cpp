/*
 * Refuses each repair with one error record and leaves the file as it was.
 */
#include "Tools/Ordavest/maintenance/NoInPlaceRepairBackend.h"

bool NoInPlaceRepairBackend::RepairInPlace(const WyString&, std::vector<CompactionRecord>& records) {
    // The installer's general error (ODBC_ERROR_GENERAL_ERR).
    records.push_back({1, "No in-place repair exists for this database format"});
    return false;
}
