#pragma once
// The entries of a database's change journal, each ending with CR LF:
//   New(<table>,<id>)            a new record
//   Remove(<table>,<id>)         a removed record
//   Write(<table>,<id><fields>)  written fields: ",<name>=<value>" each
//   SQL("<escaped SQL>")         an updating SQL command
//   Error("<escaped text>")      a provider error
// Table and field names are written as they are; SQL texts, error texts and
// text values are escaped byte by byte (see JournalEscape).
#include <cstdint>
#include <string>

#include "Sources/WyString.h"

// \a \b \t \n \v \f \r for bytes 7 to 13, \" and \\ for the quote and the
// backslash, a backslash and three octal digits for any other byte below 32
// and for the bytes 128 to 160; every other byte as it is.
WyString JournalEscape(const char* text);

WyString JournalNewEntry(const char* table, int32_t id);
WyString JournalRemoveEntry(const char* table, int32_t id);
WyString JournalSqlEntry(const char* sql);
WyString JournalErrorEntry(const char* text);

// The field list of a written-fields entry, built field by field in the
// order the fields are added.  When more than 160 characters stand between
// the start of the current line and the comma just written, the field goes
// on a new line, after CR LF and a tab.
class JournalFieldList {
public:
    static constexpr std::size_t kLineLength = 160;

    // A long value in decimal.
    void AddLong(const char* field, int32_t value);
    // A text value, escaped and quoted.
    void AddString(const char* field, const char* value);
    // A GUID text exactly as given, without quotes.
    void AddGuid(const char* field, const char* guidText);

    bool IsEmpty() const { return m_text.empty(); }
    // "Write(<table>,<id><fields>)\r\n".
    WyString WriteEntry(const char* table, int32_t id) const;

private:
    void Add(const char* field, const std::string& value);

    std::string m_text;
    std::size_t m_lineStart = 0;
};
