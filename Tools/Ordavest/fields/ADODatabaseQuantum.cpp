// The chunked table copy of the database object: records are staged in a
// table beside the destination and moved over a chunk at a time.
#include <string>

#include "Platform/ado/AdoNames.h"
#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/maintenance/CopyRecord.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/database/TextConversions.h"

namespace ado = platform::ado;

namespace {

const char* Kind(bool exception) { return exception ? "EXCEPTION" : "ERROR"; }

std::string StagingName(CADOTable* destination) { return std::string(Text(destination->TableName())) + "Quant"; }

// Rolls an open savepoint back, keeping the failure's record.
void RollBack(ado::Connection& connection) {
    ado::Errors kept = connection.GetErrors();
    connection.ExecuteBound("ROLLBACK TO chunk_move", {});
    connection.ExecuteBound("RELEASE chunk_move", {});
    connection.GetErrors() = kept;
}

}  // namespace

// Opens the staging query on the staging table: "$ID$" order, not pooled,
// holding the staging table's lock.
static HRESULT OpenStagingQuery(TraceLog& log, const char* call, IADOTable* staging, IADOQuery** ppQuery) {
    const ScopedBstr id("$ID$"), none("");
    HRESULT hr = staging->CreateQuery(id, none, none, none, ppQuery);
    if (FAILED(hr)) {
        log.Format(-1, "%s in %s - (*pipNewTab)->CreateQuery()", Kind(false), call);
        return E_FAIL;
    }
    static_cast<CADOQuery*>(*ppQuery)->DoNotRecycle();
    hr = (*ppQuery)->TryTableLock();
    if (FAILED(hr)) {
        log.Format(-1, "%s in %s - (*pipQdst)->TryTableLock()", Kind(false), call);
        return E_FAIL;
    }
    return S_OK;
}

// The staged writes of a chunk are one transaction, committed with the
// chunk's move: a commit per staged record would cost far more than the
// move.  The staged rows are not in the destination before the move in any
// case, so a killed server loses nothing the copy had recorded as moved.
void CADODatabase::BeginChunk() {
    m_bChunkOpen = false;
    if (!m_pConnection || m_pConnection->InTransaction()) return;
    // IMMEDIATE: the write lock is taken now, so no staged write fails for
    // another process's lock in the middle of the chunk.
    if (SUCCEEDED(m_pConnection->ExecuteBound("BEGIN IMMEDIATE", {}))) {
        m_bChunkOpen = true;
    } else {
        // The copy goes on with a commit per staged write.
        m_log.Write(-1, "ERROR - the chunk's transaction could not begin");
    }
}

bool CADODatabase::ChunkLost() const { return m_bChunkOpen && !(m_pConnection && m_pConnection->InTransaction()); }

HRESULT CADODatabase::CommitChunk() {
    if (!m_bChunkOpen) return S_OK;
    m_bChunkOpen = false;
    if (!m_pConnection || !m_pConnection->InTransaction()) return E_FAIL;
    const HRESULT hr = m_pConnection->ExecuteBound("COMMIT", {});
    if (FAILED(hr)) {
        ado::Errors kept = m_pConnection->GetErrors();
        if (m_pConnection->InTransaction()) m_pConnection->ExecuteBound("ROLLBACK", {});
        m_pConnection->GetErrors() = kept;
    }
    return hr;
}

