// The repair's table-by-table rebuild: every readable record of every table
// of the source goes through the staging table into the target, a quantum
// of 128 at a time, with a restart point after every quantum moved; then
// the orderly end of the run, which reports the totals of the whole target.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ado/AdoRowCopy.h"
#include "Platform/process/Process.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/maintenance/RepairRunState.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "Tools/Ordavest/process/ServerModule.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"

namespace {

template <typename Interface>
void ReleaseAndClear(Interface*& member) {
    Interface* held = member;
    member = nullptr;
    if (held != nullptr) held->Release();
}

// The next "$ID$" the staging table gives a new record.  The ids wrap
// instead of overflowing: a placeholder's id is replaced before its record
// is written.
void SetStagingCounter(IADOQuery* staging, int32_t maxId) {
    try {
        IADOTable* table = static_cast<CADOQuery*>(staging)->GetOwnerTable();
        if (table != nullptr)
            table->SetIDFieldCounter(static_cast<LONG>(static_cast<uint32_t>(maxId) + 1u));
    } catch (...) {
    }
}

// The rebuild of one table, with the state its records share.
struct TableRun {
    const TableStructure& structure;
    WyString name;
    int nTable = 0;
    int nFirstRecord = 1;
    int32_t nMaxID = 0;
    int nInQuantum = 0;
    int nWrittenOK = 0;
};

// The columns a record copy carries, as the file names them: "$ID$" (the
// first), then the fields of a type with a column.
std::vector<std::string> CopiedColumns(const TableStructure& structure) {
    std::vector<std::string> columns{"$ID$"};
    for (const FieldDefinition& field : structure.m_fields) {
        if (field.m_nType < 0 || field.m_nType > 5 || field.m_nType == 4) continue;
        columns.push_back(platform::Cp1252ToUtf8(static_cast<const char*>(field.m_strName)));
    }
    return columns;
}

// Case-insensitive comparison of two names (ASCII).
bool SameName(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
        const char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// The run's totals over the whole target (whatever earlier runs copied):
// per table of the list, the records the target holds and those lost (the
// table's census in the damaged database less what the target holds), the
// tables the database lacks, and the records the repair left out with the
// tables the list does not name.  Where the damaged file no longer tells
// how many records a table had (its pages cut off or unreadable, with no
// index that reads whole), the census is the records it is known to have
// had, and the loss is said to be at least the difference.
struct RepairTotals {
    long long recovered = 0;
    long long lost = 0;
    bool lostIsLowerBound = false;
    std::string text;
};

RepairTotals SumUpRepair(const RepairRunState& run, const TableStructureList& tables, CADODatabase* target) {
    RepairTotals totals;
    std::string perTable, missing;
    long long unreadablePages = 0;
    std::size_t nTable = 0;
    char line[200];
    for (const TableStructure& table : tables) {
        ++nTable;
        const char* name = table.m_strName;
        const RepairedTable* repaired = nullptr;
        for (const RepairedTable& entry : run.repaired.tables) {
            if (run.bRepairedInPlace && SameName(entry.name, name)) repaired = &entry;
        }
        // The census: the damaged file's, where the copy was rebuilt from
        // its pages; else the count of the source copy.
        long long census = nTable < run.census.size() ? run.census[nTable] : -1;
        bool exact = true;
        if (repaired != nullptr && repaired->census >= 0) {
            census = repaired->census;
            exact = repaired->censusExact;
        }
        if (census < 0) {
            missing += missing.empty() ? "" : ", ";
            missing += name;
            continue;
        }
        // A table whose read a damaged page ended: the records before it.
        bool cutShort = false;
        for (const int cut : run.tablesCutShort) cutShort = cutShort || cut == static_cast<int>(nTable);
        exact = exact && !cutShort;
        perTable += perTable.empty() ? "" : "; ";
        perTable += name;
        const long long recovered = target != nullptr ? target->CountRecords(name) : 0;
        const long long lost = census > recovered ? census - recovered : 0;
        const int pages = (repaired ? repaired->unreadablePages : 0) + (cutShort ? 1 : 0);
        std::snprintf(line, sizeof line, exact ? ": %lld recovered, %lld lost" : ": %lld recovered, at least %lld lost",
                      recovered, lost);
        perTable += line;
        if (!exact) {
            std::snprintf(line, sizeof line, " (its records cannot all be counted: it had at least %lld)", census);
            perTable += line;
        }
        if (pages > 0) {
            std::snprintf(line, sizeof line, ", %d unreadable pages", pages);
            perTable += line;
        }
        totals.recovered += recovered;
        totals.lost += lost;
        totals.lostIsLowerBound = totals.lostIsLowerBound || !exact;
        unreadablePages += pages;
    }
    long long unlisted = 0;
    for (const RepairedTable& entry : run.repaired.tables) {
        bool listed = false;
        for (const TableStructure& table : tables) listed = listed || SameName(entry.name, table.m_strName);
        if (run.bRepairedInPlace && !listed) unlisted += entry.records;
    }
    std::snprintf(line, sizeof line, totals.lostIsLowerBound ? ": %lld records recovered, at least %lld lost"
                                                             : ": %lld records recovered, %lld lost",
                  totals.recovered, totals.lost);
    totals.text = std::string("Repair of ") + static_cast<const char*>(run.strDatabase) + " into " +
                  static_cast<const char*>(run.strNewDatabase) + line;
    if (unreadablePages > 0) {
        std::snprintf(line, sizeof line, " (%lld unreadable pages)", unreadablePages);
        totals.text += line;
    }
    if (run.bRepairedInPlace && run.repaired.unplaced > 0) {
        std::snprintf(line, sizeof line, "; %lld records of pages that no table reaches left out", run.repaired.unplaced);
        totals.text += line;
    }
    if (unlisted > 0) {
        std::snprintf(line, sizeof line, "; %lld records of tables the structure file does not name left out",
                      unlisted);
        totals.text += line;
    }
    totals.text += ". " + perTable;
    if (!missing.empty()) totals.text += (perTable.empty() ? "" : "; ") + std::string("not in the database: ") + missing;
    totals.text += ".";
    return totals;
}

}  // namespace

void CADOEngine::DiscardTarget(RepairRunState& run) {
    ExitProperly("DELETING NEWLY CREATED DATABASE!!!");
    WriteRepairStatus(run.strDatabase, 1, 0, 0, -2);
}

HRESULT CADOEngine::RepairRebuild(RepairRunState& run) {
    SetProgressCensus(m_nRecordsTotal, m_nRecordsDone);
    run.nQuantaCount = GetRepairQuantaCount(run.strDatabase);
    int nTable = 0;
    for (auto entry = m_lstTableStructures.begin(); entry != m_lstTableStructures.end(); ++entry) {
        if (FAILED(run.hr)) break;
        ++nTable;
        // An earlier run rebuilt it.
        if (nTable < run.nStartTable) continue;
        const WyString name = entry->m_strName;
        REPAIR_TRACE(m_log, "Repairing table %s...", static_cast<const char*>(name));
        run.bException = false;
        try {
            run.hr = m_ipOldDatabase->GetTable(ScopedBstr(name), &m_ipOldTable);
        } catch (...) {
            run.bException = true;
            run.hr = E_FAIL;
        }
        if (FAILED(run.hr)) {
            // Not in the database (the census said so too): the next one.
            run.hr = S_FALSE;
            REPAIR_TRACE(m_log, "skipping %s, doesn't exist!", static_cast<const char*>(name));
            continue;
        }
        HRESULT result = S_OK;
        // The list entry is gone once the run has ended: nothing below
        // reads it after RunEnded.
        if (RepairTable(run, *entry, nTable, result) == TableEnd::RunEnded) return result;
    }

    RepairTotals totals;
    if (SUCCEEDED(run.hr)) totals = SumUpRepair(run, m_lstTableStructures, static_cast<CADODatabase*>(m_ipNewDatabase));
    ReleaseAndClear(m_ipNewDatabase);
    REPAIR_TRACE(m_log, "New database %s closed.", static_cast<const char*>(run.strNewDatabase));
    ReleaseAndClear(m_ipOldDatabase);
    REPAIR_TRACE(m_log, "Old database %s closed.", static_cast<const char*>(run.strOldCopy));
    CloseProgressWindow();
    if (FAILED(run.hr)) return ExitProperly("Error during database recovery!");
    WriteRepairStatus(run.strDatabase, 0, 0, 0, -2);
    RepairHookAt(RepairStep::PointWritten);
    // What the caller learns: the totals, as the error text and behind
    // the restart file's values (the server ends after this call).
    WriteRepairTotals(run.strDatabase, totals.recovered, totals.lost, totals.lostIsLowerBound, totals.text.c_str());
    m_error.SetText(totals.text.c_str());
    REPAIR_TRACE(m_log, "%s", totals.text.c_str());
    REPAIR_TRACE(m_log, "Database recovery successfull.");
    m_lstTableStructures.clear();
    ordavest::dwShutdownPause.store(0);
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
    return run.hr;
}

CADOEngine::TableEnd CADOEngine::RepairTable(RepairRunState& run, const TableStructure& structure, int nTable,
                                             HRESULT& result) {
    TableRun table{structure, structure.m_strName};
    table.nTable = nTable;
    table.nFirstRecord = nTable == run.nStartTable ? run.nStartRecord + 1 : 1;
    auto* target = static_cast<CADODatabase*>(m_ipNewDatabase);
    auto* source = static_cast<CADODatabase*>(m_ipOldDatabase);

    // A restart point (nTable, record) after a quantum, never behind the one
    // this run resumed from: records before it are in the target already.
    // It carries the quantum just counted.
    auto writePoint = [&](int record) {
        if (nTable == run.nStartTable && record < run.nStartRecord) return;
        WriteRepairPoint(run.strDatabase, nTable, record, run.nQuantaCount);
        RepairHookAt(RepairStep::PointWritten);
    };
    auto ended = [&](HRESULT hr) {
        result = hr;
        return TableEnd::RunEnded;
    };

    if (!RepairCountRecords(run, m_nTableRecordCount)) return ended(run.hr);
    m_nTableRecordNo = 0;

    run.hr = target->AddTableDontRemember(table.name, &m_ipNewTable);
    if (FAILED(run.hr)) {
        ExitProperly("Couldn't add Table '%s'", table.name);
        DiscardTarget(run);
        return ended(E_UNEXPECTED);
    }
    auto* newTable = static_cast<CADOTable*>(m_ipNewTable);
    run.hr = target->StartQuantum(newTable, structure, &m_ipQuantTable, &m_ipQuantQuery, m_ipNewTable);
    if (FAILED(run.hr)) {
        const HRESULT failed = run.hr;
        ExitProperly("StartQuantum failed!");
        if (failed == E_UNEXPECTED) DiscardTarget(run);
        return ended(failed);
    }
    run.hr = newTable->MakeStructure(structure);
    if (FAILED(run.hr)) {
        const HRESULT failed = run.hr;
        ExitProperly(nullptr);
        return ended(failed);
    }
    table.nMaxID = static_cast<CADOTable*>(m_ipOldTable)->GetMaxID();
    SetStagingCounter(m_ipQuantQuery, table.nMaxID);

    // The records of the source table in stored order (row-id order), each
    // carried into the staging table as the file holds it: a query object
    // per record and a store per field would cost far more than the copy.
    platform::ado::TableRowCopy records;
    std::vector<std::string> copied;
    run.bException = false;
    try {
        run.hr = source == nullptr || source->Connection() == nullptr || target->Connection() == nullptr
                     ? E_FAIL
                     : records.Open(*source->Connection(),
                                    platform::Cp1252ToUtf8(static_cast<const char*>(table.name)),
                                    *target->Connection(),
                                    platform::Cp1252ToUtf8(static_cast<const char*>(table.name)) + "Quant",
                                    CopiedColumns(structure), copied);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    if (FAILED(run.hr))
        return ended(ExitProperly("%s in RepairDatabase - m_ipOldTable->CreateQuery(%s)", run.Kind(), ""));

    // The source's errors from here on are the read's own.
    source->Connection()->BeginOperation();
    run.hr = records.Next();
    try {
        while (run.hr == S_OK) {
            if (m_nTableRecordNo > 0 && m_nTableRecordNo % kRepairCompactionCheck == 0 &&
                NeedsCompaction(run.strNewDatabase)) {
                RepairHookAt(RepairStep::CompactionStop);
                records.Pause();
                bool committed = false;
                run.hr = target->FinishQuantum(newTable, structure, &m_ipQuantTable, &m_ipQuantQuery, &committed);
                if (FAILED(run.hr)) {
                    const HRESULT failed = run.hr;
                    ExitProperly("FinishQuantum failed!");
                    if (failed == E_UNEXPECTED) DiscardTarget(run);
                    return ended(failed);
                }
                if (committed) writePoint(m_nTableRecordNo);
                return ended(ExitProperly("No error, just exiting..."));
            }
            StepProgress();
            if (m_nTableRecordNo >= table.nFirstRecord) {
                int32_t nID = -1;
                if (!records.IntegerAt(0, nID)) {
                    REPAIR_TRACE(m_log, "ignoring %ld. record, couldn't read $id$ index",
                                 static_cast<long>(m_nTableRecordNo));
                } else {
                    if (nID > table.nMaxID) {
                        table.nMaxID = nID;
                        SetStagingCounter(m_ipQuantQuery, nID);
                    }
                    // A record whose copy fails is not written and does not
                    // count in the quantum; one whose write fails does.
                    if (RepairHookAt(RepairStep::CopyRecord) == 0) {
                        HRESULT written = E_FAIL;
                        try {
                            written = RepairHookAt(RepairStep::WriteRecord) != 0 ? E_FAIL : records.WriteCurrent();
                        } catch (...) {
                            return ended(ExitProperly("EXCEPTION in WriteBuffer"));
                        }
                        ++table.nInQuantum;
                        if (SUCCEEDED(written)) {
                            ++table.nWrittenOK;
                            RepairHookAt(RepairStep::RecordWritten);
                        }
                    }
                    if (table.nInQuantum >= kRepairQuantumSize) {
                        // The read goes on after this record once the
                        // quantum is in.
                        records.Pause();
                        run.nQuantaCount = run.nQuantaCount < INT32_MAX ? run.nQuantaCount + 1 : run.nQuantaCount;
                        bool committed = false;
                        run.hr =
                            target->NextQuantum(newTable, structure, &m_ipQuantTable, &m_ipQuantQuery, &committed);
                        if (committed) {
                            RepairHookAt(RepairStep::QuantumMoved);
                            writePoint(m_nTableRecordNo);
                        }
                        if (FAILED(run.hr)) {
                            const HRESULT failed = run.hr;
                            ExitProperly("NextQuantum failed!");
                            if (failed == E_UNEXPECTED) DiscardTarget(run);
                            return ended(failed);
                        }
                        table.nInQuantum = 0;
                        ordavest::DrainServerQueue();
                    }
                }
            }
            run.hr = RepairHookAt(RepairStep::NextRecord) != 0 ? E_FAIL : records.Next();
        }
    } catch (...) {
        return ended(ExitProperly("EXCEPTION"));
    }
    if (FAILED(run.hr) && source->Connection()->GetErrors().ReportsDamagedData()) {
        // Only a page that the page check passed and SQLite does not read
        // gets here: the rest of the table is not read.
        REPAIR_TRACE(m_log, "%s: a damaged page ends the table after its %d. record",
                     static_cast<const char*>(table.name), m_nTableRecordNo);
        run.tablesCutShort.push_back(nTable);
    }

    // The end of the table: its last rows move and the staging table goes.
    records.Pause();
    bool committed = false;
    run.hr = target->FinishQuantum(newTable, structure, &m_ipQuantTable, &m_ipQuantQuery, &committed);
    if (committed) writePoint(m_nTableRecordNo);
    if (FAILED(run.hr)) {
        const HRESULT failed = run.hr;
        ExitProperly("FinishQuantum failed!");
        if (failed == E_UNEXPECTED) DiscardTarget(run);
        return ended(failed);
    }
    ReleaseAndClear(m_ipOldQuery);
    // The table objects go too, before the next table's replace them.
    ReleaseAndClear(m_ipOldTable);
    ReleaseAndClear(m_ipNewTable);
    WriteRepairStatus(run.strDatabase, nTable + 1, 0, 0, -2);
    RepairHookAt(RepairStep::PointWritten);
    REPAIR_TRACE(m_log, "%d. Table %s rebuilt successfully (%d of %d records recovered)", nTable,
                 static_cast<const char*>(table.name), table.nWrittenOK, m_nTableRecordCount);
    return TableEnd::Next;
}
