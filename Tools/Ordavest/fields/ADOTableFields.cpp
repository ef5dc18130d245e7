// The table object's changes to the shape of its table: columns added,
// retyped, filled and dropped, indexes added, the structure file's lines,
// and a table built from a structure record.
#include <array>
#include <cstring>
#include <string>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoNames.h"
#include "Platform/com/Bstr.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/database/IndexNames.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "Tools/Ordavest/database/TextConversions.h"

namespace ado = platform::ado;

namespace {

// Name of the temporary column in which RetypeColumn gathers the converted values. It is the same
// for each table, so a column of this name left in the table has to go before another retype can
// begin.
constexpr const char* kConvert = "$convert$";

// Tables that get no structure lines and whose columns are never retyped.
bool IsSystemTable(const char* name) { return std::strcmp(name, "$Tables$") == 0 || std::strcmp(name, "$Fields$") == 0; }

// The column type of a field type code; 10 (refused by the provider) for
// the codes without one.
ado::DataTypeEnum ColumnType(LONG code, LONG size) {
    // For text the size picks the type: code 0 with size 50 gives adVarWChar, and code 0 with size
    // 0 gives adLongVarWChar. The other codes ignore the size.
    switch (code) {
        case 0: return size != 0 ? ado::adVarWChar : ado::adLongVarWChar;
        case 1: return ado::adInteger;
        case 3: return ado::adLongVarBinary;
        case 4: return ado::adUserDefined;
        case 5: return ado::adGUID;
        default: return static_cast<ado::DataTypeEnum>(10);
    }
}

// Whether a field request can be carried out whole: the codes with a column
// type and a fill (0 text of 0 to 255 characters, 1 long, 5 GUID).  S_OK,
// else the answer given before anything changes: E_FAIL for code 3 (a
// column type without a fill), E_INVALIDARG for codes without a column type
// and for text sizes the column cannot take.
HRESULT FieldRequest(LONG code, LONG size) {
    // Only text has its size checked. Size 255 passes, 256 is refused, and 0 passes because it
    // asks for the long text type. For codes 1 and 5 the size is not looked at.
    switch (code) {
        case 0: return size >= 0 && size <= 255 ? S_OK : E_INVALIDARG;
        case 1:
        case 5: return S_OK;
        case 3: return E_FAIL;
        default: return E_INVALIDARG;
    }
}

// Whether an index uses a column: it bears the column's name, or its name
// holds the column between two '$' (descending too).
bool IndexUses(const std::string& index, const std::string& column) {
    // The comparison is exact, case included, so callers pass the column name as the catalog
    // spells it. For the column "City", the names "City", "-City" and "$City$-Name$" match, while
    // "$CityCode$" does not, because the closing '$' must follow directly.
    if (index == column || index == "-" + column) return true;
    return index.find("$" + column + "$") != std::string::npos ||
           index.find("$-" + column + "$") != std::string::npos;
}

// The table of the catalog behind a table object.
HRESULT CatalogTable(ado::Connection* connection, const char* name, ado::Table& table) {
    // A new catalog is opened on the connection at each call. The table is filled in only on
    // success, so callers test the result before they use it.
    ado::Catalog catalog;
    catalog.PutActiveConnection(connection);
    ado::Tables tables;
    HRESULT hr = catalog.GetTables(tables);
    if (FAILED(hr)) return hr;
    return tables.GetItem(name, table);
}

// The value as the text GetStringData reads; Null stays Null.
ado::FieldValue AsText(const ado::FieldValue& value) {
    // An integer 42 becomes "42", and a real 1.5 becomes "1.500000", since std::to_string writes
    // six decimals. Text and binary values hand over their bytes unchanged.
    switch (value.kind) {
        case ado::FieldValue::Kind::Integer: return ado::FieldValue::Text(std::to_string(value.integer));
        case ado::FieldValue::Kind::Real: return ado::FieldValue::Text(std::to_string(value.real));
        case ado::FieldValue::Kind::Text:
        case ado::FieldValue::Kind::Binary: return ado::FieldValue::Text(value.bytes);
        default: return ado::FieldValue::Null();
    }
}

// The four index column names, cut at the first empty one.
std::array<std::string, 4> IndexColumns(const char* name1, const char* name2, const char* name3, const char* name4) {
    // Null pointers become empty strings here, so the code after this point needs no null tests.
    std::array<std::string, 4> columns = {name1 != nullptr ? name1 : "", name2 != nullptr ? name2 : "",
                                          name3 != nullptr ? name3 : "", name4 != nullptr ? name4 : ""};
    // Once one name is empty, the later ones are cleared too: "A", "", "C", "" comes out as "A",
    // "", "", "". AddIndex relies on this when it stops at the first empty name.
    bool ended = false;
    for (std::string& column : columns) {
        if (column.empty()) ended = true;
        if (ended) column.clear();
    }
    return columns;
}

// Whether a name can stand in a structure line (no separator inside it).
bool StructureName(const char* name, bool mayBeEmpty, bool mayDescend) {
    if (name == nullptr || *name == 0) return mayBeEmpty;
    // One leading '-' marks a descending index column and is not part of the name, so "-City" is
    // checked as "City". Where no descending mark is allowed, the '-' stays in and is checked with
    // the rest.
    if (mayDescend && *name == '-') ++name;
    return ado::IsValidName(name);
}

}  // namespace