HRESULT CADODatabase::StartQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                                   IADOQuery** ppQuery, IADOTable* statementTable) {
    if (destination == nullptr || ppStaging == nullptr || ppQuery == nullptr || !m_pConnection) return E_FAIL;
    try {
        // The chunk of an abandoned copy is dropped with it.
        if (m_bChunkOpen) {
            m_bChunkOpen = false;
            if (m_pConnection->InTransaction()) m_pConnection->ExecuteBound("ROLLBACK", {});
        }
        m_chunkMove = {};
        const std::string staging = StagingName(destination);
        // A staging table left by an interrupted copy goes first.
        ado::Tables tables;
        HRESULT hr = m_catalog.GetTables(tables);
        if (SUCCEEDED(hr)) hr = tables.Delete(staging);
        if (FAILED(hr) && hr != ado::adErrItemNotFound) {
            const ScopedBstr empty("delete from [" + staging + "]");
            if (statementTable == nullptr || FAILED(statementTable->ExecuteUpdatingSQLQuery(empty)))
                m_log.Format(-1, "ERROR in StartQuantum - staging table %s could neither be dropped nor emptied",
                             staging.c_str());
        }
        hr = AddTableDontRemember(staging.c_str(), ppStaging);
        if (FAILED(hr) || *ppStaging == nullptr) {
            m_log.Format(-1, "%s in StartQuantum - AddTableDontRemember(%s)", Kind(false), staging.c_str());
            return E_UNEXPECTED;
        }
        hr = static_cast<CADOTable*>(*ppStaging)->MakeStructure(structure);
        if (FAILED(hr)) {
            m_log.Format(-1, "%s in StartQuantum - (*pipNewTab)->MakeStructure()", Kind(false));
            return E_UNEXPECTED;
        }
        hr = OpenStagingQuery(m_log, "StartQuantum", *ppStaging, ppQuery);
        if (SUCCEEDED(hr)) BeginChunk();
        return hr;
    } catch (...) {
        m_log.Write(-1, "EXCEPTION in StartQuantum");
        return E_FAIL;
    }
}

HRESULT CADODatabase::NextQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                                  IADOQuery** ppQuery, bool* pbMoved) {
    if (pbMoved != nullptr) *pbMoved = false;
    if (destination == nullptr || ppStaging == nullptr || *ppStaging == nullptr || ppQuery == nullptr) return E_FAIL;
    try {
        bool exception = false;
        HRESULT hr = InsertIntoTable(*ppStaging, Text(destination->TableName()), structure.m_fields, &exception);
        if (FAILED(hr)) {
            // The staged rows stay in the staging table, as they were written.
            CommitChunk();
            m_log.Format(-1, "%s in NextQuantum - InsertIntoTable(%s)", Kind(exception), Text(destination->TableName()));
            return E_FAIL;
        }
        if (pbMoved != nullptr) *pbMoved = true;
        // The moved rows brought their own ids.
        if (TableInfo* info = GetTableInfo(Text(destination->TableName())); info != nullptr) info->SetNextID(-1);
        // The staging query stays: its pending edits go and its lock is
        // given up and taken again, as with a new query on the emptied
        // table, without opening one per chunk (that cost more than the
        // chunk's move).  Its writes add rows; it reads none.
        if (*ppQuery != nullptr) {
            if (FAILED((*ppQuery)->TableUnlock())) {
                m_log.Format(-1, "%s in NextQuantum - (*pipQdst)->TableUnlock()", Kind(false));
                return E_FAIL;
            }
            if (FAILED((*ppQuery)->TryTableLock())) {
                m_log.Format(-1, "%s in NextQuantum - (*pipQdst)->TryTableLock()", Kind(false));
                return E_FAIL;
            }
            hr = S_OK;
        } else {
            hr = OpenStagingQuery(m_log, "NextQuantum", *ppStaging, ppQuery);
        }
        if (SUCCEEDED(hr)) BeginChunk();
        return hr;
    } catch (...) {
        m_log.Write(-1, "EXCEPTION in NextQuantum");
        return E_FAIL;
    }
}

