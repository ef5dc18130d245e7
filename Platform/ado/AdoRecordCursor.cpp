#include "Platform/ado/AdoRecordCursor.h"

namespace platform::ado {

struct RecordCursor::Statements {};

RecordCursor::RecordCursor() = default;
RecordCursor::~RecordCursor() = default;

HRESULT RecordCursor::Open(Connection&, std::string_view, CursorTypeEnum, LockTypeEnum, CommandTypeEnum) { return E_NOTIMPL; }
HRESULT RecordCursor::Reopen(LockTypeEnum, std::string_view) { return E_NOTIMPL; }
HRESULT RecordCursor::Close() { return S_OK; }
HRESULT RecordCursor::PutIndex(std::string_view) { return E_NOTIMPL; }
HRESULT RecordCursor::MoveFirst() { return E_NOTIMPL; }
HRESULT RecordCursor::MoveNext() { return E_NOTIMPL; }
HRESULT RecordCursor::Seek(const std::vector<VARIANT>&, SeekEnum) { return E_NOTIMPL; }
HRESULT RecordCursor::GetBookmark(VARIANT*) { return E_NOTIMPL; }
HRESULT RecordCursor::PutBookmark(const VARIANT&) { return E_NOTIMPL; }
HRESULT RecordCursor::GetAbsolutePosition(long&) { return E_NOTIMPL; }
HRESULT RecordCursor::GetStatus(long&) { return E_NOTIMPL; }
std::string RecordCursor::GetFieldName(long) const { return {}; }
DataTypeEnum RecordCursor::GetFieldType(long) const { return adEmpty; }
long RecordCursor::GetFieldDefinedSize(long) const { return 0; }
HRESULT RecordCursor::GetCollect(std::string_view, VARIANT*) { return E_NOTIMPL; }
HRESULT RecordCursor::GetFieldValue(std::string_view, FieldValue&) { return E_NOTIMPL; }
HRESULT RecordCursor::PutCollect(std::string_view, const VARIANT&) { return E_NOTIMPL; }
HRESULT RecordCursor::PutFieldValue(std::string_view, const FieldValue&) { return E_NOTIMPL; }
HRESULT RecordCursor::AddNew() { return E_NOTIMPL; }
HRESULT RecordCursor::Update() { return E_NOTIMPL; }
HRESULT RecordCursor::CancelUpdate() { return S_OK; }
HRESULT RecordCursor::Delete() { return E_NOTIMPL; }

}  // namespace platform::ado
