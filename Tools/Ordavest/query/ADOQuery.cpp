/*
 * Walks one table's records through a cursor, filtered by a selection tree, and reads and writes
 * fields of the current record. Selection calls change the tree and set a flag; PrepareSelection
 * later turns the tree into bounds on the index columns, and SkipToSelected steps to a record that
 * fits. Successful writes also note journal text for each field. FirstAhead and NextAhead hand out
 * blocks of records, remembered in m_ahead. PrepareAhead may build the next block early, moving
 * the cursor; NextAhead then takes that block, or DropPrepared puts the cursor back.
 */
#include "Tools/Ordavest/query/ADOQuery.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <new>

#include "Platform/text/Cp1252.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/protocol/ReadAheadBlock.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/database/IndexNames.h"
#include "Tools/Ordavest/database/TextConversions.h"

namespace ado = platform::ado;
using ordavest::CombineNode;
using ordavest::CompareNode;
using ordavest::LongValue;
using ordavest::SelectionNode;
using ordavest::SelectionValue;
using ordavest::StringValue;

// Shared by the queries of the process: the most records a single skip has examined so far.
LONG CADOQuery::s_nMaxFiltered = 1;

CADOQuery::CADOQuery() = default;

namespace {

// The answer of every method of an object bound to no table.
constexpr HRESULT kUnbound = E_FAIL;
// "Parameter not found": the error value of an invalid position.
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);

// A field name as NameFromBSTR takes it; false for a refused one.
bool FieldOf(BSTR text, std::string& field) {
    // A BSTR carries its own length, so a zero character can sit inside it; such a name is refused
    // rather than cut short. A null BSTR has length 0 and passes this test.
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i) {
        if (text[i] == 0) {
            field.clear();
            return false;
        }
    }
    field = platform::com::Cp1252FromBstr(text);
    return true;
}

// A leading '-' marks a column that the index orders downwards, as the walks below treat it; the
// tree is asked by the bare name, so "-Name" becomes "Name".
std::string Bare(const std::string& column) { return !column.empty() && column[0] == '-' ? column.substr(1) : column; }

// The 38-character braced GUID form, either case, upper-cased; false for any
// other text.
bool NormalizeGuid(std::string& text) {
    // The dashes stand at 9, 14, 19 and 24, which gives the groups 8-4-4-4-12 between the braces.
    // A refused text may already be partly upper-cased, so callers must not go on with it.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (dash ? c != '-' : !std::isxdigit(c)) return false;
        text[i] = static_cast<char>(std::toupper(c));
    }
    return true;
}

ado::FieldValue KeyOf(const SelectionValue* value) {
    if (value->Kind() == 1) return ado::FieldValue::Integer(static_cast<const LongValue*>(value)->Value());
    return ado::FieldValue::Text(static_cast<const StringValue*>(value)->Text());
}

bool IsUnbounded(const SelectionValue* value) {
    return value->Kind() == 2 && static_cast<const StringValue*>(value)->IsUnbounded();
}

}  // namespace

// Reads fields of the current record for the selection tree.
class CADOQuery::RecordValueReader final : public ordavest::RecordValueSource {
public:
    explicit RecordValueReader(ordavest::QueryCursor* cursor) : m_cursor(cursor) {}
    const SelectionValue* GetValue(const std::string& field) override {
        // The answer belongs to the reader and lasts until the next GetValue. A failed read, a
        // null, a real, a binary value and an integer beyond 32 bits answer null, which on a
        // bounded index column ends the walk in SkipToSelected.
        m_value.reset();
        ado::FieldValue value;
        if (FAILED(m_cursor->GetCollect(field, value))) return nullptr;
        if (value.kind == ado::FieldValue::Kind::Integer && value.integer >= std::numeric_limits<int32_t>::min() &&
            value.integer <= std::numeric_limits<int32_t>::max())
            m_value = std::make_unique<LongValue>(static_cast<int32_t>(value.integer));
        else if (value.kind == ado::FieldValue::Kind::Text)
            m_value = std::make_unique<StringValue>(value.bytes);
        return m_value.get();
    }

private:
    ordavest::QueryCursor* m_cursor;
    std::unique_ptr<SelectionValue> m_value;
};

HRESULT CADOQuery::CreateInstance(IADOQuery** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADOQuery* object = new (std::nothrow) CADOQuery;
    if (object == nullptr) return E_OUTOFMEMORY;
    // This reference is the caller's. The object is bound to no table until Initialize, so until
    // then methods that test Usable answer kUnbound.
    object->AddRef();
    *ppI = object;
    return S_OK;
}

bool CADOQuery::Initialize(std::unique_ptr<ordavest::QueryCursor> cursor, CADOTable* table,
                           CADODatabase::TableInfo* info) {
    if (!cursor || table == nullptr || info == nullptr) return false;
    m_cursor = std::move(cursor);
    m_pTable = table;
    // The table is held by reference until the destructor; the table info is a plain pointer,
    // ended by RemoveQuery there or by DetachTableInfo.
    m_pTable->AddRef();
    m_pTableInfo = info;
    info->AddQuery(this);
    m_error.LinkDatabase(CADODatabase::TableInfo::Database(info));
    // 0x7FFFFFFF means that no id is noted yet; SetLongValue looks for it when $ID$ is written.
    m_nJournalID = 0x7FFFFFFF;
    m_bLogReadFailures = true;
    m_columns = {"$ID$", "", "", ""};
    return true;
}

