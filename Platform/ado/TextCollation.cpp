/*
 * Orders text without regard to case through one shared ICU collator, for callers' Windows-1252
 * text and for SQLite. UTF-8 is compared as it stands, while Windows-1252 is first widened to
 * UTF-16. SQLite reaches the UTF-8 comparison through a callback that must be registered on each
 * connection before its statements use the collation.
 */
#include "Platform/ado/TextCollation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <mutex>
#include <vector>

#include "Platform/text/Cp1252.h"

namespace platform::ado {

// The one collator of the process (ICU collators may be shared between
// threads for comparing).  Null when ICU cannot make it: comparisons then
// fall back to byte order, and connections refuse to open.
UCollator* TextCollator() {
    // Made once, on the first call, even when threads race; a null result is kept too, so a
    // failure is not retried.
    static UCollator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = ucol_open("en_US", &status);
        if (U_FAILURE(status)) return static_cast<UCollator*>(nullptr);
        // At this strength "resume" equals "RESUME" but differs from "résumé".
        ucol_setStrength(made, UCOL_SECONDARY);
        return made;
    }();
    return collator;
}

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Here case does count: "B" (0x42) sorts before "a" (0x61).
int ByteOrder(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace

int CompareUtf8NoCase(std::string_view a, std::string_view b) {
    UCollator* collator = TextCollator();
    if (collator == nullptr) return ByteOrder(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                     static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return ByteOrder(a, b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    UCollator* collator = TextCollator();
    if (collator == nullptr) return ByteOrder(a, b);
    // Every Windows-1252 byte is one UTF-16 unit.
    std::vector<UChar> wideA(a.size() + 1), wideB(b.size() + 1);
    platform::Cp1252ToUtf16(a, reinterpret_cast<unsigned short*>(wideA.data()));
    platform::Cp1252ToUtf16(b, reinterpret_cast<unsigned short*>(wideB.data()));
    const UCollationResult result = ucol_strcoll(collator, wideA.data(), static_cast<int32_t>(a.size()),
                                                 wideB.data(), static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

}  // namespace platform::ado

#include <sqlite3.h>

#include "Platform/ado/AdoSqlite.h"

namespace platform::ado {

namespace {

int CompareForSqlite(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite gives lengths in bytes and promises no terminating zero, so the views must carry the
    // lengths.
    return CompareUtf8NoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                             std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

}  // namespace

int RegisterTextCollation(sqlite3* db) {
    // Failing here keeps the byte-order fallback out of SQLite, where indexes built in the
    // collator's order would be searched in another.
    if (TextCollator() == nullptr) return SQLITE_ERROR;
    return sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CompareForSqlite, nullptr);
}

}  // namespace platform::ado
