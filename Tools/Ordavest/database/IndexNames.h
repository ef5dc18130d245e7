#pragma once
// The name of the index on up to four columns: "x$" followed by each
// non-empty column name and "$"; the first name alone when the second is
// empty; "PrimaryKey" for "$ID$".  A leading '-' (descending) is part of a
// column's name.
#include <array>
#include <string>

#include "Platform/com/Unknown.h"

namespace ordavest {

inline constexpr std::size_t kMaxIndexColumnLength = 69;
inline constexpr std::size_t kMaxIndexNameLength = 255;

// E_INVALIDARG for a column name over 69 or an index name over 255
// characters, or a column (less its '-') that is no valid name.
HRESULT IndexNameFor(const std::array<std::string, 4>& columns, std::string& index);

}  // namespace ordavest
