// Record writing of the query object: new records with the table's next
// "$ID$", writing and removing records, the table lock, and the change
// journal entries of each.
//
// Every stored change is one statement of the database layer, committed
// before the call answers; its journal entry follows the commit, so the
// journal never holds a change the file does not.  NewRecord stores the
// blank new record at once; WriteBuffer's new record is stored with its
// fields by one INSERT, and the call is made again step by step when that
// is refused.
#include <cstdio>
#include <cstring>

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

// Whether a BSTR holds a zero character within its length (a field list
// with one would name other fields).
bool HoldsZero(BSTR text) {
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i)
        if (text[i] == 0) return true;
    return false;
}

// The tag of WriteBuffer's parameter text for field `n`: the letter ('t' or
// 'p') and the number, in `tag`.
const char* WriteBufferTag(char (&tag)[24], char letter, std::size_t n) {
    tag[0] = letter;
    const std::string digits = std::to_string(n);
    std::memcpy(tag + 1, digits.c_str(), digits.size() + 1);
    return tag;
}

}  // namespace

// ---- inner operations ----

void CADOQuery::ClearChangedFields() {
    m_changedFields.clear();
    m_nJournalID = kNoJournalID;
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
    if (FAILED(hr)) m_error.Check(hr, "CADOQuery::CancelUpdate", TableName());
    return hr;
}

bool CADOQuery::Update() {
    if (!m_bRecordEdited) return true;
    m_bRecordEdited = false;
    const HRESULT hr = m_cursor->Update();
    if (FAILED(hr)) {
        CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
        if (database != nullptr && database->Connection() != nullptr)
            m_error.AddProviderErrors(database->Connection()->GetErrors());
        if (FAILED(hr)) m_error.Check(hr, "CADOQuery::Update", TableName());
        return false;
    }
    return true;
}

HRESULT CADOQuery::ClearRecord() {
    m_bRecordEdited = true;
    // Kept from record to record: a table's new records have the same fields.
    std::vector<std::string>& names = m_clearNames;
    std::vector<ado::DataTypeEnum>& types = m_clearTypes;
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
        if (FAILED(hr) && m_error.Check(hr, "CADOQuery::ClearRecord", "put_Value", static_cast<int>(i), TableName())) return hr;
    }
    return S_OK;
}

void CADOQuery::WriteJournal(const char* entry) {
    const WyString line(entry);
    WriteJournal(std::span<const WyString>(&line, 1));
}

void CADOQuery::WriteJournal(std::span<const WyString> entries) {
    if (entries.empty()) return;
    if (m_pDeferredJournal != nullptr) {
        m_pDeferredJournal->insert(m_pDeferredJournal->end(), entries.begin(), entries.end());
        return;
    }
    CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
    if (database != nullptr) database->WriteJournal(entries);
}

void CADOQuery::MarkRepair() {
    CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
    if (database != nullptr) MarkRepairPending(database->Name());
}

HRESULT CADOQuery::NewRecord(bool journal) { return NewRecord(journal, true, std::nullopt); }

