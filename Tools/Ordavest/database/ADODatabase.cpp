/*
 * Keeps one database open: its connection, catalog and journal, and for each table in use a shared
 * record with the next id, the lock state and idle cursors. Init comes first; it binds the object,
 * and only then are tables handed out. A table request is checked against the catalog, then finds
 * or makes the table's record and passes it to a new table object. Table locks go through a
 * semaphore file beside the database, while nesting is counted in the record. Table definitions
 * are also noted in a structure file that can be read back for a repair.
 */
#include "Tools/Ordavest/database/ADODatabase.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "Platform/ado/AdoNames.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Resources.h"
#include "Tools/Ordavest/lockfile/FileSemaphore.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/database/BuiltInStructure.h"
#include "Tools/Ordavest/database/TextConversions.h"

namespace ado = platform::ado;

using ordavest::kUnbound;

// ---- TableInfo ----

CADODatabase::TableInfo::TableInfo(const char* name, CFileSemaphoreLock* slot, CADODatabase* database, int32_t nextId)
    : m_strName(name), m_pSlot(slot), m_pDatabase(database), m_nNextID(nextId) {}

// The registered queries are detached first, so that none of them keeps a pointer to this record.
// Only then are the idle cursors closed, which is why the record has to go before the connection
// does.
CADODatabase::TableInfo::~TableInfo() {
    for (TableInfoClient* query : m_queries) query->DetachTableInfo();
    for (auto& pooled : m_pool)
        if (pooled.second) pooled.second->Close();
}

// Any value but -1 is taken as it stands. With -1 the counter is read again from the table's
// largest "$ID$"; if that read fails, the counter keeps its old value.
void CADODatabase::TableInfo::SetNextID(int32_t n) {
    if (n != -1) {
        m_nNextID = n;
        return;
    }
    int32_t nextId = m_nNextID;
    if (m_pDatabase != nullptr && m_pDatabase->ReadMaxID(Text(m_strName), "CADODatabase::TableInfo::SetNextID",
                                                         "ipRecordset->Open() failed! [2]", nextId))
        m_nNextID = nextId;
}

// Takes the table lock for owner, nested if owner already holds it. Only the step from 0 to 1
// touches the semaphore. Example: A locks twice and the count is 2; B now gets false without any
// attempt on the semaphore; after two calls of Unlock the count is 0 and B can try for it.
bool CADODatabase::TableInfo::Lock(const void* owner) {
    if (m_nLockCount != 0) {
        if (m_pLockOwner != owner) return false;
        ++m_nLockCount;
        return true;
    }
    if (!m_pSlot || !m_pSlot->Acquire(CFileSemaphore::kOneTry)) return false;
    m_nLockCount = 1;
    m_pLockOwner = owner;
    return true;
}

// Undoes one Lock without asking who calls; UnlockBy is the variant that checks the owner. The
// semaphore is given back only when the count reaches 0. Unlocking a table that is not locked does
// nothing and answers true.
bool CADODatabase::TableInfo::Unlock() {
    if (m_nLockCount == 0) return true;
    if (--m_nLockCount == 0) {
        if (m_pSlot) m_pSlot->Release();
        m_pLockOwner = nullptr;
    }
    return true;
}

// A caller that does not hold the lock also gets true, but the count stays as it is and only a
// trace line tells of it. The answer therefore does not prove that a lock was released.
bool CADODatabase::TableInfo::UnlockBy(const void* owner) {
    if (m_nLockCount != 0 && m_pLockOwner != owner) {
        WY_TRACE(1, "TableUnlock of table %s by an object that does not hold its lock", Text(m_strName));
        return true;
    }
    return Unlock();
}

// Drops every nesting level that owner still holds, so a count of 3 takes three passes. The loop
// ends because Unlock clears the owner together with the last level; locks of other owners are not
// touched.
void CADODatabase::TableInfo::ReleaseLocksOf(const void* owner) {
    while (IsLockedBy(owner)) Unlock();
}

void CADODatabase::TableInfo::ReturnRecordset(std::unique_ptr<ordavest::QueryCursor> recordset, const std::string& indexName) {
    if (recordset) m_pool.emplace(indexName, std::move(recordset));
}

// Moves an idle cursor for this index out of the pool, so that no second caller can be given the
// same one. Null means that none is idle and the caller has to open its own; ReturnRecordset puts
// a cursor back.
std::unique_ptr<ordavest::QueryCursor> CADODatabase::TableInfo::TakeRecordset(const std::string& indexName) {
    auto it = m_pool.find(indexName);
    if (it == m_pool.end()) return nullptr;
    std::unique_ptr<ordavest::QueryCursor> recordset = std::move(it->second);
    m_pool.erase(it);
    return recordset;
}

