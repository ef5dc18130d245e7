/*
 * Gives clients one shared database object per file. OpenDatabase turns the name into a path and
 * looks it up by file identity in a process-wide list. A hit gains a reference; a miss first lets
 * an interrupted compaction be undone, then creates an object, initialises it and lists it.
 * CreateDatabase takes the same path but refuses a file that is already open. The list holds
 * uncounted pointers, so an entry must go through ForgetDatabase before its object's memory does.
 * Exceptions inside both calls are caught and turned into result codes.
 */
#include "Tools/Ordavest/database/ADOEngine.h"

#include <list>
#include <new>

#include "Platform/ado/AdoConnection.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/process/Process.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/TextConversions.h"
#include "Tools/Ordavest/maintenance/DatabaseCompaction.h"

namespace {

// The lookup compares the identity held by the database object, not this path, so a different
// spelling here does not hide an open file.
struct OpenDatabaseNode {
    WyString path;           // as the opening call spelled it
    CADODatabase* database;  // not counted
};

// Touched from the server's one thread only.
std::list<OpenDatabaseNode>& OpenDatabases() {
    static std::list<OpenDatabaseNode> list;
    return list;
}

// The identity of the file a name resolves to; false when it cannot be had.
bool IdentityOf(const char* path, uint64_t& device, uint64_t& fileNumber) {
    platform::File file;
    platform::FileOpenOptions options;
    platform::FileStatus status;
    // The outs are written on success alone. A file that cannot be opened, for example one that
    // does not exist yet, counts as not open for the lookup.
    if (file.Open(platform::NativePath(path), options) != 0 || file.Status(status) != 0) return false;
    device = status.device;
    fileNumber = status.fileNumber;
    return true;
}

}  // namespace

CADOEngine::CADOEngine() { m_log.Write(-1, "Creating CADOEngine"); }

CADOEngine::~CADOEngine() {
    CloseProgressWindow();
    m_log.Write(-1, "Destroying CADOEngine");
}

HRESULT CADOEngine::CreateInstance(IADOEngine** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADOEngine* engine = new (std::nothrow) CADOEngine;
    if (engine == nullptr) return E_OUTOFMEMORY;
    engine->AddRef();
    *ppI = engine;
    return S_OK;
}

// The pointer comes back without a new reference: a caller that keeps it must call AddRef, as
// OpenDatabase does.
CADODatabase* CADOEngine::FindOpenDatabase(const char* path) {
    uint64_t device = 0, fileNumber = 0;
    // With nothing open there is nothing to find: the file is not looked at.
    if (path == nullptr || OpenDatabases().empty() || !IdentityOf(path, device, fileNumber)) return nullptr;
    for (const OpenDatabaseNode& node : OpenDatabases())
        if (node.database->Device() == device && node.database->FileNumber() == fileNumber) return node.database;
    return nullptr;
}

// Matches by pointer and never looks inside the object, so it can run during destruction. A
// database that was never listed, such as one whose Init failed, changes nothing.
void CADOEngine::ForgetDatabase(CADODatabase* database) {
    OpenDatabases().remove_if([database](const OpenDatabaseNode& node) { return node.database == database; });
}

int CADOEngine::OpenDatabaseCount() { return static_cast<int>(OpenDatabases().size()); }

HRESULT CADOEngine::OpenDatabase(BSTR bstrDatabasename, IADODatabase** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    HRESULT hr = S_OK;
    CADODatabase* database = nullptr;
    try {
        WyString path;
        if (!NameFromBSTR(bstrDatabasename, path)) return E_INVALIDARG;
        WY_TRACE(1, "Opening Database %s", static_cast<const char*>(path));
        database = FindOpenDatabase(path);
        if (database != nullptr) {
            database->AddRef();
        } else {
            // A compaction stopped halfway may have left the content under
            // the safety name only: it gets the name back first.
            WyString restoreError;
            // A failed restore does not end the call here: its text is kept and Init decides
            // whether the file opens. CreateDatabase stops at the same failure.
            if (FAILED(DatabaseCompaction::RestoreInterruptedSwap(path, restoreError))) m_error.SetText(restoreError);
            IADODatabase* created = nullptr;
            hr = CADODatabase::CreateInstance(&created);
            database = static_cast<CADODatabase*>(created);
            // Listing comes after Init has succeeded, so no lookup can meet a half-opened object.
            if (SUCCEEDED(hr) && database->Init(path, false)) {
                OpenDatabases().push_front({path, database});
            } else {
                WY_TRACE(1, "CADOEngine::OpenDatabase: Init Failed, returning E_FAIL!!");
                if (database != nullptr) database->Release();
                // Cleared after the release because the code below links this pointer to the error
                // object and hands it to the caller, on failure too.
                database = nullptr;
                hr = E_FAIL;
            }
        }
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        if (database != nullptr) database->Release();
        database = nullptr;
        hr = E_FAIL;
    }
    m_error.LinkDatabase(database);
    *ppI = database;
    WY_TRACE(1, "CADOEngine::OpenDatabase: returns with %x", static_cast<unsigned>(hr));
    return hr;
}

HRESULT CADOEngine::CreateDatabase(BSTR bstrDatabasename, IADODatabase** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADODatabase* database = nullptr;
    try {
        WyString path;
        if (!NameFromBSTR(bstrDatabasename, path)) return E_INVALIDARG;
        if (FindOpenDatabase(path) != nullptr) return E_FAIL;
        // Nothing new is made under a name whose content a stopped
        // compaction left under the safety name: that content gets it back.
        WyString restoreError;
        if (FAILED(DatabaseCompaction::RestoreInterruptedSwap(path, restoreError))) {
            m_error.SetText(restoreError);
            return E_FAIL;
        }
        WY_TRACE(1, "Creating database %s", static_cast<const char*>(path));
        IADODatabase* created = nullptr;
        if (FAILED(CADODatabase::CreateInstance(&created))) return E_FAIL;
        database = static_cast<CADODatabase*>(created);
        if (!database->Init(path, true)) {
            database->Release();
            return E_FAIL;
        }
        *ppI = database;
        OpenDatabases().push_front({path, database});
        return S_OK;
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        // The out pointer tells who owns the reference. While it is null the reference is still
        // held here and is released; once set it belongs to the caller, and the call answers S_OK.
        if (*ppI == nullptr && database != nullptr) database->Release();
        return *ppI != nullptr ? S_OK : E_FAIL;
    }
}

// Tests the database layer by opening a connection in memory, so no database file is needed, and
// returns the result of that opening.
HRESULT CADOEngine::IsADO21Installed() {
    try {
        platform::ado::Connection connection;
        const HRESULT hr = connection.OpenInMemory();
        connection.Close();
        return hr;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CADOEngine::WaitForMutex() {
    ordavest::ServerModule::Instance().SetWaitForMonitor(true);
    return S_OK;
}

HRESULT CADOEngine::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADOEngine::AddInstance() {
    ++m_nInstances;
    return S_OK;
}

// The comparison uses the count before the decrement. After two AddInstance calls the first
// release sees 2 and leaves the out untouched; the second sees 1 and writes the process id. A null
// pointer still lowers the count.
HRESULT CADOEngine::ReleaseInstance(LONG* pProcessId) {
    if (m_nInstances-- == 1 && pProcessId != nullptr) *pProcessId = static_cast<LONG>(GetCurrentProcessId());
    return S_OK;
}
