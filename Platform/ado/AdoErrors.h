#pragma once
// A connection's Errors collection: the records of its last failure.  The
// layer keeps one record per failure (a new failure replaces it; a new
// operation on the connection clears it first).
#include <string>
#include <vector>

#include "Platform/ado/AdoTypes.h"

namespace platform::ado {

struct Error {
    // DB_E_ERRORSINCOMMAND, adErrItemNotFound or E_FAIL (AdoTypes.h); the
    // layer's own refusals of a name or type answer E_INVALIDARG.
    HRESULT Number = E_FAIL;
    // SQLite's extended result code (0 for the layer's own refusals that
    // SQLite never saw).
    int32_t NativeError = 0;
    // SQLite's message (sqlite3_errmsg) or the layer's own, Windows-1252.
    std::string Description;
    std::string Source{kErrorSource};
    std::string SQLState;
};

class Errors {
public:
    long GetCount() const { return static_cast<long>(m_records.size()); }
    // The record at 0 .. GetCount() - 1; adErrItemNotFound outside.
    HRESULT GetItem(long index, Error& error) const;
    void Clear() { m_records.clear(); }
    void Append(Error error) { m_records.push_back(std::move(error)); }
    // Whether a record tells that the file's data is damaged (a page that
    // does not read as what it should be, or a file that is no database).
    bool ReportsDamagedData() const;

private:
    std::vector<Error> m_records;
};

}  // namespace platform::ado