// ---- CADODatabase ----

CADODatabase::CADODatabase() { m_error.LinkDatabase(this); }

CADODatabase::~CADODatabase() {
    // An exception that left a destructor would end the process, so it is logged here instead.
    try {
        CLastError::UnlinkDatabase(this);
        CADOEngine::ForgetDatabase(this);
        // The table records go first, because their pooled cursors run on the connection and their
        // lock slots were built on the semaphore. Both must still exist while the records are
        // destroyed.
        m_tableInfo.clear();
        m_catalog.PutActiveConnection(nullptr);
        m_bHasTables = false;
        if (m_pConnection) m_pConnection->Close();
        m_pConnection.reset();
        m_openLock.Release();
        if (m_pSemaphore != nullptr) m_pSemaphore->Release();
        m_pSemaphore = nullptr;
        if (m_pJournal) m_pJournal->Close();
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
    }
}

HRESULT CADODatabase::CreateInstance(IADODatabase** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADODatabase* object = new (std::nothrow) CADODatabase;
    if (object == nullptr) return E_OUTOFMEMORY;
    // The caller receives the object with this one reference and gives it up with Release. The
    // object is of use only after Init has succeeded.
    object->AddRef();
    *ppI = object;
    return S_OK;
}

// Opens the database at path, or creates it if create is set. A missing file without create and an
// existing one with create are both refused. Steps that fail later answer false before m_bBound is
// set.
bool CADODatabase::Init(const char* path, bool create) {
    m_nInstances = 0;
    m_nOpenedQueries = 0;
    m_pJournal.reset();
    m_pConnection.reset();
    m_bHasTables = false;
    m_bFirstTime = true;
    WY_TRACE(1, "CADODatabase: InitializeDB %s", path);
    m_strName = path;
    const std::string native = platform::NativePath(path);
    // A missing file is refused before any file is made beside it.
    platform::FileStatus status;
    const bool exists = platform::LinkStatus(native, status) == 0;
    if (m_strName.IsEmpty() || (!create && !exists)) {
        WY_TRACE(1, "CADODatabase.Init: Unable to access %s; returning false!", path);
        return false;
    }
    // A database is never made over an existing name.
    if (create && exists) {
        WY_TRACE(1, "CADODatabase.Init: Error creating Database on CreateDB!");
        return false;
    }

    m_pSemaphore = new CFileSemaphore;
    m_pSemaphore->Open(Text(WyString(path) + ".sem"));
    m_pSemaphore->AddRef();
    m_pJournal = std::make_unique<ChangeJournal>(path);

    // The connection below is opened by the native path, not by this string; GetTable hands the
    // string on to the table objects.
    m_strConnection.Format(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= %s;Jet OLEDB:Database Locking Mode=0;Locale Identifier=1033;",
        path);
    WY_TRACE(1, "CADODatabase: DataSource %s", Text(m_strConnection));

    m_pConnection = std::make_unique<ado::Connection>();
    if (create) {
        const HRESULT hr = m_catalog.Create(native, *m_pConnection);
        if (FAILED(hr)) {
            m_error.Check(hr, "CADODatabase::Init", "Create", path);
            WY_TRACE(1, "CADODatabase.Init: Error creating Database on CreateDB!");
            m_pConnection.reset();
            return false;
        }
    } else {
        const HRESULT hr = m_pConnection->Open(native);
        // Check answers true for a failed result, so this is the failure branch. The provider's
        // errors are fetched before the connection that holds them is closed and destroyed.
        if (m_error.Check(hr, "CADODatabase::Init", "Error on opening DB!", path)) {
            m_error.AddProviderErrors(m_pConnection->GetErrors());
            m_pConnection->Close();
            m_pConnection.reset();
            return false;
        }
    }
    m_bReadOnly = m_pConnection->IsReadOnly();
    // A write that fills the log is answered without waiting for its copy
    // into the file.
    m_pConnection->CheckpointInBackground();

    // The file's identity, by which the engine finds this object again.
    m_nDevice = m_pConnection->GetDevice();
    m_nFileNumber = m_pConnection->GetFileNumber();

    // Compaction takes this lock exclusive: a writable database is opened
    // only while no compaction runs.
    const HRESULT locked = m_openLock.Acquire(platform::NativePath(Text(WyString(path) + ".sem")));
    // Without the lock a writable database is closed again, since a compaction could replace the
    // file beneath it. A read-only database stays open even when the lock cannot be had.
    if (FAILED(locked) && !m_bReadOnly) {
        m_error.Check(locked, "CADODatabase::Init", "open lock", path);
        m_pConnection->Close();
        m_pConnection.reset();
        return false;
    }

    if (m_error.Check(m_catalog.PutActiveConnection(m_pConnection.get()), "CADODatabase::Init", "put_ActiveConnection"))
        return false;
    ado::Tables tables;
    if (m_error.Check(m_catalog.GetTables(tables), "CADODatabase::Init", "get_Tables")) return false;
    m_bHasTables = true;

    m_strStructurePath = structurefile::PathFor(path);
    platform::File structure;
    platform::FileOpenOptions readOptions;
    // The file is opened only to learn whether it exists, and closed at once. An existing
    // structure file is left as it is, because it may hold entries added since it was first
    // written.
    if (structure.Open(platform::NativePath(Text(m_strStructurePath)), readOptions) == 0) {
        structure.Close();
    } else if (m_bReadOnly) {
        WY_TRACE(1, "Database %s is read-only, skip creating structure file.", path);
    } else {
        WY_TRACE(1, "Couldn't find structure file '%s', generating from ressources.", Text(m_strStructurePath));
        WriteBuiltInStructure();
    }
    // Set last, so that methods testing this flag accept calls only after connection, catalog and
    // structure path are in place.
    m_bBound = true;
    WY_TRACE(1, "CADODatabase.Init: %s opened successfully", path);
    return true;
}

