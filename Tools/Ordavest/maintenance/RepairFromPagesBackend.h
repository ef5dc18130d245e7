#pragma once
// The repair backend of the database layer over SQLite: the file is rebuilt
// from its pages (platform::ado::SalvageDatabase) with every record that
// reads, each in its table with its own row id, and put in the file's place;
// the structure file beside it ("<path>.struct") names the tables and their
// columns for a file whose schema does not read.  Its log ("-wal") and index
// ("-shm") go with the old file.  Stateless.
#include "Tools/Ordavest/maintenance/RepairBackend.h"

class RepairFromPagesBackend : public RepairBackend {
public:
    bool RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records, RepairedFile& repaired) override;
};
