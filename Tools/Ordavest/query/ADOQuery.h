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
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/LastError.h"
#include "Tools/Ordavest/query/QueryCursor.h"
#include "Tools/Ordavest/query/SelectionTree.h"
#include "Tools/Ordavest/database/ServerObject.h"

class CADOTable;
class Parameter;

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

    // Walk pipelining.  After a block whose last entry is a record, the
    // query waits to prepare what a NextAhead from that last entry would
    // answer; the server runs PrepareAhead while no request waits.  The
    // next NextAhead from the last entry, at the same write generation,
    // takes the prepared answer; any other call of the query gives it up
    // first (DropPrepared), returning the cursor to where the handed-out
    // block left it.  The counts of MaxFiltered apply only as the prepared
    // entries are used, as on the normal path.
    void PrepareAhead();
    void DropPrepared();
    // The next query waiting to prepare (not held), or null; the server's
    // thread only.
    static CADOQuery* NextToPrepare();
    // A prepared block stops growing past this size, so that the calls of
    // other clients wait behind one short fill at most.
    static constexpr size_t kMostPreparedBytes = 1024 * 1024;

    // Record writing with the change journal on or off: the interface's
    // NewRecord and WriteBufferInternal journal; the chunked table copy and
    // the repair write without.
    HRESULT NewRecord(bool journal);
    HRESULT WriteBufferInternal(bool journal);
    HRESULT RemoveRecord(bool journal);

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
    // Closes the recordset and opens it again on "PrimaryKey"; the seek
    // range and bounds go, the index columns become "$ID$".
    HRESULT Reopen();
    HRESULT Seek(const platform::ado::FieldValue& key);
    HRESULT GetData(BSTR bstrFieldName, platform::ado::FieldValue& value);
    HRESULT SetData(const std::string& field, const platform::ado::FieldValue& value);
    // The field setters and getters on names already taken from their BSTRs
    // (Windows-1252), for a bound query: what SetLongData, SetStringData,
    // SetGUIDData, GetLongData and GetData do after the name's check.
    HRESULT SetLongValue(const std::string& field, LONG nLong);
    HRESULT SetTextValue(const std::string& field, std::string text);
    HRESULT SetGuidValue(const std::string& field, std::string guid);
    HRESULT GetValue(const std::string& field, platform::ado::FieldValue& value);
    HRESULT GetLongValue(const std::string& field, LONG* pLong);
    void ClearBounds();
    HRESULT FillBlock(std::string* block, size_t mostBytes);
    // The state a block entry leaves the query in.
    struct AheadEntry {
        ordavest::CursorPosition position;
        LONG examined = 0;
        bool record = false;  // the entry's call succeeded
    };
    // The answer of a NextAhead from the last entry, computed beforehand,
    // and the query's state before it.
    struct PreparedAhead {
        HRESULT hr = S_OK;
        std::string bytes;
        std::vector<AheadEntry> ahead;
        uint64_t generation = 0;
        int aheadSize = 0;
        LONG firstExamined = 0;
        std::unique_ptr<ordavest::CursorMark> back;
        LONG lastExamined = 0;
        bool standsOnDeleted = false;
        bool recordEdited = false;
    };
    bool TakePrepared(LONG standOn, std::string* block, HRESULT& hr);
    void WaitToPrepare();
    void StopWaitingToPrepare();
    const char* TableName() const;
    // Record writing (ADOQueryWriting.cpp).
    HRESULT CancelUpdate();
    bool Update();
    HRESULT ClearRecord();
    void ClearChangedFields();
    void WriteJournal(const char* entry);
    void WriteJournal(std::span<const WyString> entries);
    // NewRecord's steps.  `store` false keeps the new record in the edit
    // buffer for WriteBuffer's one-statement write (m_bNewRecordWaits);
    // `id` is the "$ID$" it takes instead of the counter's next.
    HRESULT NewRecord(bool journal, bool store, std::optional<int32_t> id);
    void MarkRepair();
    // WriteBuffer's steps with its field names and parameter text, each
    // converted once for the call.
    HRESULT WriteBufferSteps(bool newRecord, bool storeLater, std::optional<int32_t> newID,
                             const std::vector<std::string>& fields, const Parameter& parms, LONG* pnID,
                             const char*& unlockStep);
    // WriteBuffer's step-by-step way for a new record under the id `newID`,
    // as one transaction whose journal entries follow its commit.
    HRESULT WriteBufferStepByStep(int32_t newID, const std::vector<std::string>& fields, const Parameter& parms,
                                  LONG* pnID, const char*& unlockStep);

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
    std::vector<std::string> m_aheadFields;
    std::vector<platform::ado::RecordCursor::FieldView> m_aheadViews;
    int m_nAheadSize = kFirstAhead;
    // While a block is filled, the walk's counts wait in m_nLastExamined.
    bool m_bDeferMaxFiltered = false;
    // The client stands on a block's record that was deleted meanwhile.
    bool m_bStandsOnDeleted = false;
    LONG m_nLastExamined = 0;
    std::unique_ptr<PreparedAhead> m_prepared;
    // While WriteBuffer's transaction is open, its journal entries wait here.
    std::vector<WyString>* m_pDeferredJournal = nullptr;
    // ClearRecord's lists of the recordset's fields, kept between records.
    std::vector<std::string> m_clearNames;
    std::vector<platform::ado::DataTypeEnum> m_clearTypes;
    // WriteBuffer's new record waits in the edit buffer for its write, with
    // the id NewRecord gave it.
    bool m_bNewRecordWaits = false;
    int32_t m_nNewRecordID = 0;
};
