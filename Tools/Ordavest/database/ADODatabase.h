#pragma once
// The database object of one open database file, shared by every client of
// the process that opens it (the engine keeps one object per file).  It
// holds the connection and the catalog's tables, makes table objects, keeps
// one table-information record per table name (next "$ID$", table lock,
// pooled recordsets, live queries), runs client SQL that returns no
// records, and owns the files beside the database: the lock file
// ("<path>.sem"), the change journal ("<path>.journal") and the structure
// description ("<path>.struct").
//
// Objects that clients activate directly are bound to no database: every
// method but GetErrorText answers E_FAIL with its outs null or empty.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoConnection.h"
#include "Sources/TraceLog.h"
#include "Sources/WyString.h"
#include "Tools/Ordavest/journal/ChangeJournal.h"
#include "Tools/Ordavest/database/LastError.h"
#include "Tools/Ordavest/query/QueryCursor.h"
#include "Tools/Ordavest/database/ServerObject.h"
#include "Tools/Ordavest/database/StructureFile.h"

class CADOTable;
class CFileSemaphore;
class CFileSemaphoreLock;

// A query registered with a table-information record: told when the record
// goes, so that it no longer refers to it.
class TableInfoClient {
public:
    virtual void DetachTableInfo() = 0;

protected:
    ~TableInfoClient() = default;
};

class CADODatabase : public ordavest::ServerObject<IADODatabase> {
public:
    // The per-table record of an open database.
    class TableInfo {
    public:
        TableInfo(const char* name, CFileSemaphoreLock* slot, CADODatabase* database, int32_t nextId);
        // Detaches the live queries, closes the pooled recordsets and gives
        // the lock slot up (releasing it if this process still holds it).
        virtual ~TableInfo();
        TableInfo(const TableInfo&) = delete;
        TableInfo& operator=(const TableInfo&) = delete;

        // The next id, and one more for the next call.
        int32_t TakeNextID() { return m_nNextID++; }
        int32_t PeekNextID() const { return m_nNextID; }
        // n = -1 reads it again from the table's largest "$ID$".
        void SetNextID(int32_t n);

        // The table lock for a table or query object: nested for the same
        // owner, else one try on the lock file's slot.
        bool Lock(const void* owner);
        // One nesting less; at 0 the slot is released.  Does not check the
        // owner; always true.
        bool Unlock();
        // Unlock for the owner only: another object's call changes nothing
        // (traced).  Always true.
        bool UnlockBy(const void* owner);
        // Gives up every level an ending object holds.
        void ReleaseLocksOf(const void* owner);
        bool IsLockedBy(const void* owner) const { return m_nLockCount != 0 && m_pLockOwner == owner; }
        int32_t LockCount() const { return m_nLockCount; }

        void AddQuery(TableInfoClient* query) { m_queries.insert(query); }
        void RemoveQuery(TableInfoClient* query) { m_queries.erase(query); }

        // The pool of recordsets by index name; several may wait under one.
        void ReturnRecordset(std::unique_ptr<ordavest::QueryCursor> recordset, const std::string& indexName);
        std::unique_ptr<ordavest::QueryCursor> TakeRecordset(const std::string& indexName);
        // Recordsets waiting in the pool.
        size_t PooledCount() const { return m_pool.size(); }

        const WyString& Name() const { return m_strName; }
        CFileSemaphoreLock* LockSlot() const { return m_pSlot.get(); }
        static CADODatabase* Database(const TableInfo* info) { return info != nullptr ? info->m_pDatabase : nullptr; }

    private:
        int32_t m_nLockCount = 0;
        const void* m_pLockOwner = nullptr;
        WyString m_strName;
        std::unique_ptr<CFileSemaphoreLock> m_pSlot;
        std::multimap<std::string, std::unique_ptr<ordavest::QueryCursor>> m_pool;
        std::set<TableInfoClient*> m_queries;
        CADODatabase* m_pDatabase;
        int32_t m_nNextID;
    };