HRESULT CADOQuery::NewRecord(bool journal, bool store, std::optional<int32_t> givenID) {
    if (!Usable()) return kUnboundQuery;
    try {
        HRESULT hr = CancelUpdate();
        if (FAILED(hr) && m_error.Check(hr, "CADOQuery::NewRecord", "CancelUpdate", TableName())) return hr;
        m_bStandsOnDeleted = false;
        // The table's first record is the place a failed add goes back to;
        // on success the new record becomes current and that place is never
        // seen, so the first record is only read on the failure paths below
        // (reading it for every record cost a third of a record's write).
        const auto backToFirst = [this] { m_cursor->MoveFirst(); };

        CADODatabase* database = CADODatabase::TableInfo::Database(m_pTableInfo);
        // The operation text of the report lines, made only for a report.
        const auto operationText = [this, database] {
            const std::string table = TableName();
            if (database != nullptr && !table.empty())
                return "CAdoQuery<db=" + std::string(database->Name()) + ", table=" + table + ">::NewRecord";
            if (database != nullptr) return "CAdoQuery<db=" + std::string(database->Name()) + ">::NewRecord";
            if (!table.empty()) return "CAdoQuery<table=" + table + ">::NewRecord";
            return std::string("CAdoQuery::NewRecord");
        };

        hr = m_cursor->AddNew();
        if (FAILED(hr)) backToFirst();
        if (FAILED(hr) && m_error.Check(hr, operationText().c_str(), "AddNew", TableName())) {
            if (database != nullptr && database->Connection() != nullptr)
                m_error.AddProviderErrors(database->Connection()->GetErrors());
            MarkRepair();
            return E_FAIL;
        }
        ClearRecord();

        static const std::string idField = "$ID$";
        auto assignId = [&](std::optional<int32_t> given) -> int32_t {
            int32_t id = given.value_or(-1);
            if (!given) {
                id = m_pTableInfo->TakeNextID();
                if (id == -1) {
                    m_pTableInfo->SetNextID(-1);
                    id = m_pTableInfo->TakeNextID();
                }
            }
            SetLongValue(idField, id);
            return id;
        };
        int32_t id = assignId(givenID);
        if (!store) {
            // Stored with its fields by the write, journalled after it.
            m_bNewRecordWaits = true;
            m_nNewRecordID = id;
            if (journal) m_nJournalID = id;
            return S_OK;
        }
        hr = m_cursor->Update();
        if (FAILED(hr)) {
            // Another process may have added records: the counter is read
            // again from the table.
            m_pTableInfo->SetNextID(-1);
            id = assignId(std::nullopt);
            hr = m_cursor->Update();
        }
        if (FAILED(hr)) {
            // The add stays open, cleared and with its $ID$, over the first
            // record.
            backToFirst();
            if (SUCCEEDED(m_cursor->AddNew()) && SUCCEEDED(ClearRecord()))
                SetData("$ID$", ado::FieldValue::Integer(id));
            char step[64];
            std::snprintf(step, sizeof step, "Updating $ID$ -> %ld", static_cast<long>(id));
            if (FAILED(hr)) m_error.Check(hr, operationText().c_str(), step);
            if (database != nullptr && database->Connection() != nullptr)
                m_error.AddProviderErrors(database->Connection()->GetErrors());
            MarkRepair();
            return E_FAIL;
        }
        if (journal) {
            WriteJournal(JournalNewEntry(TableName(), id));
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
        const bool waiting = m_bNewRecordWaits;
        if (waiting) {
            // WriteBuffer's new record with its fields: one INSERT.  Refused,
            // it stays in the edit buffer and WriteBuffer takes the step-by-
            // step way, which reports (the check below is quiet then).
            const HRESULT hr = m_cursor->Update();
            if (FAILED(hr) && m_error.Check(hr, "CADOQuery::Update", TableName())) return hr;
            m_bNewRecordWaits = false;
            m_bRecordEdited = false;
        }
        if (waiting || Update()) {
            // The new record's and its fields' entries in one piece: a kill
            // leaves both or neither.
            std::vector<WyString> entries;
            if (waiting && journal) entries.push_back(JournalNewEntry(TableName(), m_nNewRecordID));
            if (journal) {
                int32_t id = m_nJournalID;
                if (id == kNoJournalID) {
                    LONG read = kNoJournalID;
                    if (SUCCEEDED(GetLongValue("$ID$", &read))) id = read;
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
        // The refused edits are dropped, not journalled.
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
        CancelUpdate();
        LONG id = 0;
        HRESULT hr = GetLongValue("$ID$", &id);
        if (FAILED(hr) && m_error.Check(hr, "CADOQuery::RemoveRecord", "GetLongData", TableName())) return hr;
        hr = m_cursor->Delete();
        if (FAILED(hr) && m_error.Check(hr, "CADOQuery::RemoveRecord", "Delete", TableName())) return hr;
        if (journal) WriteJournal(JournalRemoveEntry(TableName(), id));
        hr = m_cursor->Update();
        if (FAILED(hr)) m_error.Check(hr, "CADOQuery::RemoveRecord", TableName());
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
    if (HoldsZero(bstrFields)) return E_INVALIDARG;
    // The field names and the parameter text, converted once for every step.
    const std::vector<std::string> fields = SplitFields(TextFromBSTR(bstrFields));
    const std::string parmsText = TextFromBSTR(bstrParms);
    const Parameter parms(WyString(parmsText.c_str(), static_cast<int>(parmsText.size())));
    const bool locked = nTableLockForUpdateQueued != 0;
    if (locked && TryTableLock() != S_OK) return OLE_E_ADVF;
    constexpr const char* kOperation = "CADOQuery::WriteBuffer";

    const char* unlockStep = "TableUnlock";
    HRESULT hr = S_OK;
    if (nNewRecordQueued == 0) {
        // One statement at most (the fields of the current record): no
        // transaction of its own is needed.
        try {
            hr = WriteBufferSteps(false, false, std::nullopt, fields, parms, pnID, unlockStep);
        } catch (...) {
            TraceLog::sf_LogException(__LINE__, __FILE__);
            hr = E_FAIL;
        }
    } else {
        // The new record is stored with its fields by one INSERT, committed
        // with its journal entries after it.  Should a step after NewRecord
        // fail (the INSERT refused, an id taken behind the counter's back, a
        // field assignment), nothing of the attempt is stored or reported:
        // the call is made again step by step under the same id, as
        // NewRecord and WriteBufferInternal do it, and answers what that
        // answers (a failed field write keeps the blank new record).
        LONG id = 0;
        try {
            hr = WriteBufferSteps(true, true, std::nullopt, fields, parms, &id, unlockStep);
        } catch (...) {
            TraceLog::sf_LogException(__LINE__, __FILE__);
            hr = E_FAIL;
        }
        m_error.SetQuiet(false);
        if (SUCCEEDED(hr) && pnID != nullptr) *pnID = id;
        if (FAILED(hr) && m_bNewRecordWaits) {
            const int32_t newID = m_nNewRecordID;
            m_bNewRecordWaits = false;
            CancelUpdate();
            ClearChangedFields();
            unlockStep = "TableUnlock";
            hr = WriteBufferStepByStep(newID, fields, parms, pnID, unlockStep);
        }
    }
    HRESULT unlocked = S_OK;
    if (locked) {
        unlocked = TableUnlock();
        if (FAILED(unlocked)) m_error.Check(unlocked, kOperation, unlockStep, TableName());
    }
    if (FAILED(hr)) return hr;
    return unlocked;
}

HRESULT CADOQuery::WriteBufferStepByStep(int32_t newID, const std::vector<std::string>& fields,
                                         const Parameter& parms, LONG* pnID, const char*& unlockStep) {
    // A server killed in the middle of the call leaves neither its record
    // nor its journal entries; a failure inside it keeps what was stored
    // before it (a new record stays).
    ado::Connection* connection = CADODatabase::TableInfo::Database(m_pTableInfo)->Connection();
    const bool transaction = connection != nullptr && SUCCEEDED(connection->ExecuteKept("SAVEPOINT write_buffer"));
    std::vector<WyString> entries;
    m_pDeferredJournal = transaction ? &entries : nullptr;
    HRESULT hr = S_OK;
    try {
        hr = WriteBufferSteps(true, false, newID, fields, parms, pnID, unlockStep);
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        hr = E_FAIL;
    }
    m_pDeferredJournal = nullptr;
    if (transaction) {
        const HRESULT committed = connection->ExecuteKept("RELEASE write_buffer");
        if (SUCCEEDED(committed)) {
            // The new record's and its fields' entries in one piece.
            WriteJournal(entries);
        } else {
            m_error.Check(committed, "CADOQuery::WriteBuffer", "RELEASE", TableName());
            connection->ExecuteBound("ROLLBACK TO write_buffer", {});
            connection->ExecuteBound("RELEASE write_buffer", {});
            m_cursor->CancelUpdate();
            if (SUCCEEDED(hr)) hr = E_FAIL;
        }
    }
    return hr;
}

HRESULT CADOQuery::WriteBufferSteps(bool newRecord, bool storeLater, std::optional<int32_t> newID,
                                    const std::vector<std::string>& fields, const Parameter& parms, LONG* pnID,
                                    const char*& unlockStep) {
    constexpr const char* kOperation = "CADOQuery::WriteBuffer";
    HRESULT hr = S_OK;
    if (newRecord) {
        hr = NewRecord(true, !storeLater, newID);
        if (FAILED(hr) && m_error.Check(hr, kOperation, "NewRecord", TableName())) {
            unlockStep = "TableUnlock 2";
            return hr;
        }
        // What fails from here on is reported by the step-by-step way.
        if (storeLater) m_error.SetQuiet(true);
    }
    for (size_t n = 0; n < fields.size(); ++n) {
        char tag[24];
        WyString type;
        if (!parms.Get(WriteBufferTag(tag, 't', n), type) || type.IsEmpty()) continue;
        WriteBufferTag(tag, 'p', n);
        const std::string& name = fields[n];
        const char letter = type[0];
        if (letter == 'i') {
            int value = 0;
            // A number that is missing assigns nothing.
            if (!parms.Get(tag, value)) continue;
            hr = SetLongValue(name, value);
        } else if (letter == 's' || letter == 'g') {
            WyString value;
            if (!parms.Get(tag, value)) continue;
            // A text ends at a zero character, as its BSTR did.
            std::string text(static_cast<const char*>(value));
            hr = letter == 's' ? SetTextValue(name, std::move(text)) : SetGuidValue(name, std::move(text));
        } else {
            continue;
        }
        if (FAILED(hr) && m_error.Check(hr, kOperation, "NewRecord", TableName())) {
            unlockStep = "TableUnlock 3";
            return hr;
        }
    }
    LONG id = -1;
    hr = GetLongValue("$ID$", &id);
    if (FAILED(hr) && m_error.Check(hr, kOperation, "GetLongData", TableName())) {
        unlockStep = "TableUnlock 4";
        return hr;
    }
    if (pnID != nullptr) *pnID = id;
    hr = WriteBufferInternal(true);
    if (FAILED(hr)) m_error.Check(hr, kOperation, "WriteBufferInternal", TableName());
    return hr;
}

HRESULT CADOQuery::TryTableLock() {
    if (!Usable()) return kUnboundQuery;
    return m_pTableInfo->Lock(this) ? S_OK : E_FAIL;
}

HRESULT CADOQuery::TableUnlock() {
    if (!Usable()) return kUnboundQuery;
    const HRESULT hr = CancelUpdate();
    if (FAILED(hr) && m_error.Check(hr, "CADOQuery::TableUnlock", "CancelUpdate", TableName())) return hr;
    // Only the holder's call releases a level.
    m_pTableInfo->UnlockBy(this);
    return S_OK;
}

HRESULT CADOQuery::HasValidBuffer(LONG* pnStatus) {
    if (pnStatus == nullptr) return E_POINTER;
    if (!Usable()) return kUnboundQuery;
    if (m_bStandsOnDeleted) return E_FAIL;
    LONG position = 0;
    if (FAILED(m_cursor->GetAbsolutePosition(position)) || position < 1) return E_FAIL;
    LONG status = 0;
    const HRESULT hr = m_cursor->GetStatus(status);
    if (FAILED(hr) && m_error.Check(hr, "CADOQuery::HasValidBuffer", "get_Status", TableName())) return hr;
    *pnStatus = status;
    return S_OK;
}