HRESULT CADODatabase::FinishQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                                    IADOQuery** ppQuery, bool* pbMoved) {
    if (pbMoved != nullptr) *pbMoved = false;
    if (destination == nullptr || ppStaging == nullptr || *ppStaging == nullptr || ppQuery == nullptr) return E_FAIL;
    try {
        const std::string staging = StagingName(destination);
        if (ChunkLost() || CountRecords(staging.c_str()) != 0) {
            bool exception = false;
            const HRESULT hr =
                InsertIntoTable(*ppStaging, Text(destination->TableName()), structure.m_fields, &exception);
            if (FAILED(hr)) {
                CommitChunk();  // the staged rows stay, as in NextQuantum
                m_log.Format(-1, "%s in FinishQuantum - InsertIntoTable(%s)", Kind(exception),
                             Text(destination->TableName()));
                return E_FAIL;
            }
            if (TableInfo* info = GetTableInfo(Text(destination->TableName())); info != nullptr) info->SetNextID(-1);
        } else if (FAILED(CommitChunk())) {
            m_log.Format(-1, "%s in FinishQuantum - InsertIntoTable(%s)", Kind(false), Text(destination->TableName()));
            return E_FAIL;
        }
        if (pbMoved != nullptr) *pbMoved = true;
        m_chunkMove = {};
        // Each clean-up step runs even when the one before failed.
        if (*ppQuery != nullptr) {
            if (FAILED((*ppQuery)->TableUnlock()))
                m_log.Format(-1, "%s in FinishQuantum - (*pipQdst)->TableUnlock()", Kind(false));
            (*ppQuery)->Release();
            *ppQuery = nullptr;
        }
        const std::string empty = "delete from [" + staging + "]";
        if (FAILED((*ppStaging)->ExecuteUpdatingSQLQuery(ScopedBstr(empty))))
            m_log.Format(-1, "%s in FinishQuantum - '%s' failed!", Kind(false), empty.c_str());
        (*ppStaging)->Release();
        *ppStaging = nullptr;
        ado::Tables tables;
        HRESULT hr = m_catalog.GetTables(tables);
        if (SUCCEEDED(hr)) hr = tables.Delete(staging);
        if (hr == ado::adErrItemNotFound) return S_FALSE;
        if (FAILED(hr)) m_log.Format(-1, "%s in FinishQuantum - m_ipTables->raw_Delete(%s) failed!", Kind(false), staging.c_str());
        return hr;
    } catch (...) {
        m_log.Write(-1, "EXCEPTION in FinishQuantum");
        return E_FAIL;
    }
}

