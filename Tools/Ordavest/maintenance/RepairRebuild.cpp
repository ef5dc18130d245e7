// The repair's table-by-table rebuild: every readable record of every table
// of the source goes through the staging table into the target, a quantum
// of 128 at a time, with a restart point after every quantum moved; then
// the orderly end of the run.
#include <cstdint>

#include "Platform/kernel/Process.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/maintenance/CopyRecord.h"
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
    // A record NewRecord stored in the staging table that no record has
    // been written into yet (its id, copy or write failed): the next
    // record takes it, and it is removed before the staging rows move, so
    // no placeholder reaches the target.
    bool bRowOpen = false;
};

}  // namespace

void CADOEngine::DiscardTarget(RepairRunState& run) {
    ExitProperly("DELETING NEWLY CREATED DATABASE!!!");
    WriteRepairStatus(run.strDatabase, 1, 0, 0, -2);
}

HRESULT CADOEngine::RepairRebuild(RepairRunState& run) {
    SetProgressCensus(m_nRecordsTotal, m_nRecordsDone);
    int nTable = 0;
    bool bTableFound = false;
    for (auto entry = m_lstTableStructures.begin(); entry != m_lstTableStructures.end(); ++entry) {
        if (FAILED(run.hr)) break;
        ++nTable;
        if (nTable < run.nStartTable) {
            // An earlier run rebuilt it: it counts as found, so that a
            // missing restart table is skipped instead of ending every run.
            bTableFound = true;
            continue;
        }
        const WyString name = entry->m_strName;
        REPAIR_TRACE(m_log, "Repairing table %s...", static_cast<const char*>(name));
        run.bException = false;
        try {
            run.hr = m_ipOldDatabase->GetTable(RepairBstr(name), &m_ipOldTable);
        } catch (...) {
            run.bException = true;
            run.hr = E_FAIL;
        }
        if (FAILED(run.hr)) {
            if (!bTableFound) return ExitProperly("%s in RepairDatabase - GetTable(%s)", run.Kind(), name);
            run.hr = S_FALSE;
            REPAIR_TRACE(m_log, "skipping %s, doesn't exist!", static_cast<const char*>(name));
            continue;
        }
        bTableFound = true;
        HRESULT result = S_OK;
        // The list entry is gone once the run has ended: nothing below
        // reads it after RunEnded.
        if (RepairTable(run, *entry, nTable, result) == TableEnd::RunEnded) return result;
    }

    ReleaseAndClear(m_ipNewDatabase);
    REPAIR_TRACE(m_log, "New database %s closed.", static_cast<const char*>(run.strNewDatabase));
    ReleaseAndClear(m_ipOldDatabase);
    REPAIR_TRACE(m_log, "Old database %s closed.", static_cast<const char*>(run.strOldCopy));
    CloseProgressWindow();
    if (FAILED(run.hr)) return ExitProperly("Error during database recovery!");
    WriteRepairStatus(run.strDatabase, 0, 0, 0, -2);
    RepairHookAt(RepairStep::PointWritten);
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

    // A restart point (nTable, record), never behind the one this run
    // resumed from: records before it are in the target already.
    auto writePoint = [&](int record) {
        if (nTable == run.nStartTable && record < run.nStartRecord) return;
        WriteRepairStatus(run.strDatabase, nTable, record, 0, -2);
        RepairHookAt(RepairStep::PointWritten);
    };
    // Removes the staged placeholder before the staging rows move.
    auto dropOpenRow = [&] {
        if (!table.bRowOpen) return;
        table.bRowOpen = false;
        try {
            static_cast<CADOQuery*>(m_ipQuantQuery)->RemoveRecord(false);
        } catch (...) {
        }
    };
    auto ended = [&](HRESULT hr) {
        result = hr;
        return TableEnd::RunEnded;
    };

    if (!RepairCountRecords(run, m_nTableRecordCount)) return ended(run.hr);
    m_nTableRecordNo = 0;

    const RepairBstr none("");
    run.bException = false;
    try {
        run.hr = m_ipOldTable->CreateQuery(none, none, none, none, &m_ipOldQuery);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    if (FAILED(run.hr))
        return ended(ExitProperly("%s in RepairDatabase - m_ipOldTable->CreateQuery(%s)", run.Kind(), ""));
    static_cast<CADOQuery*>(m_ipOldQuery)->DoNotRecycle();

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

    const RepairBstr idField("$ID$");
    run.hr = m_ipOldQuery->First();
    try {
        while (SUCCEEDED(run.hr)) {
            if (m_nTableRecordNo > 0 && m_nTableRecordNo % kRepairCompactionCheck == 0 &&
                NeedsCompaction(run.strNewDatabase)) {
                RepairHookAt(RepairStep::CompactionStop);
                dropOpenRow();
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
                LONG nID = -1;
                try {
                    run.hr = m_ipOldQuery->GetLongData(idField, &nID);
                } catch (...) {
                    run.hr = E_FAIL;
                }
                if (FAILED(run.hr)) {
                    REPAIR_TRACE(m_log, "ignoring %ld. record, couldn't read $id$ index",
                                 static_cast<long>(m_nTableRecordNo));
                    run.hr = S_FALSE;
                } else {
                    if (!table.bRowOpen) {
                        run.bException = false;
                        try {
                            run.hr = static_cast<CADOQuery*>(m_ipQuantQuery)->NewRecord(false);
                        } catch (...) {
                            run.bException = true;
                            run.hr = E_UNEXPECTED;
                        }
                        if (FAILED(run.hr)) {
                            const HRESULT failed = run.hr;
                            ExitProperly("%s in NewRecord!", run.Kind());
                            DiscardTarget(run);
                            return ended(failed);
                        }
                        table.bRowOpen = true;
                    }
                    bool idThrew = false;
                    try {
                        run.hr = m_ipQuantQuery->SetLongData(idField, nID);
                    } catch (...) {
                        idThrew = true;
                        run.hr = E_UNEXPECTED;
                    }
                    if (FAILED(run.hr)) {
                        REPAIR_TRACE(m_log, "%s in SetLongData(szIDField, %ld)!", idThrew ? "EXCEPTION" : "ERROR",
                                     static_cast<long>(nID));
                        REPAIR_TRACE(m_log, "=> ignoring %ld. record, couldn't write $id$ index",
                                     static_cast<long>(m_nTableRecordNo));
                        run.hr = S_FALSE;
                    } else {
                        if (nID > table.nMaxID) {
                            table.nMaxID = nID;
                            SetStagingCounter(m_ipQuantQuery, nID);
                        }
                        bool bCopied = false;
                        try {
                            const HRESULT copied = RepairHookAt(RepairStep::CopyRecord) != 0
                                                       ? E_FAIL
                                                       : CopyRecord(m_ipQuantQuery, m_ipOldQuery, structure.m_fields);
                            bCopied = copied >= 0;
                        } catch (...) {
                            return ended(ExitProperly("EXCEPTION in CopyRecord"));
                        }
                        if (bCopied) {
                            try {
                                run.hr = RepairHookAt(RepairStep::WriteRecord) != 0
                                             ? E_FAIL
                                             : static_cast<CADOQuery*>(m_ipQuantQuery)->WriteBufferInternal(false);
                            } catch (...) {
                                return ended(ExitProperly("EXCEPTION in WriteBuffer"));
                            }
                            ++table.nInQuantum;
                            if (run.hr >= 0) {
                                ++table.nWrittenOK;
                                table.bRowOpen = false;
                                RepairHookAt(RepairStep::RecordWritten);
                            }
                        }
                        if (table.nInQuantum >= kRepairQuantumSize) {
                            IncrementRepairQuantaCount(run.strDatabase);
                            dropOpenRow();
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
            }
            run.hr = RepairHookAt(RepairStep::NextRecord) != 0 ? E_FAIL : m_ipOldQuery->Next();
        }
    } catch (...) {
        return ended(ExitProperly("EXCEPTION"));
    }

    // The end of the table: its last rows move and the staging table goes.
    dropOpenRow();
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
