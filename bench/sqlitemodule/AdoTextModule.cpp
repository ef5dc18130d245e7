// A loadable SQLite module that registers the database layer's text order
// ("ADOTEXT", Platform/ado/TextCollation.h) on a connection, so that the
// sqlite3 shell can read and write the server's files:
//
//   sqlite3 Rera.mdb '.load /path/to/libozmar_adotext' '.dump'
//
// For benchmarks only (the repair's peer is a dump and reload through the
// shell); the product registers the order itself and loads no module.
#include <sqlite3ext.h>

#include <string_view>

#include "Platform/ado/TextCollation.h"

SQLITE_EXTENSION_INIT1

namespace {

int CompareText(void*, int leftLength, const void* left, int rightLength, const void* right) {
    return platform::ado::CompareUtf8NoCase(
        std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(leftLength)),
        std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(rightLength)));
}

}  // namespace

// The entry point the shell derives from the file name
// ("libozmar_adotext.so" -> sqlite3_ozmaradotext_init).
extern "C" __attribute__((visibility("default"))) int sqlite3_ozmaradotext_init(sqlite3* db, char** error,
                                                                                const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    return sqlite3_create_collation_v2(db, platform::ado::kTextCollation, SQLITE_UTF8, nullptr, CompareText,
                                       nullptr);
}
