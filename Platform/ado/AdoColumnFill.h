#pragma once
// Filling a column of every record of a table, and copying one column into
// another, in chunks: the records are visited in "$ID$" order and each chunk
// of rows is written in one transaction, so a failure (or a killed process)
// loses at most the open chunk while every committed chunk stays.  The
// caller hears of each chunk after its commit (to journal it).
//
// Also the column changes the fills go with: dropping and renaming a column
// of a table of the database.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ado/AdoTypes.h"

namespace platform::ado {

class Connection;

inline constexpr long kFillChunkRows = 128;

// One row written by a fill: its "$ID$" and the value it got.
struct FilledRow {
    int64_t id = 0;
    FieldValue value;
};

// What each row gets: from the row's value of the source column (Null when
// no source column is given).  Answering Null leaves the row as it was (it
// is not reported).  A failure stops the fill.
using FillValue = std::function<HRESULT(const FieldValue& source, FieldValue& value)>;
// Told the rows of each chunk after its commit.
using FillCommitted = std::function<void(const std::vector<FilledRow>& rows)>;

// Writes the value of each row of `table` into `column`, `chunkRows` rows a
// transaction.  `sourceColumn` empty: no source value.  On a failure the
// open chunk is rolled back and the failure answered; the committed chunks
// stay.  Names must be valid (AdoNames.h), else E_INVALIDARG with nothing
// written.
HRESULT FillColumnInChunks(Connection& connection, std::string_view table, std::string_view column,
                           std::string_view sourceColumn, const FillValue& value, const FillCommitted& committed,
                           long chunkRows = kFillChunkRows);

// A new random GUID as its braced upper-case text (38 characters).
std::string NewGuidText();

// Drops a column of a table; adErrItemNotFound when the table has none of
// that name.  A column that an index uses cannot be dropped (E_FAIL).
HRESULT DropColumn(Connection& connection, std::string_view table, std::string_view column);
// Renames a column; adErrItemNotFound when there is none.
HRESULT RenameColumn(Connection& connection, std::string_view table, std::string_view column,
                     std::string_view newName);

}  // namespace platform::ado
