#include "Platform/ado/AdoErrors.h"

namespace platform::ado {

HRESULT Errors::GetItem(long index, Error& error) const {
    if (index < 0 || index >= GetCount()) return adErrItemNotFound;
    error = m_records[static_cast<std::size_t>(index)];
    return S_OK;
}

}  // namespace platform::ado
