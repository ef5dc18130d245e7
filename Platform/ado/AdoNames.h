#pragma once
// Names of tables, columns and indexes reach SQL, the structure file and
// the journal.  A valid name (Windows-1252) has 1 to 63 bytes, no control
// character, no white space and none of , ( ) [ ] " : and '-'.  In an index
// column list a leading '-' marks a descending column; the rest of such an
// entry must be a valid name.
#include <string>
#include <string_view>

namespace platform::ado {

inline constexpr std::size_t kMaxNameLength = 63;

bool IsValidName(std::string_view name);

// Index names are formed from column names ("x$FtpID$DirName$-SubDirNr$"):
// 1 to 255 bytes with the characters of a name and '-'.
inline constexpr std::size_t kMaxIndexNameLength = 255;
bool IsValidIndexName(std::string_view name);

// A valid name as an SQL identifier: UTF-8 in double quotes.
std::string QuoteName(std::string_view name);

}  // namespace platform::ado