// ---- interface methods ----

HRESULT CADOTable::AddField(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) {
    // The interface form checks the request, records it as a structure line and then hands over to
    // the overload that takes plain text. The line is written before the table changes and does
    // not depend on how that change ends.
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return E_FAIL;
    WyString name;
    const HRESULT hr = FieldRequestFrom("CADOTable::AddField", bstrFieldName, nDataType, nDefinedSize, name);
    // A refused name, type or size returns here, before the structure line, so such a request
    // leaves no trace in the structure.
    if (hr != S_OK) return hr;
    AddFieldToStructure(Text(name), nDataType, nDefinedSize, nIsIndex);
    return AddField(Text(name), nDataType, nDefinedSize, nIsIndex);
}

HRESULT CADOTable::AddFieldLongInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                    LONG nLongInit) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return E_FAIL;
    WyString name;
    const HRESULT hr = FieldRequestFrom("CADOTable::AddFieldLongInit", bstrFieldName, nDataType, nDefinedSize, name);
    if (hr != S_OK) return hr;
    const char* field = Text(name);
    AddFieldToStructure(field, nDataType, nDefinedSize, nIsIndex);
    // The fill is passed as a callable because AddFieldAndFill runs it only for a column it has
    // just added. It captures by reference, which holds because the call happens before this
    // method returns.
    return AddFieldAndFill("CADOTable::AddFieldLongInit", field, nDataType, nDefinedSize, nIsIndex, [&]() -> HRESULT {
        switch (nDataType) {
            case 0: return FillColumn(field, "");
            // The caller's number is used for long columns only. Text columns start empty and GUID
            // columns get generated values, whatever nLongInit says.
            case 1: return FillColumn(field, nLongInit);
            case 5: return FillGUIDColumn(field);
            default: return E_FAIL;
        }
    });
}

