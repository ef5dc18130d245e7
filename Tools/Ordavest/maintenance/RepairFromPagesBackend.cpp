/*
 * Rebuilds a damaged database file from its pages. The structure file is read first and turned
 * into one hint per table; the salvage then gets the same path as source and destination, and its
 * report is turned into the caller's counts. Names go to the salvage as UTF-8 and come back as
 * Windows-1252.
 */
#include "Tools/Ordavest/maintenance/RepairFromPagesBackend.h"

#include <string>

#include "Platform/ado/AdoSalvage.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/text/Cp1252.h"
#include "Tools/Ordavest/database/StructureFile.h"

namespace {

namespace ado = platform::ado;

// The columns of a table as the server makes it: "$ID$", then the fields
// in the order they were added.  Fields of a type without a column (4) are
// left out.
ado::SalvageHint HintFor(const TableStructure& table) {
    ado::SalvageHint hint{platform::Cp1252ToUtf8(static_cast<const char*>(table.m_strName)),
                          {{"$ID$", ado::adInteger, 0}}};
    for (const FieldDefinition& field : table.m_fields) {
        ado::Column column{platform::Cp1252ToUtf8(static_cast<const char*>(field.m_strName)), ado::adEmpty, 0};
        switch (field.m_nType) {
            // A size above 0 makes a bounded text column, so 50 gives adVarWChar with 50; 0 or
            // less gives adLongVarWChar with size 0.
            case 0:
                column.Type = field.m_nSize > 0 ? ado::adVarWChar : ado::adLongVarWChar;
                column.DefinedSize = field.m_nSize > 0 ? field.m_nSize : 0;
                break;
            case 1:
            case 2:
                column.Type = ado::adInteger;
                break;
            case 3:
                column.Type = ado::adLongVarBinary;
                break;
            case 5:
                column.Type = ado::adGUID;
                break;
            default:
                // Goes on with the next field of the loop, past the push_back, so an unlisted type
                // adds no column.
                continue;
        }
        hint.columns.push_back(column);
    }
    return hint;
}

}  // namespace

bool RepairFromPagesBackend::RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records,
                                           RepairedFile& repaired) {
    TableStructureList structure;
    // The result is not looked at: with an empty structure the salvage still runs, only without
    // hints.
    structurefile::Read(structurefile::PathFor(path), structure);
    std::vector<ado::SalvageHint> hints;
    for (const TableStructure& table : structure) hints.push_back(HintFor(table));

    const std::string native = platform::NativePath(static_cast<const char*>(path));
    ado::SalvageReport report;
    if (FAILED(ado::SalvageDatabase(native, native, hints, report))) {
        // The installer's general error (ODBC_ERROR_GENERAL_ERR).
        records.push_back({1, std::string("The pages of ") + static_cast<const char*>(path) +
                                  " cannot be rebuilt: " + platform::Utf8ToCp1252(report.problem)});
        // Leaves before the side files are removed and before `repaired` is touched, so the
        // caller's old contents stay in it.
        return false;
    }
    // The old file's log would be read into the new one.
    for (const char* side : {"-wal", "-shm"}) platform::RemoveFile(native + side);
    // Entries of an earlier call must go, or tables would stand in the list twice.
    repaired.tables.clear();
    for (const ado::SalvagedTable& table : report.tables) {
        repaired.tables.push_back({platform::Utf8ToCp1252(table.name).c_str(), static_cast<long long>(table.rows),
                                   static_cast<long long>(table.census), table.censusExact,
                                   static_cast<int>(table.unreadablePages)});
    }
    repaired.unplaced = static_cast<long long>(report.unplacedRows);
    return true;
}
