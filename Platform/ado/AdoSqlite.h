#pragma once
// The layer's own helpers around SQLite handles (not for its callers).
#include <string>
#include <string_view>

#include "Platform/com/Unknown.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::ado {

// Registers the layer's text collation on a connection; an SQLite code.
int RegisterTextCollation(sqlite3* db);

// The defensive settings of every connection of the layer: extended result
// codes, the busy time-out, defensive mode, untrusted schema, no extensions, double quotes for names only,
// at most `attachLimit` attached databases, the text collation and the hooks
// that raise the write generation.  An
// SQLite code.
int ConfigureConnection(sqlite3* db, int busyTimeoutMs, int attachLimit);

// The Number of a failure with this SQLite code: statement errors are
// DB_E_ERRORSINCOMMAND, the rest E_FAIL.
HRESULT NumberForSqliteCode(int code);

// A statement finalised when the holder goes.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt** Out() { return &m_stmt; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// A name that must not be taken for a URI: "./" before a relative
// "file:" name.
std::string NonUriName(const std::string& nativePath);

}  // namespace platform::ado