HRESULT CADODatabase::InsertIntoTable(IADOTable* staging, const char* destination,
                                      const std::vector<FieldDefinition>& fields, bool* pbException) {
    if (pbException != nullptr) *pbException = false;
    if (staging == nullptr || destination == nullptr || !m_pConnection) return E_FAIL;
    CADOTable* stagingTable = static_cast<CADOTable*>(staging);
    const std::string stagingName = Text(stagingTable->TableName());
    if (!ado::IsValidName(stagingName) || !ado::IsValidName(destination)) return E_INVALIDARG;

    // The staging table's columns name both sides: both tables were shaped
    // by the same structure record.  They are read from the catalog at the
    // copy's first move only.
    HRESULT hr = S_OK;
    if (m_chunkMove.insert.empty() || m_chunkMove.staging != stagingName || m_chunkMove.destination != destination) {
        ado::Tables tables;
        ado::Table table;
        hr = m_catalog.GetTables(tables);
        if (SUCCEEDED(hr)) hr = tables.GetItem(stagingName, table);
        long count = 0;
        if (SUCCEEDED(hr)) hr = table.GetColumns().GetCount(count);
        if (FAILED(hr)) return hr;
        std::string columns;
        for (long i = 0; i < count; ++i) {
            ado::Column column;
            hr = table.GetColumns().GetItem(i, column);
            if (FAILED(hr)) return hr;
            columns += (i > 0 ? "," : "") + ("[" + column.Name + "]");
        }
        m_chunkMove.staging = stagingName;
        m_chunkMove.destination = destination;
        m_chunkMove.insert = "insert into [" + std::string(destination) + "] (" + columns + ") select " + columns +
                             " from [" + stagingName + "]";
        m_chunkMove.empty = "delete from [" + stagingName + "]";
    }
    const std::string& insert = m_chunkMove.insert;
    const std::string& empty = m_chunkMove.empty;

    // A chunk whose transaction a failed staged write rolled back has lost
    // rows the copy was told were staged: it is not moved.
    if (ChunkLost()) {
        m_bChunkOpen = false;
        m_log.Format(-1, "ERROR - the staged rows of %s were rolled back", stagingName.c_str());
        return E_FAIL;
    }
    // The move and the emptying are one transaction with the chunk's staged
    // writes: a chunk reaches the destination exactly once.  They are
    // journaled after the commit.
    hr = m_pConnection->ExecuteBound("SAVEPOINT chunk_move", {});
    if (SUCCEEDED(hr)) {
        hr = m_pConnection->Execute(insert);
        if (SUCCEEDED(hr)) hr = m_pConnection->Execute(empty);
        if (SUCCEEDED(hr)) hr = m_pConnection->ExecuteBound("RELEASE chunk_move", {});
        if (FAILED(hr)) RollBack(*m_pConnection);
    }
    if (SUCCEEDED(hr)) {
        hr = CommitChunk();
        if (FAILED(hr)) return hr;
        const WyString entries[] = {JournalSqlEntry(insert.c_str()), JournalSqlEntry(empty.c_str())};
        WriteJournal(entries);
        return S_OK;
    }
    m_error.AddProviderErrors(m_pConnection->GetErrors());
    m_log.Format(-1, "%s - SQLQuery(%s)", Kind(false), insert.c_str());
    m_log.Write(-1, "Now copying separate records...");

    // Record by record: a query on the destination holding its lock, and
    // the staged rows in "$ID$" order.
    IADOTable* target = nullptr;
    IADOQuery* into = nullptr;
    IADOQuery* from = nullptr;
    hr = GetTable(ScopedBstr(destination), &target);
    try {
        const ScopedBstr id("$ID$"), none("");
        if (SUCCEEDED(hr)) hr = target->CreateQuery(id, none, none, none, &into);
        if (SUCCEEDED(hr)) {
            static_cast<CADOQuery*>(into)->DoNotRecycle();
            hr = into->TryTableLock();
        }
        if (SUCCEEDED(hr))
            hr = staging->CreateSQLQuery(ScopedBstr("select * from [" + stagingName + "] order by [$ID$]"), &from);
        if (SUCCEEDED(hr)) {
            CADOQuery* writer = static_cast<CADOQuery*>(into);
            for (HRESULT moved = from->First(); moved == S_OK; moved = from->Next()) {
                LONG rowId = 0;
                if (FAILED(from->GetLongData(id, &rowId))) continue;
                HRESULT copied = writer->NewRecord(false);
                const bool made = SUCCEEDED(copied);
                if (SUCCEEDED(copied)) copied = into->SetLongData(id, rowId);
                if (SUCCEEDED(copied)) copied = CopyRecord(into, from, fields);
                if (SUCCEEDED(copied)) copied = writer->WriteBufferInternal(false);
                if (FAILED(copied)) {
                    m_log.Format(-1, "Couldn't copy record (ID=%d)!", static_cast<int>(rowId));
                    // The new record is stored as it is made: an empty one
                    // must not stay in the destination.
                    if (made) writer->RemoveRecord(false);
                }
            }
            // What could be copied is in the destination: the staging table
            // is emptied as after a move, in the chunk's transaction.
            const bool emptied = SUCCEEDED(m_pConnection->Execute(empty));
            hr = CommitChunk();
            if (SUCCEEDED(hr) && emptied) WriteJournal(Text(JournalSqlEntry(empty.c_str())));
        }
    } catch (...) {
        if (pbException != nullptr) *pbException = true;
        hr = E_FAIL;
    }
    if (into != nullptr) {
        into->TableUnlock();
        into->Release();
    }
    if (from != nullptr) from->Release();
    if (target != nullptr) target->Release();
    if (hr == E_FAIL && pbException != nullptr && *pbException) {
        m_log.Write(-1, "Exception in InsertIntoTable()!");
        return E_FAIL;
    }
    return FAILED(hr) ? hr : S_OK;
}
