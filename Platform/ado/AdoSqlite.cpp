#include "Platform/ado/AdoSqlite.h"

#include <sqlite3.h>

#include "Platform/ado/AdoTypes.h"
#include "Platform/ado/AdoWriteGeneration.h"

namespace platform::ado {

namespace {

// Every row change, commit and rollback raises the write generation, so
// that readers drop what they read before it.
void OnRowChange(void*, int, const char*, const char*, sqlite3_int64) { BumpWriteGeneration(); }

int OnCommit(void*) {
    BumpWriteGeneration();
    return 0;
}

void OnRollback(void*) { BumpWriteGeneration(); }

}  // namespace

int ConfigureConnection(sqlite3* db, int busyTimeoutMs, int attachLimit) {
    sqlite3_extended_result_codes(db, 1);
    int rc = sqlite3_busy_timeout(db, busyTimeoutMs);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Double quotes name things and nothing else: a misspelt quoted name
    // must fail, not turn into a text constant.
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, attachLimit);
    sqlite3_update_hook(db, OnRowChange, nullptr);
    sqlite3_commit_hook(db, OnCommit, nullptr);
    sqlite3_rollback_hook(db, OnRollback, nullptr);
    return RegisterTextCollation(db);
}

HRESULT NumberForSqliteCode(int code) {
    switch (code & 0xFF) {
        case SQLITE_ERROR:
        case SQLITE_AUTH:
        case SQLITE_RANGE:
        case SQLITE_MISUSE:
        case SQLITE_TOOBIG:
            return DB_E_ERRORSINCOMMAND;
        default:
            return E_FAIL;
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

std::string NonUriName(const std::string& nativePath) {
    if (nativePath.compare(0, 5, "file:") == 0) return "./" + nativePath;
    return nativePath;
}

}  // namespace platform::ado
