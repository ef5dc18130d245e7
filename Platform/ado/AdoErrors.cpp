/*
 * Reads the kept failure records, either copying one out by index or scanning their SQLite codes
 * for file damage.
 */
#include "Platform/ado/AdoErrors.h"

#include <sqlite3.h>

namespace platform::ado {

HRESULT Errors::GetItem(long index, Error& error) const {
    if (index < 0 || index >= GetCount()) return adErrItemNotFound;
    error = m_records[static_cast<std::size_t>(index)];
    return S_OK;
}

bool Errors::ReportsDamagedData() const {
    for (const Error& error : m_records) {
        // The low byte of an extended code is its primary code: 779 (SQLITE_CORRUPT_INDEX) gives
        // 11, SQLITE_CORRUPT.
        const int primary = error.NativeError & 0xFF;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return true;
    }
    return false;
}

}  // namespace platform::ado