HRESULT CADOTable::AddFieldStringInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                      BSTR bstrStringInit) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return E_FAIL;
    WyString name;
    const HRESULT hr = FieldRequestFrom("CADOTable::AddFieldStringInit", bstrFieldName, nDataType, nDefinedSize, name);
    if (hr != S_OK) return hr;
    const char* field = Text(name);
    AddFieldToStructure(field, nDataType, nDefinedSize, nIsIndex);
    return AddFieldAndFill("CADOTable::AddFieldStringInit", field, nDataType, nDefinedSize, nIsIndex, [&]() -> HRESULT {
        switch (nDataType) {
            case 0:
            // Here a GUID column takes the caller's text, the same for all filled rows, where
            // AddField and AddFieldLongInit generate GUIDs instead.
            case 5: return FillColumn(field, bstrStringInit);
            // LONG{0} rather than a bare 0, which could also convert to a null pointer and would
            // leave the choice between the FillColumn overloads ambiguous. The caller's text plays
            // no part for a long column.
            case 1: return FillColumn(field, LONG{0});
            default: return E_FAIL;
        }
    });
}

// Removes a column together with the indexes that use it. The answer is S_OK when the column was
// dropped and S_FALSE when it was not found. No structure line is written for the removal.
HRESULT CADOTable::DelField(BSTR bstrFieldName) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr || m_pDatabase->Connection() == nullptr) return E_FAIL;
    constexpr const char* kLabel = "CADOTable::DelField";
    WyString name;
    if (!NameFromBSTR(bstrFieldName, name)) return E_INVALIDARG;
    ado::Connection* connection = m_pDatabase->Connection();
    ado::Table table;
    HRESULT hr = CatalogTable(connection, Text(m_strName), table);
    if (m_error.Check(hr, kLabel, "get_Columns", Text(m_strName))) return hr;
    ado::Column column;
    // A failed lookup counts as "no such column", so deleting a column that is already gone is not
    // reported as an error.
    if (FAILED(table.GetColumns().GetItem(Text(name), column))) return S_FALSE;
    // The indexes go before the column they are built on. The null list means that multi-column
    // indexes are not kept for rebuilding, since one of their columns is about to vanish.
    hr = DropIndexesOf(column.Name.c_str(), kLabel, nullptr);
    if (FAILED(hr)) return hr;
    hr = ado::DropColumn(*connection, table.GetName(), column.Name);
    if (FAILED(hr)) {
        m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, kLabel, "raw_Delete", Text(m_strName), Text(name));
        return hr;
    }
    return S_OK;
}

HRESULT CADOTable::AddIndex(BSTR bstrIDX1Name, BSTR bstrIDX2Name, BSTR bstrIDX3Name, BSTR bstrIDX4Name) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return E_FAIL;
    std::array<std::string, 4> names;
    if (!IndexNamesFromBSTRs(bstrIDX1Name, bstrIDX2Name, bstrIDX3Name, bstrIDX4Name, names)) return E_INVALIDARG;
    // As with fields, the structure line comes first and the index second. The line is therefore
    // written even when AddIndex then finds the index present and answers S_FALSE.
    AddIndexToStructure(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str());
    return AddIndex(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str());
}

// ---- the table's own operations ----

HRESULT CADOTable::AddField(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) {
    // This overload writes no structure line. MakeStructure calls it directly, so building a table
    // from a record does not add the record's fields to the structure again.
    return AddFieldAndFill("CADOTable::AddField", name, nDataType, nDefinedSize, nIsIndex, [&]() -> HRESULT {
        switch (nDataType) {
            case 0: return FillColumn(name, "");
            case 1: return FillColumn(name, LONG{0});
            case 5: return FillGUIDColumn(name);
            default: return E_FAIL;
        }
    });
}

// Shared entry check of the three interface methods that add a field. It converts the name first
// and then tests type and size, reporting either failure under the caller's label. Only on S_OK
// may the caller go on to write its structure line.
HRESULT CADOTable::FieldRequestFrom(const char* label, BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize,
                                    WyString& name) {
    if (!NameFromBSTR(bstrFieldName, name)) {
        m_error.Check(E_INVALIDARG, label, "name", Text(m_strName));
        return E_INVALIDARG;
    }
    const HRESULT hr = FieldRequest(nDataType, nDefinedSize);
    m_error.Check(hr, label, "type", Text(m_strName), Text(name));
    return hr;
}