void CADOQuery::SetIndexFields(const std::array<std::string, 4>& columns, const std::string& index) {
    // Only records the order; the cursor is not touched, so it has to stand on this index already.
    // The changed flag makes the next PrepareSelection work out bounds for the new columns.
    m_poolKey = index;
    m_columns = columns;
    m_nSeekPrefix = 0;
    m_bSelectionChanged = true;
}

CADOQuery::~CADOQuery() {
    try {
        // The order matters: the query leaves the waiting list before it goes away, DropPrepared
        // still needs the cursor to set it back, and the reader points to that cursor. Locks and
        // registration end before the recordset can serve another query.
        StopWaitingToPrepare();
        DropPrepared();
        m_reader.reset();
        if (m_pTableInfo != nullptr) {
            m_pTableInfo->ReleaseLocksOf(this);
            m_pTableInfo->RemoveQuery(this);
        }
        if (m_cursor) {
            // A pooled recordset serves the next query of the index it now
            // orders by, with no edit pending.
            std::string index;
            m_cursor->CancelUpdate();
            if (m_pTableInfo != nullptr && !m_bDoNotRecycle && !m_poolKey.empty() &&
                SUCCEEDED(m_cursor->GetIndex(index)) && !index.empty())
                m_pTableInfo->ReturnRecordset(std::move(m_cursor), index);
            else
                m_cursor->Close();
        }
        if (m_pTable != nullptr) m_pTable->Release();
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
    }
}

void CADOQuery::DetachTableInfo() {
    StopWaitingToPrepare();
    // Discarded without DropPrepared, as the cursor is closed here anyway. m_pTable stays held,
    // which lets Usable tell a closed database from a query that was never bound.
    m_prepared.reset();
    m_pTableInfo = nullptr;
    m_reader.reset();
    if (m_cursor) m_cursor->Close();
    m_cursor.reset();
}

IADOTable* CADOQuery::GetOwnerTable() const { return m_pTable; }

const char* CADOQuery::TableName() const { return m_pTable != nullptr ? Text(m_pTable->TableName()) : ""; }

bool CADOQuery::Usable() {
    if (m_cursor && m_pTableInfo != nullptr) return true;
    if (m_pTable != nullptr) m_error.SetText("The query's table is no longer open: its database was closed.");
    return false;
}

void CADOQuery::ClearBounds() {
    for (auto& bound : m_low) bound.reset();
    for (auto& bound : m_high) bound.reset();
}

// ---- selection ----

HRESULT CADOQuery::AddSelection(std::unique_ptr<SelectionNode> node, LONG mode) {
    if (ordavest::AddSelection(m_selection, std::move(node), mode)) m_bSelectionChanged = true;
    return S_OK;
}

HRESULT CADOQuery::SelectAll() {
    if (!Usable()) return kUnbound;
    m_selection.reset();
    m_bSelectionChanged = true;
    m_nSeekPrefix = 0;
    return S_OK;
}

HRESULT CADOQuery::SelectLong(BSTR bstrFieldName, LONG nMin, LONG nMax, LONG mode) {
    if (!Usable()) return kUnbound;
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    std::unique_ptr<SelectionNode> node;
    // 5 to 5 becomes one comparison, field = 5; 5 to 9 becomes field >= 5 and field <= 9. A
    // minimum above the maximum is accepted here and left for PrepareSelection to find
    // contradictory.
    if (nMin == nMax) {
        node = std::make_unique<CompareNode>(field, ordavest::kEqual, std::make_unique<LongValue>(nMin));
    } else {
        auto both = std::make_unique<CombineNode>(CombineNode::kAnd);
        both->Append(std::make_unique<CompareNode>(field, ordavest::kGreaterOrEqual, std::make_unique<LongValue>(nMin)));
        both->Append(std::make_unique<CompareNode>(field, ordavest::kLessOrEqual, std::make_unique<LongValue>(nMax)));
        node = std::move(both);
    }
    return AddSelection(std::move(node), mode);
}

HRESULT CADOQuery::SelectString(BSTR bstrFieldName, BSTR bstrMin, BSTR bstrMax, LONG mode) {
    if (!Usable()) return kUnbound;
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    const std::string low = TextFromBSTR(bstrMin);
    const std::string high = TextFromBSTR(bstrMax);
    std::unique_ptr<SelectionNode> node;
    // The comparison ignores case, so "abc" and "ABC" make an equality test on the lower text
    // rather than a range.
    if (ordavest::CompareTextNoCase(low, high) == 0) {
        node = std::make_unique<CompareNode>(field, ordavest::kEqual, std::make_unique<StringValue>(low));
    } else {
        auto both = std::make_unique<CombineNode>(CombineNode::kAnd);
        both->Append(std::make_unique<CompareNode>(field, ordavest::kGreaterOrEqual, std::make_unique<StringValue>(low)));
        both->Append(std::make_unique<CompareNode>(field, ordavest::kLessOrEqual, std::make_unique<StringValue>(high)));
        node = std::move(both);
    }
    return AddSelection(std::move(node), mode);
}

HRESULT CADOQuery::ClearSelection() {
    BSTR id = platform::com::BstrFromCp1252("$ID$");
    // An empty tree would mean every record, so clearing is done by selecting the ids -2 to -1.
    const HRESULT hr = SelectLong(id, -2, -1, 1);
    SysFreeString(id);
    return hr;
}

