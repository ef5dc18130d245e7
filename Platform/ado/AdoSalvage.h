#pragma once
// A damaged database file rebuilt from its pages (AdoPageScan.h) into a new
// database file: the tables of its schema with every record that reads, for
// the repair, which then reads the new file as it reads a sound one.
//
// Each table of the schema (its own CREATE TABLE text, which must be one
// statement that makes a table) is made anew and filled from its tree,
// every record with its own row id; indexes are not made (the repair's
// reads need none).  Orphan trees (table pages that the schema's trees do
// not reach) go to a table whose columns their records fit, whose records
// they share no row id with, preferring a table whose row ids surround
// theirs, then the nearest, then the first such table.  When the schema
// itself does not read, the tables are those the caller expects (`hints`,
// from the database's own description), and the first tree of a shape goes
// to the first expected table of that shape.  Schema records found on
// orphan pages are used before the hints.
//
// The new file is written under a temporary name beside `destination` and
// renamed into place whole.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/com/Unknown.h"

namespace platform::ado {

// A table the caller expects: its name and its columns in the order the
// file stores them.
struct SalvageHint {
    std::string name;  // UTF-8
    std::vector<Column> columns;
};

// What became of one table.  Its census is taken from what the file still
// tells of it: exact when its own tree or one of its indexes reads whole,
// else the records known by their row ids (in its tree, with the cells
// whose record does not read, and in its indexes), a number it had at
// least.
struct SalvagedTable {
    std::string name;                 // UTF-8
    std::uint64_t rows = 0;           // records written into the new file
    std::uint64_t census = 0;         // records the damaged file had
    bool censusExact = true;          // else `census` is a lower bound
    std::uint64_t lostRecords = 0;    // census - rows (a lower bound where the census is one)
    std::uint32_t unreadablePages = 0;
};

struct SalvageReport {
    std::vector<SalvagedTable> tables;  // in the schema's order (or the hints')
    std::uint64_t unplacedRows = 0;     // rows of orphan trees that no table takes
    bool schemaRead = false;            // the tables came from the file's own schema
    std::string problem;                // why the salvage failed (UTF-8)
};

// Whether the file's pages show damage: a header that does not read, a page
// or record of a table or index tree that does not read, a freelist that
// does not read, table pages that no tree reaches, or fewer pages than the
// header names.  `finding` says what was found first.  A file whose pages
// cannot be read at all counts as damaged.
bool DatabasePagesDamaged(const std::string& nativePath, std::string& finding);

// Rebuilds `source` into a new file that then takes the name `destination`
// (which may be `source`: the rebuilt file replaces it).  E_FAIL, with
// report.problem, when the source holds no table page that reads or the new
// file cannot be written; `destination` is untouched then.
HRESULT SalvageDatabase(const std::string& source, const std::string& destination,
                        const std::vector<SalvageHint>& hints, SalvageReport& report);

}  // namespace platform::ado