HRESULT CADOTable::AddFieldAndFill(const char* label, const char* name, LONG nDataType, LONG nDefinedSize,
                                   LONG nIsIndex, const std::function<HRESULT()>& fill) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr) return E_FAIL;
    // A request that cannot be carried out whole changes nothing.
    HRESULT hr = FieldRequest(nDataType, nDefinedSize);
    // The interface methods have already made this test, but MakeStructure reaches this point
    // without it, so it is repeated before the catalog is touched.
    if (m_error.Check(hr, label, "type", Text(m_strName), name)) return hr;
    hr = AddFieldBasic(name, nDataType, nDefinedSize, nIsIndex);
    // S_FALSE leaves here as well as failures do. It means that the column already existed, and
    // its rows must keep their values instead of being overwritten by the initial one.
    if (hr != S_OK) return hr;
    hr = fill();
    if (m_error.Check(hr, label, "FillColumn", Text(m_strName), name)) return hr;
    // For a new column AddFieldBasic leaves the index to this step, so it is created only after
    // the fill has succeeded. An S_FALSE from AddIndex is not passed on; the answer for a new
    // column is S_OK.
    if (nIsIndex != 0) {
        hr = AddIndex(name, "", "", "");
        if (m_error.Check(hr, label, "AddIndex", Text(m_strName), name)) return hr;
    }
    return S_OK;
}

// Makes sure that the column exists, without giving it values. S_OK stands for a column just
// appended, which the caller still has to fill and index. S_FALSE stands for one that was there
// before, whose type and index have been dealt with here.
HRESULT CADOTable::AddFieldBasic(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr || m_pDatabase->Connection() == nullptr) return E_FAIL;
    constexpr const char* kLabel = "CADOTable::AddFieldBasic";
    ado::Connection* connection = m_pDatabase->Connection();
    ado::Table table;
    HRESULT hr = CatalogTable(connection, Text(m_strName), table);
    if (m_error.Check(hr, kLabel, "get_Columns", Text(m_strName), name)) return hr;
    ado::Column column;
    if (FAILED(table.GetColumns().GetItem(name, column))) {
        hr = table.GetColumns().Append(name, ColumnType(nDataType, nDefinedSize), nDefinedSize);
        if (FAILED(hr)) {
            m_error.AddProviderErrors(connection->GetErrors());
            m_error.Check(hr, kLabel, "raw_Append", Text(m_strName), name);
            return hr;
        }
        return S_OK;
    }
    // Only text requests can change an existing column. A column found under a long or GUID
    // request keeps the type it has, even if that differs from the one asked for.
    if (nDataType == 0 && !IsSystemTable(Text(m_strName))) {
        const ado::DataTypeEnum wanted = nDefinedSize != 0 ? ado::adVarWChar : ado::adLongVarWChar;
        // Long text is compared with size 0. A request for 50 characters retypes a column of 30
        // and leaves one of 50 alone; a request for size 0 leaves a long text column alone if its
        // defined size is 0.
        const long size = wanted == ado::adVarWChar ? nDefinedSize : 0;
        if (column.Type != wanted || column.DefinedSize != size) {
            hr = RetypeColumn(column.Name.c_str(), wanted, nDefinedSize);
            if (FAILED(hr)) return hr;
        }
    }
    if (nIsIndex != 0) {
        // An index that already exists gives S_FALSE, which is not a failure, so repeating the
        // same request is harmless at this step.
        hr = AddIndex(name, "", "", "");
        if (FAILED(hr)) return hr;
    }
    // Returned even after a retype, because the converted column already carries its old values
    // and must not be filled again.
    return S_FALSE;
}