HRESULT CADOQuery::Union(IADOQuery* pI) {
    if (!Usable()) return kUnbound;
    if (pI == nullptr) return E_FAIL;
    // Without a tree this query already takes every record, so nothing can be added; in the same
    // way a partner without one turns this query into SelectAll.
    if (!m_selection) return S_OK;
    IADOQueryInternal* internal = nullptr;
    HRESULT hr = pI->QueryInterface(IID_IADOQueryInternal, reinterpret_cast<void**>(&internal));
    if (FAILED(hr)) return hr;
    void* object = nullptr;
    hr = internal->GetQueryObject(&object);
    // GetQueryObject takes no reference of its own; the caller's hold on pI keeps the object alive
    // for the rest of this call.
    internal->Release();
    if (FAILED(hr) || object == nullptr) return E_INVALIDARG;
    const CADOQuery* other = static_cast<CADOQuery*>(object);
    if (!other->m_selection) return SelectAll();
    ordavest::AddSelection(m_selection, other->m_selection->Clone(), 2);
    m_bSelectionChanged = true;
    return S_OK;
}

void CADOQuery::PrepareSelection() {
    // Turns the tree into bounds for the leading index columns, once per change. It stops at the
    // first column without a range, since later columns are ordered only within equal values of
    // the earlier ones: with an index on A, B, C and ranges on A and C, m_nSeekPrefix is 1 and C
    // is left to Evaluate.
    if (!m_bSelectionChanged) return;
    m_bSelectionChanged = false;
    ClearBounds();
    if (!m_selection) return;
    m_nSeekPrefix = 0;
    for (size_t i = 0; i < m_columns.size() && !m_columns[i].empty(); ++i) {
        std::unique_ptr<SelectionValue> low;
        std::unique_ptr<SelectionValue> high;
        if (!m_selection->GetRange(Bare(m_columns[i]), low, high)) break;
        ++m_nSeekPrefix;
        // An open side takes the extreme offered by the other side's value, so both bounds exist
        // for each counted column. This relies on GetRange giving at least one side when it
        // answers true.
        if (!low) low = high->Lowest();
        if (!high) high = low->Highest();
        // A low of 9 with a high of 5 can match no record; the prefix -1 makes First fail without
        // a seek.
        const bool contradictory = low->Compare(ordavest::kGreater, high.get());
        m_low[i] = std::move(low);
        m_high[i] = std::move(high);
        if (contradictory) {
            m_nSeekPrefix = -1;
            break;
        }
    }
}

HRESULT CADOQuery::SkipToSelected() {
    // Tests the current record first and moves on until the tree accepts one. E_FAIL covers the
    // end of the recordset, a failed move, an unreadable index value and a record past the bounds.
    m_nLastExamined = 0;
    if (m_cursor->IsEOF()) return E_FAIL;
    if (!m_selection) return S_OK;
    if (!m_reader) m_reader = std::make_unique<RecordValueReader>(m_cursor.get());
    LONG examined = 0;
    for (;;) {
        m_nLastExamined = ++examined;
        // While blocks are filled or prepared the count is only noted, and it reaches the shared
        // maximum once the client turns out to have used the entry.
        if (!m_bDeferMaxFiltered && examined > s_nMaxFiltered) s_nMaxFiltered = examined;
        // Compares column by column as the index orders: before the end bound the later columns do
        // not matter, past it the walk is over, and on an equal value the next column decides.
        // With upper bounds (5, 3), record (4, 9) goes on to Evaluate, while (5, 4) ends the walk.
        for (int32_t i = 0; i < m_nSeekPrefix; ++i) {
            const SelectionValue* value = m_reader->GetValue(Bare(m_columns[i]));
            if (value == nullptr) return E_FAIL;
            if (m_columns[i][0] != '-') {
                if (value->Compare(ordavest::kLess, m_high[i].get())) break;
                if (value->Compare(ordavest::kGreater, m_high[i].get())) return E_FAIL;
            } else {
                if (value->Compare(ordavest::kGreater, m_low[i].get())) break;
                if (value->Compare(ordavest::kLess, m_low[i].get())) return E_FAIL;
            }
        }
        if (m_selection->Evaluate(*m_reader)) return S_OK;
        if (FAILED(m_cursor->MoveNext()) || m_cursor->IsEOF()) return E_FAIL;
    }
}

// ---- navigation ----

HRESULT CADOQuery::First() {
    if (!Usable()) return kUnbound;
    m_bStandsOnDeleted = false;
    try {
        PrepareSelection();
        if (m_nSeekPrefix == -1) return E_FAIL;
        HRESULT hr = CancelUpdate();
        if (FAILED(hr) && m_error.Check(hr, "CADOQuery::First", "CancelUpdate", TableName())) return E_FAIL;
        m_bRecordEdited = false;
        if (m_nSeekPrefix == 0) {
            if (FAILED(m_cursor->MoveFirst())) return E_FAIL;
            if (m_cursor->IsBOF()) return E_FAIL;
        } else {
            std::vector<ado::FieldValue> keys;
            for (int32_t i = 0; i < m_nSeekPrefix; ++i) {
                // The walk begins at the low bound of an upward column and at the high bound of a
                // downward one.
                const SelectionValue* key = m_columns[i][0] == '-' ? m_high[i].get() : m_low[i].get();
                // An open side seeks to the start of the column's range.
                if (IsUnbounded(key)) break;
                keys.push_back(KeyOf(key));
            }
            // With no key, because the first column is open at its start, the walk begins at the
            // first record. Otherwise the seek only finds the start, and SkipToSelected passes
            // over records that the tree refuses.
            if (FAILED(keys.empty() ? m_cursor->MoveFirst()
                                    : m_cursor->Seek(keys, ordavest::SeekOption::AfterOrEqual)))
                return E_FAIL;
        }
        return SkipToSelected();
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, __FILE__);
        return E_FAIL;
    }
}

