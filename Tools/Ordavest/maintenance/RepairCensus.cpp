// The repair's record census: the records of every table of the source, for
// the progress window's share of the whole run and the run's totals, and the
// count of one table that the rebuild shares.
#include "Platform/ado/AdoConnection.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/maintenance/RepairRunState.h"

namespace {

// Whether the source's last failure was damaged data.
bool DamagedData(IADOTable* table) {
    CADODatabase* database = static_cast<CADOTable*>(table)->Database();
    platform::ado::Connection* connection = database != nullptr ? database->Connection() : nullptr;
    return connection != nullptr && connection->GetErrors().ReportsDamagedData();
}

// The records of the table that read in stored order, up to the first that
// does not: what the rebuild will find.  0 when the records cannot be
// opened.
int CountReadable(IADOTable* table) {
    const ScopedBstr none("");
    IADOQuery* query = nullptr;
    if (FAILED(table->CreateQuery(none, none, none, none, &query)) || query == nullptr) return 0;
    static_cast<CADOQuery*>(query)->DoNotRecycle();
    int count = 0;
    for (HRESULT hr = query->First(); SUCCEEDED(hr); hr = query->Next()) ++count;
    query->Release();
    return count;
}

}  // namespace

bool CADOEngine::RepairCountRecords(RepairRunState& run, int& count) {
    WyString sql;
    sql.Format("SELECT COUNT(*) AS Anzahl FROM [%s]",
               static_cast<const char*>(static_cast<CADOTable*>(m_ipOldTable)->TableName()));
    count = 0;
    IADOQuery* query = nullptr;
    run.bException = false;
    try {
        run.hr = m_ipOldTable->CreateSQLQuery(ScopedBstr(sql), &query);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    if (FAILED(run.hr)) {
        if (!run.bException && DamagedData(m_ipOldTable)) {
            // A damaged table is still read up to its damage: the records
            // that read in stored order are what the run will handle.
            count = CountReadable(m_ipOldTable);
            REPAIR_TRACE(m_log, "%s: the count failed on damaged data; %d records read in stored order",
                         static_cast<const char*>(static_cast<CADOTable*>(m_ipOldTable)->TableName()), count);
            run.hr = S_FALSE;
            return true;
        }
        run.hr = ExitProperly("%s in RepairDatabase - CreateSQLQuery(%s)", run.Kind(), sql);
        return false;
    }
    static_cast<CADOQuery*>(query)->DoNotRecycle();
    LONG value = 0;
    run.bException = false;
    try {
        run.hr = query->GetLongData(ScopedBstr("Anzahl"), &value);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    query->Release();
    if (FAILED(run.hr)) {
        run.hr = ExitProperly("%s in RepairDatabase - GetLongData(%s)", run.Kind(), "Anzahl");
        return false;
    }
    count = value;
    return true;
}

bool CADOEngine::RepairCensus(RepairRunState& run) {
    int nTable = 0;
    m_nRecordsTotal = 0;
    run.census.assign(m_lstTableStructures.size() + 1, -1);
    try {
        for (const TableStructure& structure : m_lstTableStructures) {
            if (FAILED(run.hr)) break;
            ++nTable;
            const WyString name = structure.m_strName;
            run.bException = false;
            try {
                run.hr = m_ipOldDatabase->GetTable(ScopedBstr(name), &m_ipOldTable);
            } catch (...) {
                run.bException = true;
                run.hr = E_FAIL;
            }
            if (FAILED(run.hr)) {
                // A structure file may name tables the database does not
                // have (the built-in ones of a database made table by
                // table), the first one too: what is there is repaired.
                run.hr = S_FALSE;
                REPAIR_TRACE(m_log, "skipping %s, doesn't exist!", static_cast<const char*>(name));
                continue;
            }
            int count = 0;
            if (!RepairCountRecords(run, count)) return false;
            REPAIR_TRACE(m_log, "Table %s has %d records.", static_cast<const char*>(name), count);
            run.census[static_cast<std::size_t>(nTable)] = count;
            m_nRecordsTotal += count;
            if (nTable < run.nStartTable) m_nRecordsDone += count;
            IADOTable* table = m_ipOldTable;
            m_ipOldTable = nullptr;
            table->Release();
        }
    } catch (...) {
        REPAIR_TRACE(m_log, "EXCEPTION while counting records!");
    }
    return true;
}