// Changes a column's type by way of a second column: append "$convert$" with the new type, copy
// the values into it, drop the old column, and give the new one the old name. The order matters,
// as the original must stay until the copy is complete.
HRESULT CADOTable::RetypeColumn(const char* name, ado::DataTypeEnum type, LONG nDefinedSize) {
    constexpr const char* kLabel = "CADOTable::AddFieldBasic";
    ado::Connection* connection = m_pDatabase->Connection();
    ado::Table table;
    HRESULT hr = CatalogTable(connection, Text(m_strName), table);
    if (m_error.Check(hr, kLabel, "get_Columns", Text(m_strName), name)) return hr;
    // A "$convert$" left by an interrupted change goes first; its absence is
    // the usual case.
    hr = ado::DropColumn(*connection, table.GetName(), kConvert);
    // The result is reported but does not end the method, as the drop normally fails for lack of
    // such a column. If a leftover really could not be removed, the append below would meet it and
    // fail.
    m_error.Check(hr, kLabel, "raw_Delete $convert$ (\"doesn't exist\" is perfectly ok)", Text(m_strName), name);
    hr = table.GetColumns().Append(kConvert, type, nDefinedSize);
    if (FAILED(hr)) {
        m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, kLabel, "raw_Append $convert$", Text(m_strName), name);
        return hr;
    }
    // Up to the end of this copy the original column and its indexes are untouched, so a failure
    // here loses none of the old values.
    hr = CopyColumn(name, kConvert);
    if (m_error.Check(hr, kLabel, "CopyColumn to $convert$", Text(m_strName), name)) return hr;
    // Collects the indexes with more than one column for rebuilding. Single-column indexes are
    // dropped for good; AddFieldBasic creates one afterwards if the request asks for it.
    std::vector<ado::Index> multiColumn;
    hr = DropIndexesOf(name, kLabel, &multiColumn);
    if (FAILED(hr)) return hr;
    // From this drop until the rename below, the values exist only in "$convert$".
    hr = ado::DropColumn(*connection, table.GetName(), name);
    if (FAILED(hr)) {
        m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, kLabel, "raw_Delete", Text(m_strName), name);
        return hr;
    }
    hr = ado::RenameColumn(*connection, table.GetName(), kConvert, name);
    if (FAILED(hr)) {
        m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, kLabel, "put_Name", Text(m_strName), name);
        return hr;
    }
    // The multi-column indexes that held the column come back as they were.
    for (const ado::Index& index : multiColumn) {
        // This has to follow the rename, because the saved definitions refer to the column by its
        // original name.
        hr = table.GetIndexes().Append(index);
        if (FAILED(hr)) {
            m_error.AddProviderErrors(connection->GetErrors());
            m_error.Check(hr, kLabel, "raw_Append", Text(m_strName), index.Name.c_str());
            // The column itself is already converted at this point and only an index is missing,
            // so the database is marked for repair as well as the error being returned.
            MarkRepairPending(Text(m_pDatabase->Name()));
            return hr;
        }
    }
    return S_OK;
}

// Deletes each index that IndexUses ties to the column. A caller that wants to rebuild them passes
// a list, which receives the multi-column ones; with null they are simply dropped.
HRESULT CADOTable::DropIndexesOf(const char* column, const char* label, std::vector<ado::Index>* dropped) {
    ado::Table table;
    HRESULT hr = CatalogTable(m_pDatabase->Connection(), Text(m_strName), table);
    if (m_error.Check(hr, label, "get_Indexes", Text(m_strName), column)) return hr;
    ado::Indexes indexes = table.GetIndexes();
    // Deleting shifts the positions of the indexes behind it. If 1 and 2 both match, deleting 1
    // moves the other into its place and going on at 2 would miss it. So each deletion starts a
    // new pass with a new count, and the loop ends after a pass that deletes nothing.
    bool restart = true;
    while (restart) {
        restart = false;
        long count = 0;
        hr = indexes.GetCount(count);
        if (m_error.Check(hr, label, "get_Count", Text(m_strName), column)) return hr;
        for (long i = 0; i < count; ++i) {
            ado::Index index;
            hr = indexes.GetItem(i, index);
            if (m_error.Check(hr, label, "get_Name", Text(m_strName), column)) return hr;
            if (!IndexUses(index.Name, column)) continue;
            hr = indexes.Delete(index.Name);
            if (FAILED(hr)) {
                m_error.AddProviderErrors(m_pDatabase->Connection()->GetErrors());
                m_error.Check(hr, "CADOTable::AddFieldBasic Delete idx", index.Name.c_str(), Text(m_strName), column);
                return hr;
            }
            // Saved only after the deletion has succeeded, so the list never names an index that
            // is still in the table.
            if (dropped != nullptr && index.Columns.size() > 1) dropped->push_back(index);
            restart = true;
            break;
        }
    }
    return S_OK;
}