HRESULT CADOQuery::Next() {
    if (!Usable()) return kUnbound;
    m_bStandsOnDeleted = false;
    // A pending edit is dropped without regard to the result. The bounds used by SkipToSelected
    // are those of the last PrepareSelection, which Next does not run.
    CancelUpdate();
    m_bRecordEdited = false;
    const HRESULT hr = m_cursor->MoveNext();
    if (FAILED(hr)) return hr;
    return SkipToSelected();
}

HRESULT CADOQuery::GetRecordPos(VARIANT* pvarRecPos) {
    if (pvarRecPos == nullptr) return E_POINTER;
    VariantInit(pvarRecPos);
    if (!Usable()) return kUnbound;
    double bookmark = 0;
    const HRESULT hr = m_cursor->GetBookmark(bookmark);
    if (FAILED(hr)) {
        GetInvalidRecordPos(pvarRecPos);
        return E_FAIL;
    }
    pvarRecPos->vt = VT_R8;
    pvarRecPos->dblVal = bookmark;
    return S_OK;
}

HRESULT CADOQuery::GoToRecord(VARIANT varRecPos) {
    if (!Usable()) return kUnbound;
    m_bStandsOnDeleted = false;
    HRESULT hr = CancelUpdate();
    if (FAILED(hr) && m_error.Check(hr, "CAdoQuery::GoToRecord", "CancelUpdate", TableName())) return hr;
    m_bRecordEdited = false;
    // Readies the bounds for a later Next. The record itself is not tested against the selection,
    // and the pending edit has been cancelled even if the position turns out invalid.
    PrepareSelection();
    if (IsValidRecordPos(varRecPos) != S_OK) return E_FAIL;
    hr = m_cursor->SetBookmark(varRecPos.dblVal);
    if (FAILED(hr) && m_error.Check(hr, "CAdoQuery::GoToRecord", "put_Bookmark", TableName())) return hr;
    return m_cursor->IsBOF() || m_cursor->IsEOF() ? E_FAIL : S_OK;
}

HRESULT CADOQuery::GetInvalidRecordPos(VARIANT* pvarRecPos) {
    if (pvarRecPos == nullptr) return E_POINTER;
    VariantInit(pvarRecPos);
    pvarRecPos->vt = VT_ERROR;
    pvarRecPos->scode = DISP_E_PARAMNOTFOUND;
    return S_OK;
}

// Looks at the type alone: a VT_R8 passes even when its record no longer exists, and the VT_ERROR
// of GetInvalidRecordPos fails.
HRESULT CADOQuery::IsValidRecordPos(VARIANT varRecPos) { return varRecPos.vt == VT_R8 ? S_OK : E_FAIL; }

HRESULT CADOQuery::SetIndex(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3, BSTR bstrFieldName4) {
    if (!Usable()) return kUnbound;
    std::array<std::string, 4> columns;
    HRESULT hr =
        IndexNamesFromBSTRs(bstrFieldName1, bstrFieldName2, bstrFieldName3, bstrFieldName4, columns) ? S_OK : E_INVALIDARG;
    std::string index;
    if (SUCCEEDED(hr)) hr = ordavest::IndexNameFor(columns, index);
    if (FAILED(hr) && m_error.Check(hr, "CAdoQuery::SetIndex", "put_Index", TableName(), index.c_str())) return hr;
    m_nSeekPrefix = 0;
    m_columns = columns;
    m_bSelectionChanged = true;
    std::string current;
    hr = m_cursor->GetIndex(current);
    if (FAILED(hr) && m_error.Check(hr, "CAdoQuery::SetIndex", "get_Index", TableName(), index.c_str())) return hr;
    if (current == index) return S_OK;
    m_bRecordEdited = false;
    hr = m_cursor->PutIndex(index);
    if (FAILED(hr)) {
        // The recordset opened afresh on the primary key, then the index
        // once more.
        Reopen();
        // Reopen set the columns back to $ID$, so the wanted ones are put in again before the
        // second try.
        m_columns = columns;
        hr = m_cursor->PutIndex(index);
    }
    if (FAILED(hr)) m_error.Check(hr, "CAdoQuery::SetIndex", "put_Index", TableName(), index.c_str());
    return hr;
}

HRESULT CADOQuery::Reopen() {
    // Set here as well as at the end, because a failed open can return early and the next
    // PrepareSelection must still start afresh.
    m_bSelectionChanged = true;
    // The recordset's pending edits go with it, and so do the fields and
    // the id the next write would journal for them.
    m_bRecordEdited = false;
    ClearChangedFields();
    m_reader.reset();
    const HRESULT hr = m_cursor->Reopen("PrimaryKey");
    if (FAILED(hr) && m_error.Check(hr, "CADOQuery::Reopen", "Open", TableName())) return hr;
    m_nSeekPrefix = 0;
    ClearBounds();
    m_columns = {"$ID$", "", "", ""};
    m_bSelectionChanged = true;
    return S_OK;
}