void CADODatabase::WriteBuiltInStructure() {
    // The resource has to be registered before it is looked up by name and type. If the lookup
    // still yields nothing, text is null and no file is written.
    EnsureBuiltInStructureResource();
    HRSRC resource = FindResourceA(nullptr, "ZIDU_STRUCT", "STRUCT");
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    if (text == nullptr) return;
    if (!structurefile::WriteNew(Text(m_strStructurePath), text, SizeofResource(nullptr, resource)))
        WY_TRACE(1, "Couldn't write structure file '%s'", Text(m_strStructurePath));
}

// Answers a new table object for an existing table. The results differ by cause: kUnbound before
// Init, E_INVALIDARG for an unusable name, and E_FAIL for a table not in the catalog or a later
// step that failed.
HRESULT CADODatabase::GetTable(BSTR bstrTableName, IADOTable** ppI) {
    try {
        if (ppI == nullptr) return E_POINTER;
        *ppI = nullptr;
        if (!m_bBound || !m_bHasTables) return kUnbound;
        WyString name;
        if (!NameFromBSTR(bstrTableName, name) || !ado::IsValidName(Text(name))) return E_INVALIDARG;
        ado::Tables tables;
        if (FAILED(m_catalog.GetTables(tables))) return E_FAIL;
        ado::Table table;
        // The catalog is asked before GetTableInfo, which would make and keep a record even for a
        // name that has no table.
        if (FAILED(tables.GetItem(Text(name), table))) return E_FAIL;
        TableInfo* info = GetTableInfo(name);
        if (info == nullptr) return E_FAIL;
        IADOTable* object = nullptr;
        if (FAILED(CADOTable::CreateInstance(&object))) return E_FAIL;
        if (!static_cast<CADOTable*>(object)->Init(name, this, info, Text(m_strConnection))) {
            object->Release();
            return E_FAIL;
        }
        *ppI = object;
        return S_OK;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

// Notes the table in the structure file and then creates it. AddTableDontRemember does the second
// part alone, for callers that want no structure entry.
HRESULT CADODatabase::AddTable(BSTR bstrTableName, IADOTable** ppI) {
    try {
        if (ppI == nullptr) return E_POINTER;
        *ppI = nullptr;
        if (!m_bBound) return kUnbound;
        WyString name;
        if (!NameFromBSTR(bstrTableName, name) || !ado::IsValidName(Text(name))) return E_INVALIDARG;
        AddTableToStructure(name);
        return AddTableDontRemember(name, ppI);
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        // An exception may come after a table object was stored, so it is released here; a failed
        // call must not leave the caller a reference.
        if (ppI != nullptr && *ppI != nullptr) (*ppI)->Release(), *ppI = nullptr;
        return E_FAIL;
    }
}

// Creates the table with an integer "$ID$" column as its unique primary key. If the name exists
// already, nothing is created and the existing table is answered with S_FALSE, so callers testing
// with SUCCEEDED get a usable table in both cases.
HRESULT CADODatabase::AddTableDontRemember(const char* name, IADOTable** ppTable) {
    if (ppTable == nullptr) return E_POINTER;
    *ppTable = nullptr;
    if (!m_bBound || !m_bHasTables) return kUnbound;
    if (!ado::IsValidName(name)) return E_INVALIDARG;
    BSTR bstrName = platform::com::BstrFromCp1252(name);
    ado::Tables tables;
    HRESULT hr = m_catalog.GetTables(tables);
    if (m_error.Check(hr, "CADODatabase::AddTable", "get_Tables")) {
        SysFreeString(bstrName);
        return hr;
    }
    ado::Table existing;
    if (SUCCEEDED(tables.GetItem(name, existing))) {
        hr = GetTable(bstrName, ppTable);
        SysFreeString(bstrName);
        return hr == S_OK ? S_FALSE : hr;
    }
    // Shared exit for the steps below: it records the error, frees the name and passes the result
    // through. A new failing step should leave through it, or bstrName leaks.
    auto fail = [&](HRESULT result, const char* step, const char* detail) {
        m_error.Check(result, "CADODatabase::AddTable", step, detail);
        SysFreeString(bstrName);
        return result;
    };
    ado::Table table;
    if (FAILED(hr = table.PutName(name))) return fail(hr, "put_Name", nullptr);
    if (FAILED(hr = table.GetColumns().Append("$ID$", ado::adInteger, 0))) return fail(hr, "raw_Append", "$ID$");
    ado::Index primary;
    primary.Name = "PrimaryKey";
    primary.PrimaryKey = true;
    primary.Unique = true;
    primary.Columns.push_back({"$ID$", false});
    if (FAILED(hr = table.GetIndexes().Append(primary))) return fail(hr, "raw_Append", "idx to tab");
    hr = tables.Append(table);
    if (FAILED(hr)) {
        // Another process may hold the database for a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        hr = tables.Append(table);
        if (FAILED(hr)) {
            m_error.AddProviderErrors(m_pConnection->GetErrors());
            return fail(hr, "raw_Append", "Table");
        }
    }
    hr = GetTable(bstrName, ppTable);
    SysFreeString(bstrName);
    return hr;
}

// Sets nextId to the largest "$ID$" plus one, so a largest id of 41 gives 42. An empty table
// yields a row whose maximum is null, not an integer, and gives 0. If the query fails, the answer
// is false and nextId is unchanged, which both callers rely on.
bool CADODatabase::ReadMaxID(const char* name, const char* checkText, const char* failTrace, int32_t& nextId) {
    if (!m_pConnection || !ado::IsValidName(name)) return false;
    const std::string sql = "SELECT max(\"$ID$\") AS MaxID FROM " + ado::QuoteName(name) + ";";
    ado::Recordset recordset;
    HRESULT hr = E_FAIL;
    try {
        hr = m_pConnection->OpenRecordset(sql, {}, recordset);
        if (FAILED(hr)) m_error.AddProviderErrors(m_pConnection->GetErrors());
    } catch (...) {
        hr = E_FAIL;
    }
    if (m_error.Check(hr, checkText, "Open", sql.c_str())) {
        m_log.Write(-1, failTrace);
        return false;
    }
    ado::FieldValue value;
    if (recordset.IsBOF() || FAILED(recordset.GetCollect("MaxID", value))) {
        nextId = 0;
    } else if (value.kind == ado::FieldValue::Kind::Integer) {
        nextId = static_cast<int32_t>(value.integer + 1);
    } else {
        nextId = 0;
    }
    recordset.Close();
    return true;
}

// Finds the record of a table or makes it on first use. All table objects of that name share it,
// and with it the id counter and the lock count. m_tableInfo owns the record, so callers must not
// delete the pointer or use it after the database object is gone.
CADODatabase::TableInfo* CADODatabase::GetTableInfo(const char* name) {
    if (name == nullptr) return nullptr;
    auto found = m_tableInfo.find(name);
    if (found != m_tableInfo.end()) return found->second.get();
    if (!m_bBound) return nullptr;
    int32_t nextId = 0;
    // A table whose largest id cannot be read still gets a record, from 0.
    ReadMaxID(name, "CADODatabase::GetTableInfo", "ipRecordset->Open() failed!", nextId);
    auto info = std::make_unique<TableInfo>(name, new CFileSemaphoreLock(m_pSemaphore, name), this, nextId);
    TableInfo* record = info.get();
    m_tableInfo.emplace(name, std::move(info));
    return record;
}

// A failed query also answers 0, so 0 alone does not prove that the table is empty.
long CADODatabase::CountRecords(const char* name) {
    if (!m_pConnection || !ado::IsValidName(name)) return 0;
    const std::string sql = "SELECT COUNT(*) AS Anzahl FROM " + ado::QuoteName(name) + ";";
    ado::Recordset recordset;
    if (FAILED(m_pConnection->OpenRecordset(sql, {}, recordset))) {
        m_log.Write(-1, "ipRecordset->Open() failed!");
        return 0;
    }
    ado::FieldValue value;
    if (recordset.IsBOF() || FAILED(recordset.GetCollect("Anzahl", value)) ||
        value.kind != ado::FieldValue::Kind::Integer)
        return 0;
    return static_cast<long>(value.integer);
}

// Answers S_OK for the first call after a successful Init and E_FAIL for later ones, so one caller
// can be picked for work that is done once.
HRESULT CADODatabase::FirstTimeCalled() {
    if (!m_bBound || !m_bFirstTime) return E_FAIL;
    m_bFirstTime = false;
    return S_OK;
}

HRESULT CADODatabase::UsedInstances(LONG* pInstances, LONG* pRecordsets) {
    if (!m_bBound) return kUnbound;
    if (pInstances != nullptr) *pInstances = m_nInstances;
    if (pRecordsets != nullptr) *pRecordsets = m_nOpenedQueries;
    return S_OK;
}

HRESULT CADODatabase::AddInstance() {
    if (!m_bBound) return kUnbound;
    ++m_nInstances;
    return S_OK;
}

HRESULT CADODatabase::ReleaseInstance(LONG* pProcessId) {
    if (!m_bBound) return kUnbound;
    // The test sees the count before it is lowered. Going from 2 to 1 leaves *pProcessId
    // untouched; going from 1 to 0 writes this process's id, which tells the caller that it was
    // the last user. Callers should therefore preset the variable.
    if (m_nInstances-- == 1 && pProcessId != nullptr) *pProcessId = static_cast<LONG>(GetCurrentProcessId());
    return S_OK;
}

HRESULT CADODatabase::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADODatabase::GetDatabaseName(BSTR* pbstr) {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = nullptr;
    if (!m_bBound) return kUnbound;
    *pbstr = platform::com::BstrFromCp1252(Text(m_strName));
    return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CADODatabase::ExecSQL(BSTR pbstr) {
    if (!m_bBound || !m_pConnection) return kUnbound;
    HRESULT hr = S_OK;
    try {
        const WyString sql = WyStringFromBSTR(pbstr);
        hr = m_pConnection->Execute(Text(sql));
        if (FAILED(hr)) m_error.AddProviderErrors(m_pConnection->GetErrors());
    } catch (...) {
        WY_TRACE(1, "SQL Server has thrown an exception! %s (%d)", __FILE__, __LINE__);
        // If the call itself threw, hr is still S_OK and has to become a failure. A failure code
        // already received is kept, as it says more than E_FAIL.
        if (SUCCEEDED(hr)) hr = E_FAIL;
    }
    return hr;
}

void CADODatabase::WriteJournal(const char* line) {
    if (m_pJournal) m_pJournal->Write(line);
}

void CADODatabase::WriteJournal(std::span<const WyString> lines) {
    if (m_pJournal) m_pJournal->Write(lines);
}

// A table called Kunde becomes the line "TABLE(Kunde)". The two names tested here are never noted
// in the structure file.
void CADODatabase::AddTableToStructure(const char* name) {
    if (std::strcmp(name, "$Tables$") == 0 || std::strcmp(name, "$Fields$") == 0) return;
    WyString line;
    line.Format("TABLE(%s)", name);
    AddStructureLine(line);
}

// Adds the line only if the file does not have it yet, so adding the same table again leaves one
// entry. A read-only database is skipped, and a failed append is only traced; the caller does not
// learn of it.
void CADODatabase::AddStructureLine(const char* line) {
    if (!m_bBound || m_bReadOnly || m_strStructurePath.IsEmpty()) return;
    if (structurefile::HasEntry(Text(m_strStructurePath), line)) return;
    if (!structurefile::AppendEntry(Text(m_strStructurePath), line))
        WY_TRACE(1, "Couldn't append to structure file '%s'", Text(m_strStructurePath));
}

bool CADODatabase::ReadStructureFile(TableStructureList& list) {
    // The path is worked out from the database name if Init did not get as far as setting it, so
    // the structure can be read even when the database would not open.
    const WyString path = m_strStructurePath.IsEmpty() ? structurefile::PathFor(Text(m_strName)) : m_strStructurePath;
    if (!structurefile::Read(Text(path), list)) {
        WY_TRACE(1, "ERROR: Couldn't find structure file '%s', can't repair database!", Text(path));
        return false;
    }
    WY_TRACE(1, "Read Structure of %d Tables.", static_cast<int>(list.size()));
    return true;
}