// Creates an index over one to four columns. Its name is derived from the columns, and an index
// already bearing that name is taken as the one wanted, with S_FALSE as the answer.
HRESULT CADOTable::AddIndex(const char* name1, const char* name2, const char* name3, const char* name4) {
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr || m_pDatabase->Connection() == nullptr) return E_FAIL;
    constexpr const char* kLabel = "CADOTable::AddIndex";
    ado::Connection* connection = m_pDatabase->Connection();
    const std::array<std::string, 4> columns = IndexColumns(name1, name2, name3, name4);
    ado::Index index;
    HRESULT hr = ordavest::IndexNameFor(columns, index.Name);
    if (m_error.Check(hr, kLabel, "put_Name", Text(m_strName), name1)) return hr;
    ado::Table table;
    hr = CatalogTable(connection, Text(m_strName), table);
    if (m_error.Check(hr, kLabel, "get_Indexes", Text(m_strName), index.Name.c_str())) return hr;
    ado::Index existing;
    if (SUCCEEDED(table.GetIndexes().GetItem(index.Name, existing))) return S_FALSE;
    for (std::size_t i = 0; i < columns.size() && !columns[i].empty(); ++i) {
        // "-City" becomes the column "City" with the descending flag set. The '-' must come off
        // before the lookup, since the catalog knows the column without it.
        const bool descending = columns[i][0] == '-';
        const std::string name = descending ? columns[i].substr(1) : columns[i];
        ado::Column column;
        hr = table.GetColumns().GetItem(name, column);
        // Each column must exist before the index is appended; the first one missing ends the
        // method with nothing created. The report carries its position, counted from 0.
        if (m_error.Check(hr, kLabel, "get_Item", Text(m_strName), static_cast<int>(i))) return hr;
        index.Columns.push_back({column.Name, descending});
    }
    hr = table.GetIndexes().Append(index);
    if (FAILED(hr)) {
        m_error.AddProviderErrors(connection->GetErrors());
        m_error.Check(hr, kLabel, "raw_Append", Text(m_strName), index.Name.c_str());
        MarkRepairPending(Text(m_pDatabase->Name()));
        return hr;
    }
    return S_OK;
}

// ---- fills and copies ----