HRESULT CADOQuery::Seek(const ado::FieldValue& key) {
    m_bStandsOnDeleted = false;
    HRESULT hr = CancelUpdate();
    if (FAILED(hr) && m_error.Check(hr, "CADOQuery::Seek", "CancelUpdte", TableName())) return hr;
    m_bRecordEdited = false;
    PrepareSelection();
    // A single key is sought in the current index and the selection is not consulted, so the
    // record found may lie outside it.
    if (FAILED(m_cursor->Seek({key}, ordavest::SeekOption::FirstEqual))) return E_FAIL;
    return m_cursor->IsEOF() ? E_FAIL : S_OK;
}

HRESULT CADOQuery::SeekGuid(BSTR bstrGUID) {
    if (!Usable()) return kUnbound;
    std::string guid = TextFromBSTR(bstrGUID);
    // Upper-cased like the GUIDs that SetGuidValue writes, so both sides of the seek have one
    // form.
    if (!NormalizeGuid(guid)) return E_INVALIDARG;
    return Seek(ado::FieldValue::Text(guid));
}

HRESULT CADOQuery::SeekLong(LONG nSeek) {
    if (!Usable()) return kUnbound;
    return Seek(ado::FieldValue::Integer(nSeek));
}

HRESULT CADOQuery::SeekString(BSTR bstrSeek) {
    if (!Usable()) return kUnbound;
    return Seek(ado::FieldValue::Text(TextFromBSTR(bstrSeek)));
}

// ---- field access ----

HRESULT CADOQuery::SetData(const std::string& field, const ado::FieldValue& value) {
    if (m_bStandsOnDeleted) return ado::DB_E_DELETEDROW;
    // Set even if the write then fails; PrepareAhead leaves a query alone while it is set, because
    // moving on would cancel the edit.
    m_bRecordEdited = true;
    const HRESULT hr = m_cursor->PutCollect(field, value);
    if (FAILED(hr)) m_error.Check(hr, "CADOQuery::SetData", "put_Collect", TableName());
    return hr;
}

HRESULT CADOQuery::SetLongData(BSTR bstrFieldName, LONG nLong) {
    if (!Usable()) return kUnbound;
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    return SetLongValue(field, nLong);
}

HRESULT CADOQuery::SetLongValue(const std::string& field, LONG nLong) {
    if (field == "$ID$") {
        // The table's counter stays ahead of every id written.
        if (m_nJournalID == 0x7FFFFFFF) {
            LONG current = 0;
            // Keeps the id that the record had before the change; once noted, later writes to $ID$
            // do not replace it, and a failed read leaves the mark in place.
            if (SUCCEEDED(GetLongValue(field, &current))) m_nJournalID = current;
        }
        // With a next id of 10, writing 15 sets the counter to 16, and writing 8 puts the 10 back;
        // writing 10 itself leaves the counter as TakeNextID left it.
        const int32_t next = m_pTableInfo->TakeNextID();
        if (next != nLong) m_pTableInfo->SetNextID(next < nLong ? nLong + 1 : next);
    }
    const HRESULT hr = SetData(field, ado::FieldValue::Integer(nLong));
    if (SUCCEEDED(hr)) m_changedFields[field] = std::to_string(nLong);
    return hr;
}

HRESULT CADOQuery::SetStringData(BSTR bstrFieldName, BSTR bstrData) {
    if (!Usable()) return kUnbound;
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    return SetTextValue(field, TextFromBSTR(bstrData));
}

HRESULT CADOQuery::SetTextValue(const std::string& field, std::string text) {
    // The journal form is quoted and escaped, unlike the value sent to the cursor, and is noted
    // only once the write succeeded.
    std::string journal = "\"" + std::string(Text(JournalEscape(text.c_str()))) + "\"";
    const HRESULT hr = SetData(field, ado::FieldValue::Text(text));
    if (SUCCEEDED(hr)) m_changedFields[field] = std::move(journal);
    return hr;
}

HRESULT CADOQuery::SetGUIDData(BSTR bstrFieldName, BSTR bstrGUID) {
    if (!Usable()) return kUnbound;
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    return SetGuidValue(field, TextFromBSTR(bstrGUID));
}

HRESULT CADOQuery::SetGuidValue(const std::string& field, std::string guid) {
    if (!NormalizeGuid(guid)) return E_INVALIDARG;
    const HRESULT hr = SetData(field, ado::FieldValue::Text(guid));
    if (SUCCEEDED(hr)) m_changedFields[field] = std::move(guid);
    return hr;
}

HRESULT CADOQuery::GetData(BSTR bstrFieldName, ado::FieldValue& value) {
    std::string field;
    if (!FieldOf(bstrFieldName, field)) return E_INVALIDARG;
    return GetValue(field, value);
}

HRESULT CADOQuery::GetValue(const std::string& field, ado::FieldValue& value) {
    if (m_bStandsOnDeleted) return ado::DB_E_DELETEDROW;
    const HRESULT hr = m_cursor->GetCollect(field, value);
    if (FAILED(hr) && m_bLogReadFailures) m_error.Check(hr, "CADOQuery::GetData", "get_Collect", field.c_str(), TableName());
    return hr;
}

