#include "Platform/ado/AdoConnection.h"

namespace platform::ado {

Connection::Connection() = default;
Connection::~Connection() { Close(); }
HRESULT Connection::Open(const std::string&) { return E_NOTIMPL; }
HRESULT Connection::OpenInMemory() { return E_NOTIMPL; }
HRESULT Connection::Close() { return S_OK; }
std::string Connection::GetJournalMode() { return {}; }
HRESULT Connection::Execute(std::string_view, long*) { return E_NOTIMPL; }
HRESULT Connection::ExecuteBound(std::string_view, const std::vector<FieldValue>&, long*) { return E_NOTIMPL; }
HRESULT Connection::OpenRecordset(std::string_view, const std::vector<FieldValue>&, Recordset&) { return E_NOTIMPL; }
HRESULT Connection::FailFromSqlite(HRESULT number, int) { return number; }
HRESULT Connection::Fail(HRESULT number, int32_t, std::string_view) { return number; }
void Connection::BeginOperation() {}

HRESULT Recordset::MoveFirst() { return E_NOTIMPL; }
HRESULT Recordset::MoveNext() { return E_NOTIMPL; }
std::string Recordset::GetFieldName(long) const { return {}; }
HRESULT Recordset::GetCollect(std::string_view, FieldValue&) const { return E_NOTIMPL; }
void Recordset::Close() {}

}  // namespace platform::ado