HRESULT CADOTable::FillLoop(const char* label, const char* column, const char* source, JournalAs journalAs,
                            const ado::FillValue& value) {
    // Common path of the fills and of CopyColumn. It locks the table through a query, lets
    // FillColumnInChunks write the values that the callback supplies, and journals the rows of
    // each chunk. The callers differ only in the callback, the source column and the journal
    // format.
    if (m_pDatabase == nullptr || m_pTableInfo == nullptr || m_pDatabase->Connection() == nullptr) return E_FAIL;
    const std::string method(label);
    IADOQuery* query = nullptr;
    const ScopedBstr id("$ID$"), none("");
    HRESULT hr = CreateQuery(id, none, none, none, &query);
    if (m_error.Check(hr, (method + " CreateQuery").c_str(), Text(m_strName), column)) return hr;
    static_cast<CADOQuery*>(query)->DoNotRecycle();
    hr = query->TryTableLock();
    if (m_error.Check(hr, (method + " TryTableLock").c_str(), Text(m_strName), column)) {
        // The lock was not obtained, so the query is released without an unlock.
        query->Release();
        return hr;
    }
    ado::Connection* connection = m_pDatabase->Connection();
    ado::Table table;
    hr = CatalogTable(connection, Text(m_strName), table);
    if (SUCCEEDED(hr)) {
        const std::string tableName = table.GetName();
        hr = ado::FillColumnInChunks(
            *connection, tableName, column, source != nullptr ? source : "", value,
            [&](const std::vector<ado::FilledRow>& rows) {
                // Journaled after the chunk's commit: a line stands only for
                // a row that holds its value.
                for (const ado::FilledRow& row : rows) {
                    JournalFieldList fields;
                    // The journal format follows the column's use and not the kind of value: a
                    // copy is journaled as text even where the source held numbers, because AsText
                    // has already turned them into text.
                    if (journalAs == JournalAs::Long)
                        fields.AddLong(column, static_cast<int32_t>(row.value.integer));
                    else if (journalAs == JournalAs::Guid)
                        fields.AddGuid(column, row.value.bytes.c_str());
                    else
                        fields.AddString(column, row.value.bytes.c_str());
                    // One entry is written for each row, keyed by the table name and the row's id.
                    m_pDatabase->WriteJournal(Text(fields.WriteEntry(Text(m_strName), static_cast<int32_t>(row.id))));
                }
            });
        if (FAILED(hr)) m_error.AddProviderErrors(connection->GetErrors());
    }
    // No early return here: success and failure alike must pass through the unlock and the release
    // below, in that order, as the lock is held through the query.
    m_error.Check(hr, (method + " WriteBuffer").c_str(), Text(m_strName), column);
    query->TableUnlock();
    query->Release();
    return hr;
}

HRESULT CADOTable::FillColumn(const char* column, LONG value) {
    return FillLoop("CADOTable::FillColumn long", column, nullptr, JournalAs::Long,
                    [value](const ado::FieldValue&, ado::FieldValue& out) {
                        out = ado::FieldValue::Integer(value);
                        return S_OK;
                    });
}

HRESULT CADOTable::FillColumn(const char* column, const char* value) {
    // A null text is stored as an empty one. The local copy outlives the callback's reference to
    // it, because FillLoop finishes before this method returns.
    const std::string text = value != nullptr ? value : "";
    return FillLoop("CADOTable::FillColumn string", column, nullptr, JournalAs::String,
                    [&text](const ado::FieldValue&, ado::FieldValue& out) {
                        out = ado::FieldValue::Text(text);
                        return S_OK;
                    });
}

HRESULT CADOTable::FillColumn(const char* column, BSTR value) {
    const WyString text = WyStringFromBSTR(value);
    // The conversion from BSTR is done once, before the loop, and the same bytes serve for all
    // rows.
    const std::string bytes = Text(text);
    return FillLoop("CADOTable::FillColumn bstring", column, nullptr, JournalAs::String,
                    [&bytes](const ado::FieldValue&, ado::FieldValue& out) {
                        out = ado::FieldValue::Text(bytes);
                        return S_OK;
                    });
}

HRESULT CADOTable::FillGUIDColumn(const char* column) {
    return FillLoop("CADOTable::FillGUIDColumn", column, nullptr, JournalAs::Guid,
                    [](const ado::FieldValue&, ado::FieldValue& out) {
                        // The GUID is made inside the callback, so each call yields a new one.
                        // Computing it outside, as the other fills do with their value, would give
                        // all rows the same GUID.
                        out = ado::FieldValue::Text(ado::NewGuidText());
                        return S_OK;
                    });
}

