// Record writing of the query object: new records with the table's next
// "$ID$", writing and removing records, the table lock, and the change
// journal entries of each.
//
// Every stored change is one statement of the database layer, committed
// before the call answers; its journal entries follow the commit, so the
// journal never holds a change the file does not.  A new record is made in
// the recordset's edit buffer (its "$ID$" and the cleared fields readable at
// once) and stored with its fields by the write, as one INSERT: a new record
// given up, or whose write fails, leaves nothing in the file or the journal.
#include <cstdio>

#include "Platform/ado/AdoColumnFill.h"
#include "Sources/Parameter.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "Tools/Ordavest/database/TextConversions.h"

namespace ado = platform::ado;

namespace {

// The answer of every method of an object bound to no table.
constexpr HRESULT kUnboundQuery = E_FAIL;
constexpr int32_t kNoJournalID = 0x7FFFFFFF;
// The answer of WriteBuffer when the table lock is held elsewhere.
constexpr HRESULT OLE_E_ADVF = static_cast<HRESULT>(0x80040001u);
// Field names are cut to this length.
constexpr size_t kMostNameLength = 255;

// The field names of a WriteBuffer call: each followed by a comma; a last
// name without one counts too.
std::vector<std::string> SplitFields(const std::string& fields) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < fields.size()) {
        size_t comma = fields.find(',', start);
        if (comma == std::string::npos) comma = fields.size();
        names.push_back(fields.substr(start, std::min(comma - start, kMostNameLength)));
        start = comma + 1;
    }
    return names;
}

std::string TextOf(BSTR text) { return std::string(static_cast<const char*>(WyStringFromBSTR(text))); }

