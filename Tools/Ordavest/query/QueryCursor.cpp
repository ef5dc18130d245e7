/*
 * Adapts the ADO record cursor to the interface the query object works with, turning field values
 * into VARIANT keys, bookmarks into plain doubles and native positions into opaque marks. A cursor
 * is opened on a table or an SQL text first; seeks, field lists and position calls then go to that
 * one underlying cursor, and its HRESULTs are mostly handed back unchanged. Apart from the
 * cursors, one shared page per process carries the write generation, copied there whenever it is
 * published.
 */
#include "Tools/Ordavest/query/QueryCursor.h"

#include "Platform/ado/AdoWriteGeneration.h"
#include "Platform/ipc/SharedPage.h"

namespace ado = platform::ado;

namespace ordavest {

namespace {

// The page is made on first use, and the static initializer runs once even with several threads.
// The current generation is stored right after creation, so the page starts with a real count. A
// failed creation is not tried again; the page object is returned all the same.
platform::SharedPage& GenerationPage() {
    static platform::SharedPage page;
    static const bool made = [] {
        if (!page.Create("ordavest-generation")) return false;
        page.Store(ado::WriteGeneration());
        return true;
    }();
    (void)made;
    return page;
}

// An integer outside the 32-bit range travels as a double: 7 becomes VT_I4, 3000000000 becomes
// VT_R8. Doubles are exact only up to 2^53. A text key allocates a BSTR that the caller must
// release with VariantClear.
VARIANT KeyVariant(const ado::FieldValue& value) {
    VARIANT key;
    VariantInit(&key);
    switch (value.kind) {
        case ado::FieldValue::Kind::Integer:
            if (value.integer >= INT32_MIN && value.integer <= INT32_MAX) {
                key.vt = VT_I4;
                key.lVal = static_cast<LONG>(value.integer);
            } else {
                key.vt = VT_R8;
                key.dblVal = static_cast<double>(value.integer);
            }
            break;
        case ado::FieldValue::Kind::Real:
            key.vt = VT_R8;
            key.dblVal = value.real;
            break;
        case ado::FieldValue::Kind::Text:
            key.vt = VT_BSTR;
            key.bstrVal = platform::com::BstrFromCp1252(value.bytes);
            break;
        default: key.vt = VT_NULL; break;
    }
    return key;
}

}  // namespace

uint64_t WriteGeneration() { return ado::WriteGeneration(); }

void PublishWriteGeneration() {
    platform::SharedPage& page = GenerationPage();
    const uint64_t generation = ado::WriteGeneration();
    // Storing only a changed value spares the shared page needless writes.
    if (page.Load() != generation) page.Store(generation);
}

int GenerationPageDescriptor() { return GenerationPage().Descriptor(); }

HRESULT RecordsetCursor::OpenTable(ado::Connection* connection, const std::string& table, const std::string& index) {
    if (connection == nullptr) return E_FAIL;
    // The index is chosen before the open, and a refused index leaves the table unopened.
    HRESULT hr = m_cursor.PutIndex(index);
    if (SUCCEEDED(hr)) hr = m_cursor.Open(*connection, table, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdTableDirect);
    return hr;
}

HRESULT RecordsetCursor::OpenSql(ado::Connection* connection, const std::string& sql) {
    if (connection == nullptr) return E_FAIL;
    return m_cursor.Open(*connection, sql, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdText);
}

HRESULT RecordsetCursor::Seek(const std::vector<ado::FieldValue>& keys, SeekOption option) {
    std::vector<VARIANT> variants;
    for (const ado::FieldValue& key : keys) variants.push_back(KeyVariant(key));
    const HRESULT hr =
        m_cursor.Seek(variants, option == SeekOption::FirstEqual ? ado::adSeekFirstEQ : ado::adSeekAfterEQ);
    // Text keys own their BSTRs, so they are cleared whether or not the seek succeeded.
    for (VARIANT& key : variants) VariantClear(&key);
    return hr;
}

HRESULT RecordsetCursor::GetBookmark(double& bookmark) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = m_cursor.GetBookmark(&value);
    if (FAILED(hr)) return hr;
    // Only double bookmarks are accepted; another type is released and refused, leaving the
    // caller's value untouched.
    if (value.vt != VT_R8) {
        VariantClear(&value);
        return E_FAIL;
    }
    bookmark = value.dblVal;
    return S_OK;
}