HRESULT CADOTable::CopyColumn(const char* source, const char* destination) {
    // A record without a source value keeps its destination as it is.
    return FillLoop("CADOTable::CopyColumn", destination, source, JournalAs::String,
                    [](const ado::FieldValue& from, ado::FieldValue& out) {
                        // The value goes through text whatever the source type, which suits
                        // RetypeColumn, whose destination is a text column.
                        out = AsText(from);
                        return S_OK;
                    });
}

// ---- structure ----

void CADOTable::AddFieldToStructure(const char* name, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) {
    if (m_pDatabase == nullptr || IsSystemTable(Text(m_strName))) return;
    // A name that could break the line's syntax never reaches the file.
    if (!StructureName(Text(m_strName), false, false) || !StructureName(name, false, false)) return;
    WyString line;
    // A text column City of 50 characters with an index in table Orders gives
    // "~TABLE(Orders):FIELD(City,0,50,1)". The casts to int match %d, since LONG is a different
    // type and the arguments are not converted.
    line.Format("~TABLE(%s):FIELD(%s,%d,%d,%d)", Text(m_strName), name, static_cast<int>(nDataType),
                static_cast<int>(nDefinedSize), static_cast<int>(nIsIndex));
    m_pDatabase->AddStructureLine(Text(line));
}

void CADOTable::AddIndexToStructure(const char* name1, const char* name2, const char* name3, const char* name4) {
    if (m_pDatabase == nullptr || IsSystemTable(Text(m_strName))) return;
    // The first column is required and the other three may be empty; all four may carry the '-' of
    // a descending column. One unfit name drops the whole line.
    if (!StructureName(Text(m_strName), false, false) || !StructureName(name1, false, true) ||
        !StructureName(name2, true, true) || !StructureName(name3, true, true) || !StructureName(name4, true, true))
        return;
    WyString line;
    // City with Date descending gives "~TABLE(Orders):INDEX(City,-Date,,)", the unused places
    // staying empty. name1 needs no null test, as the check above has refused null and empty.
    line.Format("~TABLE(%s):INDEX(%s,%s,%s,%s)", Text(m_strName), name1, name2 != nullptr ? name2 : "",
                name3 != nullptr ? name3 : "", name4 != nullptr ? name4 : "");
    m_pDatabase->AddStructureLine(Text(line));
}

HRESULT CADOTable::MakeStructure(const TableStructure& structure) {
    HRESULT status = S_OK;
    try {
        // Fields come before indexes, because AddIndex looks up each of its columns and fails on a
        // missing one.
        for (const FieldDefinition& field : structure.m_fields) {
            const HRESULT hr = AddField(Text(field.m_strName), field.m_nType, field.m_nSize, field.m_nIndex);
            if (FAILED(hr)) {
                WY_TRACE(-1, "MakeStructure(%s): AddField(%s) failed", Text(structure.m_strName),
                         Text(field.m_strName));
                // The first failure stops the build; fields and indexes made before it remain in
                // the table.
                return hr;
            }
            // Only the latest result is kept. If the last step finds its column or index already
            // present, the answer is S_FALSE even though earlier steps created something. A record
            // without fields and indexes gives S_OK.
            status = hr;
        }
        for (const IndexDefinition& index : structure.m_indexes) {
            const HRESULT hr = AddIndex(Text(index.m_astrColumns[0]), Text(index.m_astrColumns[1]),
                                        Text(index.m_astrColumns[2]), Text(index.m_astrColumns[3]));
            if (FAILED(hr)) {
                WY_TRACE(-1, "MakeStructure(%s): AddIndex(%s,%s,%s,%s) failed", Text(structure.m_strName),
                         Text(index.m_astrColumns[0]), Text(index.m_astrColumns[1]), Text(index.m_astrColumns[2]),
                         Text(index.m_astrColumns[3]));
                return hr;
            }
            status = hr;
        }
    } catch (...) {
        WY_TRACE(-1, "EXCEPTION in MakeStructure for table %s!", Text(structure.m_strName));
    }
    return status;
}