class ScopedBstr {
public:
    explicit ScopedBstr(const std::string& text) : m_text(platform::com::BstrFromCp1252(text)) {}
    ~ScopedBstr() { SysFreeString(m_text); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

}  // namespace

// ---- inner operations ----

void CADOQuery::ClearChangedFields() {
    m_changedFields.clear();
    m_nJournalID = kNoJournalID;
    m_bJournalNewRecord = false;
}

HRESULT CADOQuery::CancelUpdate() {
    if (!m_bRecordEdited) {
        // Nothing of the query's is pending; the recordset's buffer is
        // emptied all the same.
        m_cursor->CancelUpdate();
        return S_OK;
    }
    m_bRecordEdited = false;
    ClearChangedFields();
    const HRESULT hr = m_cursor->CancelUpdate();
    m_error.Check(hr, "CADOQuery::CancelUpdate", TableName());
    return hr;
}

bool CADOQuery::Update() {
    if (!m_bRecordEdited) return true;
    m_bRecordEdited = false;
    return Stored(m_cursor->Update());
}

bool CADOQuery::Stored(HRESULT hr) {
    if (FAILED(hr)) {
        CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
        if (database != nullptr && database->Connection() != nullptr)
            m_error.AddProviderErrors(database->Connection()->GetErrors());
        m_error.Check(hr, "CADOQuery::Update", TableName());
        return false;
    }
    return true;
}

HRESULT CADOQuery::ClearRecord() {
    m_bRecordEdited = true;
    std::vector<std::string> names;
    std::vector<ado::DataTypeEnum> types;
    m_cursor->GetFieldNames(names);
    m_cursor->GetFieldTypes(types);
    for (size_t i = 0; i < names.size() && i < types.size(); ++i) {
        ado::FieldValue value;
        switch (types[i]) {
            case ado::adInteger: value = ado::FieldValue::Integer(0); break;
            case ado::adGUID: value = ado::FieldValue::Text(ado::NewGuidText()); break;
            case ado::adVarWChar:
            case ado::adLongVarWChar: value = ado::FieldValue::Text(""); break;
            default: continue;
        }
        const HRESULT hr = m_cursor->PutCollect(names[i], value);
        if (m_error.Check(hr, "CADOQuery::ClearRecord", "put_Value", static_cast<int>(i), TableName())) return hr;
    }
    return S_OK;
}

void CADOQuery::WriteJournal(std::span<const WyString> entries) {
    if (entries.empty()) return;
    CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
    if (database != nullptr) database->WriteJournal(entries);
}

int32_t CADOQuery::AssignNewID() {
    int32_t id = m_pTableInfo->TakeNextID();
    if (id == -1) {
        m_pTableInfo->SetNextID(-1);
        id = m_pTableInfo->TakeNextID();
    }
    ScopedBstr idField("$ID$");
    SetLongData(idField, id);
    m_nNewRecordID = id;
    m_bNewRecordKeepsID = true;
    return id;
}

void CADOQuery::MarkRepair() {
    CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
    if (database != nullptr) MarkRepairPending(database->Name());
}

HRESULT CADOQuery::NewRecord(bool journal) {
    if (!Usable()) return kUnboundQuery;
    try {
        HRESULT hr = CancelUpdate();
        if (m_error.Check(hr, "CADOQuery::NewRecord", "CancelUpdate", TableName())) return hr;
        m_bStandsOnDeleted = false;
        hr = m_cursor->AddNew();
        if (FAILED(hr)) {
            // The table's first record is the place a failed add goes back to.
            m_cursor->MoveFirst();
            CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
            const std::string table = TableName();
            std::string operation = "CAdoQuery::NewRecord";
            if (database != nullptr && !table.empty())
                operation = "CAdoQuery<db=" + std::string(database->Name()) + ", table=" + table + ">::NewRecord";
            else if (database != nullptr)
                operation = "CAdoQuery<db=" + std::string(database->Name()) + ">::NewRecord";
            else if (!table.empty())
                operation = "CAdoQuery<table=" + table + ">::NewRecord";
            m_error.Check(hr, operation.c_str(), "AddNew", TableName());
            if (database != nullptr && database->Connection() != nullptr)
                m_error.AddProviderErrors(database->Connection()->GetErrors());
            MarkRepair();
            return E_FAIL;
        }
        ClearRecord();
        // The record is stored by the write; its journal entry follows that
        // commit.
        const int32_t id = AssignNewID();
        m_bNewRecordAssigned = false;
        if (journal) {
            m_bJournalNewRecord = true;
            m_nJournalID = id;
        }
        return S_OK;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

HRESULT CADOQuery::WriteBufferInternal(bool journal) {
    if (!Usable()) return kUnboundQuery;
    if (!m_pTableInfo->IsLockedBy(this)) {
        m_error.Check(E_FAIL, "CADOQuery::WriteBuffer", "!TableIsLocked", TableName());
        return E_FAIL;
    }
    try {
        const bool adding = m_cursor->IsAdding();
        bool stored = false;
        if (adding) {
            // A new record is stored whatever was assigned since NewRecord.
            HRESULT hr = m_cursor->Update();
            if (FAILED(hr) && m_cursor->IsAdding() && m_bNewRecordKeepsID) {
                // Records added elsewhere (another process, client SQL) may
                // hold the id NewRecord gave: the counter is read again from
                // the table, and a new record whose id nobody assigned takes
                // the next one.
                const int32_t given = m_nNewRecordID;
                m_pTableInfo->SetNextID(-1);
                const int32_t fresh = AssignNewID();
                if (m_nJournalID == given) m_nJournalID = fresh;
                hr = m_cursor->Update();
            }
            m_bRecordEdited = false;
            stored = Stored(hr);
        } else {
            stored = Update();
        }
        if (stored) {
            // The new record's and its fields' entries in one piece: a kill
            // leaves both or neither.
            std::vector<WyString> entries;
            if (adding && m_bJournalNewRecord) entries.push_back(JournalNewEntry(TableName(), m_nNewRecordID));
            m_bJournalNewRecord = false;
            if (journal) {
                int32_t id = m_nJournalID;
                if (id == kNoJournalID) {
                    ScopedBstr idField("$ID$");
                    LONG read = kNoJournalID;
                    if (SUCCEEDED(GetLongData(idField, &read))) id = read;
                }
                JournalFieldList fields;
                // The values are journal text already (numbers, quoted
                // escaped texts, GUIDs).
                for (const auto& [name, value] : m_changedFields) fields.AddGuid(name.c_str(), value.c_str());
                entries.push_back(fields.WriteEntry(TableName(), id));
                ClearChangedFields();
            }
            WriteJournal(entries);
            return S_OK;
        }
        // The refused edits are dropped, not journalled; a refused new
        // record is given up whole (the recordset returns to the record it
        // stood on before it).
        m_cursor->CancelUpdate();
        ClearChangedFields();
        MarkRepair();
        m_error.Check(E_FAIL, "CADOQuery::WriteBuffer", "!rv", TableName());
        return E_FAIL;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

// ---- interface ----

HRESULT CADOQuery::NewRecord() { return NewRecord(true); }

HRESULT CADOQuery::WriteBufferInternal() { return WriteBufferInternal(true); }

HRESULT CADOQuery::RemoveRecord() { return RemoveRecord(true); }

HRESULT CADOQuery::RemoveRecord(bool journal) {
    if (!Usable()) return kUnboundQuery;
    try {
        if (m_cursor->IsAdding()) {
            // A new record is not stored before its write: removing it gives
            // it up, and the record current before it stays.
            CancelUpdate();
            m_cursor->CancelUpdate();
            ClearChangedFields();
            return S_OK;
        }
        CancelUpdate();
        ScopedBstr idField("$ID$");
        LONG id = 0;
        HRESULT hr = GetLongData(idField, &id);
        if (m_error.Check(hr, "CADOQuery::RemoveRecord", "GetLongData", TableName())) return hr;
        hr = m_cursor->Delete();
        if (m_error.Check(hr, "CADOQuery::RemoveRecord", "Delete", TableName())) return hr;
        if (journal) {
            const WyString entry = JournalRemoveEntry(TableName(), id);
            WriteJournal(std::span<const WyString>(&entry, 1));
        }
        hr = m_cursor->Update();
        m_error.Check(hr, "CADOQuery::RemoveRecord", TableName());
        return hr;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

HRESULT CADOQuery::WriteBuffer(LONG nTableLockForUpdateQueued, LONG nNewRecordQueued, BSTR bstrFields, BSTR bstrParms,
                               LONG* pnID) {
    if (!Usable()) return kUnboundQuery;
    // A field list with a zero character inside would name other fields.
    WyString fieldList;
    if (!NameFromBSTR(bstrFields, fieldList)) return E_INVALIDARG;
    const bool locked = nTableLockForUpdateQueued != 0;
    if (locked && TryTableLock() != S_OK) return OLE_E_ADVF;
    constexpr const char* kOperation = "CADOQuery::WriteBuffer";

    // The call stores at most one statement (the new record with its
    // fields, or the fields of the current record), committed with its
    // journal entries after it: a server killed in its middle leaves
    // neither.  A failure stores nothing: a new record the call made is
    // given up.
    const char* unlockStep = "TableUnlock";
    HRESULT hr = S_OK;
    try {
        hr = WriteBufferSteps(nNewRecordQueued != 0, bstrFields, bstrParms, pnID, unlockStep);
        if (FAILED(hr) && nNewRecordQueued != 0 && m_cursor->IsAdding()) {
            CancelUpdate();
            m_cursor->CancelUpdate();
        }
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        hr = E_FAIL;
    }
    HRESULT unlocked = S_OK;
    if (locked) {
        unlocked = TableUnlock();
        m_error.Check(unlocked, kOperation, unlockStep, TableName());
    }
    if (FAILED(hr)) return hr;
    return unlocked;
}

HRESULT CADOQuery::WriteBufferSteps(bool newRecord, BSTR bstrFields, BSTR bstrParms, LONG* pnID,
                                    const char*& unlockStep) {
    constexpr const char* kOperation = "CADOQuery::WriteBuffer";
    HRESULT hr = S_OK;
    if (newRecord) {
        hr = NewRecord(true);
        if (m_error.Check(hr, kOperation, "NewRecord", TableName())) {
            unlockStep = "TableUnlock 2";
            return hr;
        }
    }
    const std::vector<std::string> fields = SplitFields(TextOf(bstrFields));
    const Parameter parms(WyStringFromBSTR(bstrParms));
    for (size_t n = 0; n < fields.size(); ++n) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "t%zu", n);
        WyString type;
        if (!parms.Get(tag, type) || type.IsEmpty()) continue;
        std::snprintf(tag, sizeof tag, "p%zu", n);
        ScopedBstr name(fields[n]);
        const char letter = type[0];
        if (letter == 'i') {
            int value = 0;
            // A number that is missing assigns nothing.
            if (!parms.Get(tag, value)) continue;
            hr = SetLongData(name, value);
        } else if (letter == 's' || letter == 'g') {
            WyString value;
            if (!parms.Get(tag, value)) continue;
            ScopedBstr text(static_cast<const char*>(value));
            hr = letter == 's' ? SetStringData(name, text) : SetGUIDData(name, text);
        } else {
            continue;
        }
        if (m_error.Check(hr, kOperation, "NewRecord", TableName())) {
            unlockStep = "TableUnlock 3";
            return hr;
        }
    }
    LONG id = -1;
    {
        ScopedBstr idField("$ID$");
        hr = GetLongData(idField, &id);
    }
    if (m_error.Check(hr, kOperation, "GetLongData", TableName())) {
        unlockStep = "TableUnlock 4";
        return hr;
    }
    if (pnID != nullptr) *pnID = id;
    const int32_t given = m_nNewRecordID;
    hr = WriteBufferInternal(true);
    m_error.Check(hr, kOperation, "WriteBufferInternal", TableName());
    // A new record whose id was held elsewhere was stored under the next.
    if (SUCCEEDED(hr) && m_nNewRecordID != given && pnID != nullptr) *pnID = m_nNewRecordID;
    return hr;
}

HRESULT CADOQuery::TryTableLock() {
    if (!Usable()) return kUnboundQuery;
    return m_pTableInfo->Lock(this) ? S_OK : E_FAIL;
}

HRESULT CADOQuery::TableUnlock() {
    if (!Usable()) return kUnboundQuery;
    const HRESULT hr = CancelUpdate();
    if (m_error.Check(hr, "CADOQuery::TableUnlock", "CancelUpdate", TableName())) return hr;
    // Only the holder's call releases a level.
    m_pTableInfo->UnlockBy(this);
    return S_OK;
}

HRESULT CADOQuery::HasValidBuffer(LONG* pnStatus) {
    if (pnStatus == nullptr) return E_POINTER;
    if (!Usable()) return kUnboundQuery;
    if (m_bStandsOnDeleted) return E_FAIL;
    if (m_cursor->IsAdding()) {
        // A new record waiting for its write is the query's buffer, as a
        // stored one: unmodified until a field is assigned.
        *pnStatus = m_bNewRecordAssigned ? ado::adRecModified : ado::adRecUnmodified;
        return S_OK;
    }
    LONG position = 0;
    if (FAILED(m_cursor->GetAbsolutePosition(position)) || position < 1) return E_FAIL;
    LONG status = 0;
    const HRESULT hr = m_cursor->GetStatus(status);
    if (m_error.Check(hr, "CADOQuery::HasValidBuffer", "get_Status", TableName())) return hr;
    *pnStatus = status;
    return S_OK;
}
