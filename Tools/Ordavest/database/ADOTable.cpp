/*
 * Binds one table object to a database and its table-information record, and through them opens
 * queries, runs SQL, hands out record numbers and takes the table lock. Init must succeed before
 * the working methods do anything, and DetachTableInfo undoes the binding when the record goes
 * away, after which they answer kUnbound or a like failure. A query starts as a cursor, either
 * taken from the table-information record or freshly opened on the database's connection, and
 * NewQuery wraps it in a CADOQuery. Failures of opening and executing are collected in m_error,
 * which GetErrorText reads back.
 */
#include "Tools/Ordavest/database/ADOTable.h"

#include <array>
#include <limits>
#include <new>

#include "Platform/ado/AdoNames.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/IndexNames.h"
#include "Tools/Ordavest/query/QueryCursor.h"
#include "Tools/Ordavest/database/TextConversions.h"

using ordavest::kUnbound;

// The out pointer is cleared before the allocation, so a caller that ignores the status finds null
// and not a stale pointer. The object stays unbound until Init is called on it.
HRESULT CADOTable::CreateInstance(IADOTable** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    // The nothrow form gives a null pointer when memory runs out, which becomes E_OUTOFMEMORY
    // instead of an exception leaving a COM-style call.
    CADOTable* object = new (std::nothrow) CADOTable;
    if (object == nullptr) return E_OUTOFMEMORY;
    object->AddRef();
    *ppI = object;
    return S_OK;
}

// The pointer is null for an object that was never bound or was detached, and then there is no
// record to sign off from. Otherwise this object's locks go first and its registration second, so
// the record keeps neither a lock nor a client entry for an object that has ended.
CADOTable::~CADOTable() {
    if (m_pTableInfo != nullptr) {
        m_pTableInfo->ReleaseLocksOf(this);
        m_pTableInfo->RemoveQuery(this);
    }
}

bool CADOTable::Init(const char* name, CADODatabase* database, CADODatabase::TableInfo* info,
                     const char* connectionText) {
    // The arguments are checked before any member changes, so a refused Init leaves the object
    // unbound. Only connectionText may be null; it is stored as an empty text.
    if (name == nullptr || database == nullptr || info == nullptr) return false;
    m_strName = name;
    m_pDatabase = database;
    m_pTableInfo = info;
    m_strConnection = connectionText != nullptr ? connectionText : "";
    m_error.LinkDatabase(database);
    // Registration is what lets the record reach this object through DetachTableInfo; the
    // destructor's RemoveQuery is its counterpart. Bind an object only once, because a second call
    // would overwrite m_pTableInfo without signing off from the earlier record.
    info->AddQuery(this);
    return true;
}

// Both pointers are cleared together, since the methods test them to decide whether the object is
// bound. The destructor then leaves the departed record alone. The name and the error object keep
// their contents.
void CADOTable::DetachTableInfo() {
    m_pTableInfo = nullptr;
    m_pDatabase = nullptr;
}