namespace {

// A long value as GetLongData answers it.
HRESULT QueryLongOf(const ado::FieldValue& value, LONG* pLong) {
    // Null answers E_FAIL, another kind or a number beyond 32 bits E_INVALIDARG, and *pLong is
    // then left alone. 3000000000 is refused here, and GetDoubleData returns it.
    if (value.IsNull()) return E_FAIL;
    if (value.kind != ado::FieldValue::Kind::Integer || value.integer < std::numeric_limits<int32_t>::min() ||
        value.integer > std::numeric_limits<int32_t>::max())
        return E_INVALIDARG;
    *pLong = static_cast<LONG>(value.integer);
    return S_OK;
}

}  // namespace

HRESULT CADOQuery::GetLongData(BSTR bstrFieldName, LONG* pLong) {
    if (pLong == nullptr) return E_POINTER;
    if (!Usable()) return kUnbound;
    ado::FieldValue value;
    const HRESULT hr = GetData(bstrFieldName, value);
    if (FAILED(hr)) return hr;
    return QueryLongOf(value, pLong);
}

HRESULT CADOQuery::GetLongValue(const std::string& field, LONG* pLong) {
    ado::FieldValue value;
    const HRESULT hr = GetValue(field, value);
    if (FAILED(hr)) return hr;
    return QueryLongOf(value, pLong);
}

