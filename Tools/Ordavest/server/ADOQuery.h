#pragma once
// A query object: one recordset over a table in an index's order (made by
// the table's CreateQuery) or over the rows of a SQL text (CreateSQLQuery),
// with the client's selection, which navigation applies record by record.
// An index query's recordset goes back to the table's pool when the query
// ends, unless DoNotRecycle was called.
//
// Objects that clients activate directly are bound to no table, and so are
// queries whose table record went (detached): every method but
// GetErrorText, GetMaxFiltered and SetMaxFiltered answers E_FAIL and
// touches nothing.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/server/ADODatabase.h"
#include "Tools/Ordavest/server/LastError.h"
#include "Tools/Ordavest/server/QueryCursor.h"
#include "Tools/Ordavest/server/SelectionTree.h"
#include "Tools/Ordavest/server/ServerObject.h"

class CADOTable;

class CADOQuery : public ordavest::ServerObject<IADOQuery, IADOQueryInternal>, public TableInfoClient {
public:
    CADOQuery();

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADOQuery** ppI);

    HRESULT STDMETHODCALLTYPE SelectAll() override;
    HRESULT STDMETHODCALLTYPE SelectLong(BSTR bstrFieldName, LONG nMin, LONG nMax, LONG mode) override;
    HRESULT STDMETHODCALLTYPE SelectString(BSTR bstrFieldName, BSTR bstrMin, BSTR bstrMax, LONG mode) override;
    HRESULT STDMETHODCALLTYPE ClearSelection() override;
    HRESULT STDMETHODCALLTYPE Union(IADOQuery* pI) override;
    HRESULT STDMETHODCALLTYPE First() override;
    HRESULT STDMETHODCALLTYPE Next() override;
    HRESULT STDMETHODCALLTYPE GetRecordPos(VARIANT* pvarRecPos) override;
    HRESULT STDMETHODCALLTYPE GoToRecord(VARIANT varRecPos) override;
    HRESULT STDMETHODCALLTYPE GetInvalidRecordPos(VARIANT* pvarRecPos) override;
    HRESULT STDMETHODCALLTYPE IsValidRecordPos(VARIANT varRecPos) override;
    HRESULT STDMETHODCALLTYPE SetIndex(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                       BSTR bstrFieldName4) override;
    HRESULT STDMETHODCALLTYPE SeekGuid(BSTR bstrGUID) override;
    HRESULT STDMETHODCALLTYPE SeekLong(LONG nSeek) override;
    HRESULT STDMETHODCALLTYPE SeekString(BSTR bstrSeek) override;
    HRESULT STDMETHODCALLTYPE SetLongData(BSTR bstrFieldName, LONG nLong) override;
    HRESULT STDMETHODCALLTYPE SetStringData(BSTR bstrFieldName, BSTR bstrData) override;
    HRESULT STDMETHODCALLTYPE SetGUIDData(BSTR bstrFieldName, BSTR bstrGUID) override;
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR bstrFieldName, LONG* pLong) override;
    HRESULT STDMETHODCALLTYPE GetStringData(BSTR bstrFieldName, BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE GetGUIDData(BSTR bstrFieldName, BSTR* pbstrGUID) override;
    HRESULT STDMETHODCALLTYPE GetDoubleData(BSTR bstrFieldName, double* pDouble) override;
    HRESULT STDMETHODCALLTYPE NewRecord() override;
    HRESULT STDMETHODCALLTYPE RemoveRecord() override;
    HRESULT STDMETHODCALLTYPE WriteBuffer(LONG nTableLockForUpdateQueued, LONG nNewRecordQueued, BSTR bstrFields,
                                          BSTR bstrParms, LONG* pnID) override;
    HRESULT STDMETHODCALLTYPE TryTableLock() override;
    HRESULT STDMETHODCALLTYPE TableUnlock() override;
    HRESULT STDMETHODCALLTYPE HasValidBuffer(LONG* pnStatus) override;
    HRESULT STDMETHODCALLTYPE GetMaxFiltered(LONG* pLong) override;
    HRESULT STDMETHODCALLTYPE SetMaxFiltered(LONG nMax) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE WriteBufferInternal() override;
    HRESULT STDMETHODCALLTYPE SetLogReadFailuresMode(LONG nLogItOrNot) override;

    // IADOQueryInternal: the address of this object.
    HRESULT STDMETHODCALLTYPE GetQueryObject(void** ppObject) override;

    // The read-ahead of a client's walk (ReadAheadBlock.h).  `standOn` is
    // the entry of the last block the client stands on (-1 none): the query
    // takes that position and the MaxFiltered counts of the entries used
    // first.  First and Next then run and, on success, fill the block with
    // the record and the results of the Next calls that follow (16, doubling
    // to 1,024 while the walk goes on).
    HRESULT FirstAhead(LONG standOn, std::string* block);
    HRESULT NextAhead(LONG standOn, std::string* block);
    HRESULT StandOn(LONG standOn);
    static constexpr int kFirstAhead = 16;
    static constexpr int kMostAhead = 1024;

    // Record writing with the change journal on or off: the interface's
    // NewRecord and WriteBufferInternal journal; the chunked table copy and
    // the repair write without.
    HRESULT NewRecord(bool journal);
    HRESULT WriteBufferInternal(bool journal);

    // Binds the query to its recordset, its table (one reference kept) and
    // the table's record; false without a recordset.
    bool Initialize(std::unique_ptr<ordavest::QueryCursor> cursor, CADOTable* table, CADODatabase::TableInfo* info);
    // The index columns and name of an index query (its pool key).
    void SetIndexFields(const std::array<std::string, 4>& columns, const std::string& index);
    // The recordset is closed at the end instead of pooled.
    void DoNotRecycle() { m_bDoNotRecycle = true; }
    // The table the query belongs to (no reference added).
    IADOTable* GetOwnerTable() const;
    void DetachTableInfo() override;

    // Process-wide: the most records one walk examined to reach a selected one.
    static LONG s_nMaxFiltered;

protected:
    ~CADOQuery() override;

private:
    class RecordValueReader;

    bool Usable();
    HRESULT AddSelection(std::unique_ptr<ordavest::SelectionNode> node, LONG mode);
    void PrepareSelection();
    HRESULT SkipToSelected();
    HRESULT Seek(const platform::ado::FieldValue& key);
    HRESULT GetData(BSTR bstrFieldName, platform::ado::FieldValue& value);
    HRESULT SetData(const std::string& field, const platform::ado::FieldValue& value);
    void ClearBounds();
    HRESULT FillBlock(std::string* block);
    // The state a block entry leaves the query in.
    struct AheadEntry {
        ordavest::CursorPosition position;
        LONG examined = 0;
    };
    const char* TableName() const;
    // Record writing (ADOQueryWriting.cpp).
    HRESULT CancelUpdate();
    bool Update();
    HRESULT ClearRecord();
    void ClearChangedFields();
    void WriteJournal(const char* entry);
    void MarkRepair();

    CLastError m_error;
    std::map<std::string, std::string> m_changedFields;
    std::unique_ptr<ordavest::QueryCursor> m_cursor;
    CADOTable* m_pTable = nullptr;
    std::unique_ptr<ordavest::SelectionNode> m_selection;
    bool m_bSelectionChanged = false;
    bool m_bRecordEdited = false;
    int32_t m_nSeekPrefix = 0;
    std::array<std::string, 4> m_columns;
    std::array<std::unique_ptr<ordavest::SelectionValue>, 4> m_low;
    std::array<std::unique_ptr<ordavest::SelectionValue>, 4> m_high;
    std::unique_ptr<RecordValueReader> m_reader;
    CADODatabase::TableInfo* m_pTableInfo = nullptr;
    std::string m_poolKey;
    bool m_bDoNotRecycle = false;
    int32_t m_nJournalID = 0x7FFFFFFF;
    bool m_bLogReadFailures = true;
    // The entries of the last block handed out; the query stands after the
    // last one.
    std::vector<AheadEntry> m_ahead;
    int m_nAheadSize = kFirstAhead;
    // While a block is filled, the walk's counts wait in m_nLastExamined.
    bool m_bDeferMaxFiltered = false;
    // The client stands on a block's record that was deleted meanwhile.
    bool m_bStandsOnDeleted = false;
    LONG m_nLastExamined = 0;
};