    CADODatabase();

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADODatabase** ppI);

    HRESULT STDMETHODCALLTYPE GetTable(BSTR bstrTableName, IADOTable** ppI) override;
    HRESULT STDMETHODCALLTYPE AddTable(BSTR bstrTableName, IADOTable** ppI) override;
    HRESULT STDMETHODCALLTYPE FirstTimeCalled() override;
    HRESULT STDMETHODCALLTYPE UsedInstances(LONG* pInstances, LONG* pRecordsets) override;
    HRESULT STDMETHODCALLTYPE AddInstance() override;
    HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE GetDatabaseName(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE ExecSQL(BSTR pbstr) override;

    // Opens (create false) or makes (create true) the database of a path
    // (system text); true when it is open and ready.  Called once.
    bool Init(const char* path, bool create);

    // Makes a table with its "$ID$" key and "PrimaryKey" index without a
    // structure entry; S_FALSE with the table's object when it exists.
    HRESULT AddTableDontRemember(const char* name, IADOTable** ppTable);
    // The record of a table, made on first use; null when it cannot be made.
    TableInfo* GetTableInfo(const char* name);
    // The records of a table; 0 when they cannot be counted.
    long CountRecords(const char* name);

    // ---- chunked table copy (ADODatabaseQuantum.cpp) ----
    // Records are written (without journal) into a staging table
    // "<destination>Quant" through the staging query, which holds its lock;
    // the staged writes of a chunk are one transaction with its move into
    // the destination and the emptying of the staging table: each
    // NextQuantum commits it (the moved flag is set after the commit) and
    // opens the next; FinishQuantum moves the rest and drops the staging
    // table.  StartQuantum answers E_UNEXPECTED when the staging table
    // cannot be made or shaped.
    HRESULT StartQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                         IADOQuery** ppQuery, IADOTable* statementTable);
    HRESULT NextQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                        IADOQuery** ppQuery, bool* pbMoved);
    HRESULT FinishQuantum(CADOTable* destination, const TableStructure& structure, IADOTable** ppStaging,
                          IADOQuery** ppQuery, bool* pbMoved);
    // Moves the staging table's rows into the destination and empties it;
    // when the statement fails, record by record (CopyRecord).
    HRESULT InsertIntoTable(IADOTable* staging, const char* destination, const std::vector<FieldDefinition>& fields,
                            bool* pbException);
    // ---- end of chunked table copy ----

    // One change-journal entry (ending with CR LF).
    void WriteJournal(const char* line);
    // The entries of one committed change, in one piece.
    void WriteJournal(std::span<const WyString> lines);
    // "TABLE(<name>)", except for "$Tables$" and "$Fields$".
    void AddTableToStructure(const char* name);
    // Appends an entry unless the file holds it; a read-only database's
    // file is neither read nor written.
    void AddStructureLine(const char* line);
    // One record per table of the structure file; false when it cannot be
    // opened.
    bool ReadStructureFile(TableStructureList& list);

    const WyString& Name() const { return m_strName; }
    const WyString& StructurePath() const { return m_strStructurePath; }
    const WyString& ConnectionText() const { return m_strConnection; }
    platform::ado::Connection* Connection() const { return m_pConnection.get(); }
    CFileSemaphore* LockFile() const { return m_pSemaphore; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsBound() const { return m_bBound; }
    // The file's identity (device and file number).
    uint64_t Device() const { return m_nDevice; }
    uint64_t FileNumber() const { return m_nFileNumber; }
    // Counts a recordset newly opened by a table's CreateQuery.
    void CountOpenedQuery() { ++m_nOpenedQueries; }
    CLastError& Error() { return m_error; }

protected:
    ~CADODatabase() override;

private:
    // Reads "SELECT max("$ID$") ..." into the next id; false when the
    // recordset cannot be read.
    bool ReadMaxID(const char* name, const char* checkText, const char* failTrace, int32_t& nextId);
    void WriteBuiltInStructure();

    friend class TableInfo;

    CLastError m_error;
    WyString m_strName;
    std::unique_ptr<platform::ado::Connection> m_pConnection;
    platform::ado::Catalog m_catalog;
    bool m_bHasTables = false;
    bool m_bFirstTime = false;
    bool m_bBound = false;
    bool m_bReadOnly = false;
    CFileSemaphore* m_pSemaphore = nullptr;
    platform::ado::DatabaseOpenLock m_openLock;
    std::map<std::string, std::unique_ptr<TableInfo>> m_tableInfo;
    WyString m_strConnection;
    LONG m_nInstances = 0;
    LONG m_nOpenedQueries = 0;
    std::unique_ptr<ChangeJournal> m_pJournal;
    WyString m_strStructurePath;
    uint64_t m_nDevice = 0;
    uint64_t m_nFileNumber = 0;
    TraceLog m_log{1};

    // ---- chunked table copy: the open chunk's transaction ----
    // Begins the transaction of the next chunk's staged writes.
    void BeginChunk();
    // Whether a chunk's transaction was opened and ended without a commit
    // of the copy (a failed write rolled it back): its staged rows are gone.
    bool ChunkLost() const;
    // Commits the open chunk's transaction; a failure rolls it back.
    HRESULT CommitChunk();
    bool m_bChunkOpen = false;
    // The move and the emptying statements of the staging table of the
    // running copy, made from the catalog at its first move: the columns do
    // not change until StartQuantum or FinishQuantum, which forget them.
    struct ChunkMove {
        std::string staging;
        std::string destination;
        std::string insert;
        std::string empty;
    };
    ChunkMove m_chunkMove;
    // ---- end of the open chunk's transaction ----
};