HRESULT CADOQuery::GetStringData(BSTR bstrFieldName, BSTR* pbstr) {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = nullptr;
    if (!Usable()) return kUnbound;
    ado::FieldValue value;
    const HRESULT hr = GetData(bstrFieldName, value);
    if (FAILED(hr)) return hr;
    // A null field is not text either, so it answers E_INVALIDARG. On success the caller owns the
    // string and frees it with SysFreeString.
    if (value.kind != ado::FieldValue::Kind::Text) return E_INVALIDARG;
    *pbstr = platform::com::BstrFromCp1252(value.bytes);
    return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CADOQuery::GetGUIDData(BSTR bstrFieldName, BSTR* pbstrGUID) { return GetStringData(bstrFieldName, pbstrGUID); }

HRESULT CADOQuery::GetDoubleData(BSTR bstrFieldName, double* pDouble) {
    if (pDouble == nullptr) return E_POINTER;
    if (!Usable()) return kUnbound;
    ado::FieldValue value;
    const HRESULT hr = GetData(bstrFieldName, value);
    if (FAILED(hr)) return hr;
    if (value.IsNull()) {
        *pDouble = 0.0;
        return S_OK;
    }
    // Whole numbers beyond 32 bits arrive as doubles too.
    if (value.kind == ado::FieldValue::Kind::Real) {
        *pDouble = value.real;
        return S_OK;
    }
    if (value.kind == ado::FieldValue::Kind::Integer && (value.integer < std::numeric_limits<int32_t>::min() ||
                                                         value.integer > std::numeric_limits<int32_t>::max())) {
        *pDouble = static_cast<double>(value.integer);
        return S_OK;
    }
    // An integer that fits 32 bits lands here too: 5 is refused and has to be read with
    // GetLongData, whereas a null was answered as 0.0 above.
    return E_INVALIDARG;
}

// ---- the rest ----

HRESULT CADOQuery::GetMaxFiltered(LONG* pLong) {
    if (pLong == nullptr) return E_POINTER;
    *pLong = s_nMaxFiltered;
    return S_OK;
}

HRESULT CADOQuery::SetMaxFiltered(LONG nMax) {
    s_nMaxFiltered = nMax;
    return S_OK;
}

HRESULT CADOQuery::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADOQuery::SetLogReadFailuresMode(LONG nLogItOrNot) {
    if (!Usable()) return kUnbound;
    m_bLogReadFailures = nLogItOrNot != 0;
    return S_OK;
}

// ---- read-ahead ----

HRESULT CADOQuery::StandOn(LONG standOn) {
    // Puts the cursor where the client stands in the block it was given. Entry 0 is the record the
    // block began with, already counted by the call that found it, so the counting below starts at
    // 1. A negative standOn, or no block, keeps the cursor's place.
    if (!Usable()) return kUnbound;
    if (standOn < 0 || m_ahead.empty()) {
        m_ahead.clear();
        return S_OK;
    }
    if (static_cast<size_t>(standOn) >= m_ahead.size()) return E_INVALIDARG;
    // The entries the client used count now.
    for (LONG i = 1; i <= standOn; ++i)
        if (m_ahead[i].examined > s_nMaxFiltered) s_nMaxFiltered = m_ahead[i].examined;
    HRESULT hr = S_OK;
    // The cursor was left on the last entry, so it is moved only if the client stopped earlier: at
    // entry 4 of 0 to 20 it goes back to 4.
    if (static_cast<size_t>(standOn) + 1 != m_ahead.size()) {
        hr = m_cursor->SetPosition(m_ahead[standOn].position);
        m_reader.reset();
        if (hr == ado::DB_E_DELETEDROW) {
            // The record went meanwhile: it stays the position for the
            // client (its fields answer DB_E_DELETEDROW) while the cursor
            // waits on the nearest earlier record, from which Next goes on.
            m_bStandsOnDeleted = true;
            hr = S_OK;
            for (LONG j = standOn - 1; j >= 0; --j)
                if (SUCCEEDED(m_cursor->SetPosition(m_ahead[j].position))) break;
        }
    }
    m_ahead.clear();
    return hr;
}

HRESULT CADOQuery::FillBlock(std::string* block, size_t mostBytes) {
    // The values go straight from the cursor's rows into the reply: text is
    // converted only when it holds more than ASCII.
    m_cursor->GetFieldNames(m_aheadFields);
    ordavest::protocol::BlockWriter writer;
    writer.Begin(*block, ordavest::WriteGeneration(), m_aheadFields);
    const size_t headerBytes = writer.Size();
    auto record = [&](HRESULT hr) {
        const ordavest::CursorPosition position = m_cursor->GetPosition();
        // One entry for each entry of the block, in the same order, so that standOn can index
        // m_ahead.
        m_ahead.push_back({position, m_nLastExamined, SUCCEEDED(hr)});
        if (FAILED(hr)) {
            writer.Entry(hr, 0);
            return;
        }
        writer.Entry(hr, position.where == ordavest::CursorPosition::Where::Record ? position.bookmark : 0);
        if (FAILED(m_cursor->ViewFields(m_aheadViews))) {
            // Fields that cannot be read are left to the server.
            for (size_t f = 0; f < m_aheadFields.size(); ++f) writer.Other();
            return;
        }
        for (size_t f = 0; f < m_aheadFields.size(); ++f) {
            if (f >= m_aheadViews.size()) {
                writer.Other();
                continue;
            }
            const ado::RecordCursor::FieldView& value = m_aheadViews[f];
            switch (value.kind) {
                case ado::FieldValue::Kind::Null: writer.Null(); break;
                case ado::FieldValue::Kind::Integer: writer.Integer(value.integer); break;
                case ado::FieldValue::Kind::Real: writer.Real(value.real); break;
                case ado::FieldValue::Kind::Text: {
                    bool ascii = true;
                    // ASCII bytes are the same in UTF-8 and Windows-1252; a single byte from 0x80
                    // up sends the whole text through the conversion.
                    for (const char c : value.bytes)
                        if (static_cast<unsigned char>(c) >= 0x80) {
                            ascii = false;
                            break;
                        }
                    if (ascii) {
                        writer.Text(value.bytes);
                    } else {
                        writer.Text(platform::Utf8ToCp1252(value.bytes));
                    }
                    break;
                }
                case ado::FieldValue::Kind::Binary: writer.Other(); break;
            }
        }
    };
    m_ahead.clear();
    m_ahead.reserve(static_cast<size_t>(m_nAheadSize) + 1);
    record(S_OK);
    // The first entry tells about how large the block grows: one allocation
    // instead of a string doubling its way up.
    const size_t entryBytes = writer.Size() - headerBytes;
    // A quarter is added for longer entries: a 50-byte header, entries of 100 bytes and 19 records
    // ahead give 50 + 100 * 20 * 5 / 4 = 2550, capped at mostBytes.
    block->reserve(std::min(mostBytes, headerBytes + entryBytes * (static_cast<size_t>(m_nAheadSize) + 1) * 5 / 4));
    m_bDeferMaxFiltered = true;
    // The size is tested before each record, so a block can pass mostBytes by its last entry. A
    // failing Next is recorded too, as the last entry, and tells the client where the walk ends.
    for (int i = 0; i < m_nAheadSize && writer.Size() < mostBytes; ++i) {
        const HRESULT hr = Next();
        record(hr);
        if (FAILED(hr)) break;
    }
    m_bDeferMaxFiltered = false;
    writer.Finish();
    return S_OK;
}

// Blocks handed out at a call stay well below a frame's limit.
constexpr size_t kMostBlockBytes = 4u * 1024 * 1024;

HRESULT CADOQuery::FirstAhead(LONG standOn, std::string* block) {
    if (block == nullptr) return E_POINTER;
    block->clear();
    // Comes first because a prepared block has moved the cursor past the entries that standOn
    // refers to.
    DropPrepared();
    HRESULT hr = StandOn(standOn);
    if (FAILED(hr)) return hr;
    hr = First();
    if (hr != S_OK) return hr;
    m_nAheadSize = kFirstAhead;
    hr = FillBlock(block, kMostBlockBytes);
    WaitToPrepare();
    return hr;
}

HRESULT CADOQuery::NextAhead(LONG standOn, std::string* block) {
    if (block == nullptr) return E_POINTER;
    block->clear();
    HRESULT hr = S_OK;
    if (TakePrepared(standOn, block, hr)) {
        WaitToPrepare();
        return hr;
    }
    // Worked out before StandOn, which clears m_ahead. A block of 8 used to its end is followed by
    // one of 16, as far as kMostAhead allows.
    const bool walking = standOn >= 0 && !m_ahead.empty() && static_cast<size_t>(standOn) + 1 == m_ahead.size();
    hr = StandOn(standOn);
    if (FAILED(hr)) return hr;
    hr = Next();
    if (hr != S_OK) return hr;
    // A walk that used its whole block gets a larger one.
    m_nAheadSize = walking ? std::min(m_nAheadSize * 2, kMostAhead) : kFirstAhead;
    hr = FillBlock(block, kMostBlockBytes);
    WaitToPrepare();
    return hr;
}

// ---- walk pipelining ----

namespace {

// The queries waiting to prepare, oldest first.
std::mutex g_toPrepareMutex;
// Plain pointers without a reference, so the destructor and DetachTableInfo have to take a query
// off the list.
std::vector<CADOQuery*> g_toPrepare;

}  // namespace

void CADOQuery::WaitToPrepare() {
    // Only a block whose last entry is a record can have more after it; a failed last entry means
    // the walk is over.
    if (m_ahead.empty() || !m_ahead.back().record) return;
    std::lock_guard lock(g_toPrepareMutex);
    if (std::find(g_toPrepare.begin(), g_toPrepare.end(), this) == g_toPrepare.end()) g_toPrepare.push_back(this);
}

void CADOQuery::StopWaitingToPrepare() {
    std::lock_guard lock(g_toPrepareMutex);
    std::erase(g_toPrepare, this);
}

CADOQuery* CADOQuery::NextToPrepare() {
    // Leaves the query on the list; PrepareAhead takes it off. The lock ends with this call, so
    // the caller must make sure that the query is not destroyed before it is used.
    std::lock_guard lock(g_toPrepareMutex);
    return g_toPrepare.empty() ? nullptr : g_toPrepare.front();
}

void CADOQuery::PrepareAhead() {
    StopWaitingToPrepare();
    if (m_prepared || !m_cursor || m_pTableInfo == nullptr || m_ahead.empty() || !m_ahead.back().record ||
        m_bRecordEdited || m_cursor->HasPendingEdit())
        return;
    // What NextAhead from the last entry does, the cursor standing there
    // already, with every count of MaxFiltered kept back.
    auto prepared = std::make_unique<PreparedAhead>();
    // After this the cursor moves beyond the block the client holds. First, Next and the field
    // calls do not undo that themselves, so DropPrepared has to run before them unless
    // TakePrepared accepts the block.
    prepared->back = m_cursor->Mark();
    prepared->lastExamined = m_nLastExamined;
    prepared->standsOnDeleted = m_bStandsOnDeleted;
    prepared->recordEdited = m_bRecordEdited;
    // Set aside because FillBlock fills m_ahead, while StandOn and TakePrepared still need the
    // entries the client holds.
    std::vector<AheadEntry> handedOut = std::move(m_ahead);
    m_ahead.clear();
    const int handedOutSize = m_nAheadSize;
    try {
        m_nLastExamined = 0;
        m_bDeferMaxFiltered = true;
        prepared->hr = Next();
        m_bDeferMaxFiltered = false;
        prepared->firstExamined = m_nLastExamined;
        // TakePrepared compares this with the value of its own time and discards the block if they
        // differ.
        prepared->generation = ordavest::WriteGeneration();
        prepared->aheadSize = std::min(m_nAheadSize * 2, kMostAhead);
        if (prepared->hr == S_OK) {
            m_nAheadSize = prepared->aheadSize;
            FillBlock(&prepared->bytes, kMostPreparedBytes);
            m_nAheadSize = handedOutSize;
        }
    } catch (...) {
        // Nothing was prepared: the query is as the handed-out block left it.
        TraceLog::sf_LogException(__LINE__, __FILE__);
        m_bDeferMaxFiltered = false;
        m_nAheadSize = handedOutSize;
        m_ahead = std::move(handedOut);
        // Installed just to let DropPrepared put the cursor and the noted state back.
        m_prepared = std::move(prepared);
        DropPrepared();
        return;
    }
    prepared->ahead = std::move(m_ahead);
    m_ahead = std::move(handedOut);
    m_prepared = std::move(prepared);
}

void CADOQuery::DropPrepared() {
    if (!m_prepared) return;
    // Moved out first, so m_prepared is empty whatever happens next; without a cursor there is
    // nothing to set back.
    std::unique_ptr<PreparedAhead> prepared = std::move(m_prepared);
    if (!m_cursor) return;
    m_cursor->ReturnTo(*prepared->back);
    m_reader.reset();
    m_nLastExamined = prepared->lastExamined;
    m_bStandsOnDeleted = prepared->standsOnDeleted;
    m_bRecordEdited = prepared->recordEdited;
}

bool CADOQuery::TakePrepared(LONG standOn, std::string* block, HRESULT& hr) {
    if (!m_prepared) return false;
    // The block fits only a client on the last entry it was given. Any other place or a changed
    // write generation discards it, and NextAhead does the work itself from the restored cursor.
    if (standOn < 0 || static_cast<size_t>(standOn) + 1 != m_ahead.size() || !Usable() ||
        m_prepared->generation != ordavest::WriteGeneration()) {
        DropPrepared();
        return false;
    }
    // The entries the client used count now, then the prepared call's own.
    for (LONG i = 1; i <= standOn; ++i)
        if (m_ahead[i].examined > s_nMaxFiltered) s_nMaxFiltered = m_ahead[i].examined;
    if (m_prepared->firstExamined > s_nMaxFiltered) s_nMaxFiltered = m_prepared->firstExamined;
    std::unique_ptr<PreparedAhead> prepared = std::move(m_prepared);
    // The cursor already stands where the prepared walk ended, so only the bookkeeping changes
    // hands. A failed Next is passed on likewise, with no entries and the old size.
    m_ahead = std::move(prepared->ahead);
    if (prepared->hr == S_OK) m_nAheadSize = prepared->aheadSize;
    block->swap(prepared->bytes);
    hr = prepared->hr;
    return true;
}

HRESULT CADOQuery::GetQueryObject(void** ppObject) {
    if (ppObject == nullptr) return E_POINTER;
    *ppObject = this;
    return S_OK;
}