HRESULT RecordsetCursor::SetBookmark(double bookmark) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = bookmark;
    return m_cursor.PutBookmark(value);
}

HRESULT RecordsetCursor::GetIndex(std::string& index) const {
    if (!m_cursor.IsOpen()) return ado::adErrObjectClosed;
    index = m_cursor.GetIndex();
    return S_OK;
}

HRESULT RecordsetCursor::PutIndex(const std::string& index) { return m_cursor.PutIndex(index); }

HRESULT RecordsetCursor::Reopen(const std::string& index) { return m_cursor.Reopen(ado::adLockPessimistic, index); }

// Names and types are listed in the same field order, so callers such as ClearRecord can pair them
// by index.
void RecordsetCursor::GetFieldNames(std::vector<std::string>& names) {
    names.clear();
    for (long i = 0; i < m_cursor.GetFieldCount(); ++i) names.push_back(m_cursor.GetFieldName(i));
}

void RecordsetCursor::GetFieldTypes(std::vector<ado::DataTypeEnum>& types) {
    types.clear();
    for (long i = 0; i < m_cursor.GetFieldCount(); ++i) types.push_back(m_cursor.GetFieldType(i));
}

HRESULT RecordsetCursor::GetStatus(LONG& status) {
    long value = 0;
    const HRESULT hr = m_cursor.GetStatus(value);
    status = static_cast<LONG>(value);
    return hr;
}

HRESULT RecordsetCursor::GetAbsolutePosition(LONG& position) {
    // Starting from adPosUnknown, which is negative, lets a caller's test for a position below 1
    // reject it.
    long value = ado::adPosUnknown;
    const HRESULT hr = m_cursor.GetAbsolutePosition(value);
    position = static_cast<LONG>(value);
    return hr;
}

CursorPosition RecordsetCursor::GetPosition() {
    CursorPosition position;
    // An empty recordset is at BOF and EOF together; it skips the first two branches and is
    // reported as EOF by the last. At BOF alone, or when a record's bookmark can't be read, the
    // position keeps its initial state.
    if (m_cursor.IsEOF() && !m_cursor.IsBOF()) {
        position.where = CursorPosition::Where::EOF_;
    } else if (!m_cursor.IsBOF() && SUCCEEDED(GetBookmark(position.bookmark))) {
        position.where = CursorPosition::Where::Record;
    } else if (m_cursor.IsEOF()) {
        position.where = CursorPosition::Where::EOF_;
    }
    return position;
}

HRESULT RecordsetCursor::SetPosition(const CursorPosition& position) {
    // Only records are returned to: a block's BOF or EOF is its last entry,
    // where the cursor stands already.
    if (position.where != CursorPosition::Where::Record) return S_OK;
    return SetBookmark(position.bookmark);
}

namespace {

struct RecordsetMark final : CursorMark {
    explicit RecordsetMark(ado::RecordCursor::PositionMark m) : mark(std::move(m)) {}
    ado::RecordCursor::PositionMark mark;
};

}  // namespace

std::unique_ptr<CursorMark> RecordsetCursor::Mark() {
    return std::make_unique<RecordsetMark>(m_cursor.MarkPosition());
}

// The mark must come from Mark() of this class, since the cast is unchecked. Its content is moved
// out, so each mark serves for one return.
void RecordsetCursor::ReturnTo(CursorMark& mark) {
    m_cursor.ReturnToMark(std::move(static_cast<RecordsetMark&>(mark).mark));
}

}  // namespace ordavest