// Opens a query on the table ordered by up to four columns. The field names become an index name,
// the index name selects a waiting cursor or a new one, and the finished query is given to the
// caller with the reference NewQuery took.
HRESULT CADOTable::CreateQuery(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3, BSTR bstrFieldName4,
                               IADOQuery** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    if (m_pTableInfo == nullptr || m_pDatabase == nullptr) return kUnbound;
    try {
        std::array<std::string, 4> columns;
        // A name list that cannot be converted becomes E_INVALIDARG, and the index name is then
        // not computed. Both kinds of failure thus meet in the single Check below, which records
        // the error and ends the call.
        HRESULT hr = IndexNamesFromBSTRs(bstrFieldName1, bstrFieldName2, bstrFieldName3, bstrFieldName4, columns)
                         ? S_OK
                         : E_INVALIDARG;
        std::string index;
        if (SUCCEEDED(hr)) hr = ordavest::IndexNameFor(columns, index);
        if (m_error.Check(hr, "CADOTable::CreateQuery", "put_Index", Text(m_strName), index.c_str())) return hr;
        // A cursor already held for this index name is reused, which skips both the open and the
        // count of opened queries. An empty pointer means a new one has to be opened.
        std::unique_ptr<ordavest::QueryCursor> cursor = m_pTableInfo->TakeRecordset(index);
        if (!cursor) {
            auto table = std::make_unique<ordavest::RecordsetCursor>();
            hr = table->OpenTable(m_pDatabase->Connection(), Text(m_strName), index);
            if (FAILED(hr)) {
                // The provider's own messages are gathered from the connection, if there is one,
                // before Check records the failed step. The result of that Check is not needed, as
                // hr is already known to be a failure.
                if (m_pDatabase->Connection() != nullptr)
                    m_error.AddProviderErrors(m_pDatabase->Connection()->GetErrors());
                m_error.Check(hr, "CADOTable::CreateQuery", "Open", Text(m_strName), index.c_str());
                return hr;
            }
            // Counted only after a successful open, so neither failed opens nor reused cursors
            // raise the number.
            m_pDatabase->CountOpenedQuery();
            cursor = std::move(table);
        }
        CADOQuery* query = nullptr;
        const HRESULT made = NewQuery(std::move(cursor), &query);
        if (FAILED(made)) return made;
        // The query gets its columns and index name before the pointer is published, so the caller
        // does not receive one without them.
        query->SetIndexFields(columns, index);
        *ppI = query;
        return S_OK;
    } catch (...) {
        // Strings and make_unique can throw; the handler logs the exception and turns it into a
        // status so that it does not cross the interface. The caller's pointer is still null here
        // because it is assigned last.
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

// Takes over the cursor whatever the outcome. The out pointer is written only on success, so
// callers start it at null and rely on the status.
HRESULT CADOTable::NewQuery(std::unique_ptr<ordavest::QueryCursor> cursor, CADOQuery** query) {
    CADOQuery* made = new (std::nothrow) CADOQuery;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->AddRef();
    if (!made->Initialize(std::move(cursor), this, m_pTableInfo)) {
        // Gives back the reference taken above, because a query that did not initialize is not
        // handed to anyone.
        made->Release();
        return E_FAIL;
    }
    *query = made;
    return S_OK;
}

// Unlike CreateQuery, this opens a new cursor for each call: it does not ask the table-information
// record for a waiting one, does not count the open and sets no index fields, since the order of
// the rows is up to the statement itself.
HRESULT CADOTable::CreateSQLQuery(BSTR bstrSQL, IADOQuery** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    if (m_pTableInfo == nullptr || m_pDatabase == nullptr) return kUnbound;
    try {
        const WyString sql = WyStringFromBSTR(bstrSQL);
        auto cursor = std::make_unique<ordavest::RecordsetCursor>();
        const HRESULT hr = cursor->OpenSql(m_pDatabase->Connection(), Text(sql));
        // Provider messages must be added before the Check below, which leaves the method on
        // failure. On success this step is skipped and Check lets the call go on.
        if (FAILED(hr) && m_pDatabase->Connection() != nullptr)
            m_error.AddProviderErrors(m_pDatabase->Connection()->GetErrors());
        if (m_error.Check(hr, "CADOTable::CreateSQLQuery", "Open", Text(sql))) return hr;
        CADOQuery* query = nullptr;
        const HRESULT made = NewQuery(std::move(cursor), &query);
        if (SUCCEEDED(made)) *ppI = query;
        return made;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

HRESULT CADOTable::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

// The counter lives in the table-information record and not in this object, so the value set here
// is not lost when this object ends.
HRESULT CADOTable::SetIDFieldCounter(LONG nNextID) {
    if (m_pTableInfo == nullptr) return kUnbound;
    m_pTableInfo->SetNextID(nNextID);
    return S_OK;
}

HRESULT CADOTable::GetIDFieldCounter(LONG* pnNextID) {
    if (pnNextID == nullptr) return E_POINTER;
    if (m_pTableInfo == nullptr) return kUnbound;
    *pnNextID = m_pTableInfo->TakeNextID();
    return S_OK;
}

// Shared by the two public execute methods, which differ only in label and journaling. It uses
// m_pDatabase without a test, so a caller must have checked the binding first, as both do.
HRESULT CADOTable::Execute(BSTR bstrSQL, const char* label) {
    platform::ado::Connection* connection = m_pDatabase->Connection();
    if (connection == nullptr) return E_FAIL;
    // Converted outside the try block so that the handler can still trace the statement text.
    const WyString sql = WyStringFromBSTR(bstrSQL);
    HRESULT hr = S_OK;
    try {
        hr = connection->Execute(Text(sql));
        if (FAILED(hr)) m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, label, "Execute", Text(sql));
    } catch (...) {
        WY_TRACE(0, "SQL Server has thrown an exception! %s (%d)", __FILE__, __LINE__);
        WY_TRACE(0, "Query: %s", Text(sql));
    }
    return hr;
}

HRESULT CADOTable::ExecuteUpdatingSQLQuery(BSTR bstrSQL) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return kUnbound;
    // A failed status returns before the journal is written, so a statement the server refused
    // leaves no line there.
    const HRESULT hr = Execute(bstrSQL, "CADOTable::ExecuteUpdatingSQLQuery");
    if (FAILED(hr)) return hr;
    // The converted text is a temporary that lives until the end of this whole expression, so the
    // pointer from Text stays valid while the entry is built and written.
    m_pDatabase->WriteJournal(JournalSqlEntry(Text(WyStringFromBSTR(bstrSQL))));
    return S_OK;
}

// Runs the statement without a journal line. A statement that changes data and has to appear in
// the journal belongs in ExecuteUpdatingSQLQuery.
HRESULT CADOTable::ExecuteSQLQuery(BSTR bstrSQL) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return kUnbound;
    return Execute(bstrSQL, "CADOTable::ExecuteSQLQuery");
}

// The lock is taken in the name of this object, so it must be given back through the same object,
// by TableUnlock or by its destructor. A refused lock is E_FAIL and sets no error text here.
HRESULT CADOTable::TryTableLock() {
    if (m_pTableInfo == nullptr) return kUnbound;
    return m_pTableInfo->Lock(this) ? S_OK : E_FAIL;
}

// Answers S_OK for a bound object whether or not it held the lock, as the result of UnlockBy is
// not looked at.
HRESULT CADOTable::TableUnlock() {
    if (m_pTableInfo == nullptr) return kUnbound;
    m_pTableInfo->UnlockBy(this);
    return S_OK;
}

// Every failure ends in the same value, -2147483648, and nothing is written to m_error. A caller
// cannot tell an empty table from an unreadable one, or from a record that really has that number.
int32_t CADOTable::GetMaxID() {
    constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    if (m_pDatabase == nullptr || m_pDatabase->Connection() == nullptr) return kNone;
    // The table name goes through QuoteName because names such as $Tables$ are not plain SQL
    // identifiers. The alias MaxID must match the name read by GetCollect below.
    const std::string sql = "SELECT max(\"$ID$\") AS MaxID FROM " + platform::ado::QuoteName(Text(m_strName));
    platform::ado::Recordset rows;
    platform::ado::FieldValue value;
    // The tests run left to right and stop at the first failure, so the value is looked at only
    // after it was read. On an empty table SQL's max still gives one row holding NULL, which the
    // kind test catches and not IsEOF. The range test comes before the cast: 2147483647 is
    // returned as it is, while 2147483648 would not fit and gives kNone.
    if (FAILED(m_pDatabase->Connection()->OpenRecordset(sql, {}, rows)) || rows.IsEOF() ||
        FAILED(rows.GetCollect("MaxID", value)) || value.kind != platform::ado::FieldValue::Kind::Integer ||
        value.integer < kNone || value.integer > std::numeric_limits<int32_t>::max())
        return kNone;
    return static_cast<int32_t>(value.integer);
}
