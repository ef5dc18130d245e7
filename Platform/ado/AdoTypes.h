#pragma once
// The database layer's shared vocabulary: the column types it keeps, the
// result codes of its failures and the values that travel between its
// callers and their tables.
//
// The layer stands in for the ADO/ADOX objects the database server uses
// (connection, errors, catalog, tables, columns, indexes, a read-only
// recordset) over SQLite.  Text at its interface is Windows-1252; the file
// holds UTF-8.  Every operation answers an HRESULT, and a failing one leaves
// its description as the thread's error information (Platform/com/ErrorInfo.h)
// and, where there is a connection, as the one record of its Errors.
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/com/Unknown.h"

namespace platform::ado {

// Column types, with ADO's numbers, and how the file stores them:
//   adVarWChar       VARCHAR(n), 1 <= n <= 255, text ordered by the layer's collation
//   adLongVarWChar   TEXT, ordered by the layer's collation
//   adInteger        INTEGER (32-bit values)
//   adLongVarBinary  BLOB
//   adGUID           GUID: the braced upper-case text form
// Every other type (adUserDefined among them) is refused.
enum DataTypeEnum : int32_t {
    adEmpty = 0,
    adInteger = 3,
    adGUID = 72,
    adUserDefined = 132,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// The Number of an error record: statement errors (syntax, unknown table or
// column, refused statement) ...
inline constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
// ... a catalog item (table, column, index, field) that does not exist ...
inline constexpr HRESULT adErrItemNotFound = static_cast<HRESULT>(0x800A0CC1u);
// ... and E_FAIL for everything else.  Compaction answers this one when a
// database object holds the database open.
inline constexpr HRESULT DB_E_OBJECTOPEN = static_cast<HRESULT>(0x80040E05u);
// The backup copy's other answers: the destination exists, and the user may
// not read the source or write the destination.
inline constexpr HRESULT DB_E_DUPLICATEDATASOURCE = static_cast<HRESULT>(0x80040E17u);
inline constexpr HRESULT DB_SEC_E_PERMISSIONDENIED = static_cast<HRESULT>(0x80040E09u);

// The Source of every error record.
inline constexpr std::string_view kErrorSource = "SQLite";

// A value of a field or of a bound parameter.  Text is Windows-1252; binary
// data is the bytes as they are.
struct FieldValue {
    enum class Kind { Null, Integer, Real, Text, Binary };

    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Text and Binary

    static FieldValue Null() { return {}; }
    static FieldValue Integer(int64_t value) { return {Kind::Integer, value, 0, {}}; }
    static FieldValue Real(double value) { return {Kind::Real, 0, value, {}}; }
    static FieldValue Text(std::string_view text) { return {Kind::Text, 0, 0, std::string(text)}; }
    static FieldValue Binary(std::string_view data) { return {Kind::Binary, 0, 0, std::string(data)}; }

    bool IsNull() const { return kind == Kind::Null; }
    bool operator==(const FieldValue&) const = default;
};

}  // namespace platform::ado
