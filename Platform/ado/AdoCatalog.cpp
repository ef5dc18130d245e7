#include "Platform/ado/AdoCatalog.h"

#include "Platform/ado/AdoConnection.h"

namespace platform::ado {

HRESULT Columns::GetCount(long&) const { return E_NOTIMPL; }
HRESULT Columns::GetItem(long, Column&) const { return E_NOTIMPL; }
HRESULT Columns::GetItem(std::string_view, Column&) const { return E_NOTIMPL; }
HRESULT Columns::Append(std::string_view, DataTypeEnum, long) { return E_NOTIMPL; }
HRESULT Indexes::GetCount(long&) const { return E_NOTIMPL; }
HRESULT Indexes::GetItem(long, Index&) const { return E_NOTIMPL; }
HRESULT Indexes::GetItem(std::string_view, Index&) const { return E_NOTIMPL; }
HRESULT Indexes::Append(const Index&) { return E_NOTIMPL; }
HRESULT Indexes::Delete(std::string_view) { return E_NOTIMPL; }
Table::Table() = default;
HRESULT Table::PutName(std::string_view) { return E_NOTIMPL; }
HRESULT Tables::GetCount(long&) const { return E_NOTIMPL; }
HRESULT Tables::GetItem(long, Table&) const { return E_NOTIMPL; }
HRESULT Tables::GetItem(std::string_view, Table&) const { return E_NOTIMPL; }
HRESULT Tables::Append(Table&) { return E_NOTIMPL; }
HRESULT Tables::Delete(std::string_view) { return E_NOTIMPL; }
HRESULT Catalog::Create(const std::string&, Connection&) { return E_NOTIMPL; }
HRESULT Catalog::PutActiveConnection(Connection* connection) {
    m_connection = connection;
    return S_OK;
}
HRESULT Catalog::GetTables(Tables&) const { return E_NOTIMPL; }

}  // namespace platform::ado
