#pragma once
// A table object of an open database.
// Objects that clients activate directly are bound to no database, and so
// are objects whose database record went (detached): every method but
// GetErrorText answers E_FAIL with its outs null or empty and touches
// nothing.  A database's GetTable binds its objects to the table (Init).
// The table lock an object holds is released when the object ends.
#include <functional>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoColumnFill.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/LastError.h"
#include "Tools/Ordavest/database/ServerObject.h"

class CADOQuery;

class CADOTable : public ordavest::ServerObject<IADOTable>, public TableInfoClient {
public:
    CADOTable() = default;

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADOTable** ppI);

    HRESULT STDMETHODCALLTYPE AddField(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                          BSTR bstrFieldName4, IADOQuery** ppI) override;
    HRESULT STDMETHODCALLTYPE AddIndex(BSTR bstrIDX1Name, BSTR bstrIDX2Name, BSTR bstrIDX3Name,
                                       BSTR bstrIDX4Name) override;
    HRESULT STDMETHODCALLTYPE CreateSQLQuery(BSTR bstrSQL, IADOQuery** ppI) override;
    HRESULT STDMETHODCALLTYPE DelField(BSTR bstrFieldName) override;
    HRESULT STDMETHODCALLTYPE AddFieldLongInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                               LONG nLongInit) override;
    HRESULT STDMETHODCALLTYPE AddFieldStringInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                                 BSTR bstrStringInit) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE SetIDFieldCounter(LONG nNextID) override;
    HRESULT STDMETHODCALLTYPE GetIDFieldCounter(LONG* pnNextID) override;
    HRESULT STDMETHODCALLTYPE ExecuteUpdatingSQLQuery(BSTR bstrSQL) override;
    HRESULT STDMETHODCALLTYPE ExecuteSQLQuery(BSTR bstrSQL) override;
    HRESULT STDMETHODCALLTYPE TryTableLock() override;
    HRESULT STDMETHODCALLTYPE TableUnlock() override;

    // Binds the object to a table of a database: its name as the caller
    // spelled it, the database (not counted: clients keep the database while
    // they use its tables), its table-information record and the database's
    // connection text.  The error object is linked to the database.
    bool Init(const char* name, CADODatabase* database, CADODatabase::TableInfo* info, const char* connectionText);
    const WyString& TableName() const { return m_strName; }
    // The largest "$ID$" of the table; 0x80000000 when it has no rows or it
    // cannot be read.
    int32_t GetMaxID();
    void DetachTableInfo() override;
    CLastError& Error() { return m_error; }
    CADODatabase* Database() const { return m_pDatabase; }
    CADODatabase::TableInfo* TableInfo() const { return m_pTableInfo; }

    // ---- field and index changes (ADOTableFields.cpp) ----
    // Adds a column (S_OK), or finds it (S_FALSE): an existing text column
    // whose type or size differs is retyped through a column "$convert$";
    // with the index flag the column's own index is made.  Nothing else is
    // filled.
    HRESULT AddFieldBasic(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex);
    // AddField without the structure line: add, fill a new column with its
    // type's empty value, index.
    HRESULT AddField(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex);
    // The index on up to four columns (empty names end the list, '-' marks a
    // descending one); S_FALSE when an index of that name exists.
    HRESULT AddIndex(const char* name1, const char* name2, const char* name3, const char* name4);
    // Write a value into the column of every record, or copy every record's
    // source value as text into the destination, under the table lock, in
    // chunks of 128 records: each chunk is committed, then journaled.
    HRESULT FillColumn(const char* column, LONG value);
    HRESULT FillColumn(const char* column, const char* value);
    HRESULT FillColumn(const char* column, BSTR value);
    HRESULT FillGUIDColumn(const char* column);
    HRESULT CopyColumn(const char* source, const char* destination);
    // This table's FIELD and INDEX lines of the structure file (none for
    // "$Tables$" and "$Fields$").
    void AddFieldToStructure(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex);
    void AddIndexToStructure(const char* name1, const char* name2, const char* name3, const char* name4);
    // Gives the table the columns and indexes of a structure record; the
    // status of the last step (S_FALSE when everything existed).
    HRESULT MakeStructure(const TableStructure& structure);
    // ---- end of field and index changes ----

protected:
    ~CADOTable() override;

private:
    HRESULT Execute(BSTR bstrSQL, const char* label);
    // Field and index changes (ADOTableFields.cpp).
    enum class JournalAs { Long, String, Guid };
    HRESULT FillLoop(const char* label, const char* column, const char* source, JournalAs journalAs,
                     const platform::ado::FillValue& value);
    HRESULT RetypeColumn(const char* name, platform::ado::DataTypeEnum type, LONG nDefinedSize);
    HRESULT DropIndexesOf(const char* column, const char* label, std::vector<platform::ado::Index>* dropped);
    // The field name and request of an interface method, checked before
    // anything changes: S_OK, or the refusal (with the error text set).
    HRESULT FieldRequestFrom(const char* label, BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize,
                             WyString& name);
    HRESULT AddFieldAndFill(const char* label, const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                            const std::function<HRESULT()>& fill);
    // A query object over the cursor, with one reference, bound to this
    // table.
    HRESULT NewQuery(std::unique_ptr<ordavest::QueryCursor> cursor, CADOQuery** query);

    CLastError m_error;
    WyString m_strName;
    CADODatabase* m_pDatabase = nullptr;
    CADODatabase::TableInfo* m_pTableInfo = nullptr;
    WyString m_strConnection;
};
