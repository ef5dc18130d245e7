#pragma once
// The structure description beside a database ("<database>.struct"): a text
// file of entries separated by white space, each one of
//   TABLE(<table>)
//   ~TABLE(<table>):FIELD(<name>,<type>,<size>,<index flag>)
//   ~TABLE(<table>):INDEX(<column1>,<column2>,<column3>,<column4>)
// recording every table, field and index made through the server, in the
// order of making, so that a damaged database can be rebuilt from it.
//
// Writers use text-stream line ends: every LF goes to disk as CR LF, so an
// appended entry, written with CR LF, ends in CR CR LF.  Readers take CR
// and LF as white space.  Reading is bounded: the file is read in pieces,
// and an entry longer than 1,023 bytes is passed over.
#include <cstdint>
#include <list>
#include <vector>

#include "Sources/WyString.h"

struct FieldDefinition {
    WyString m_strName;
    int32_t m_nType = 0;   // 0 text, 1 long integer, 3 long byte data, 4 user-defined, 5 GUID
    int32_t m_nSize = 0;   // defined size (text length; 0 for long text and other types)
    int32_t m_nIndex = 0;  // not 0: the field has a one-column index of its own
};

struct IndexDefinition {
    // Column names; empty = unused; a leading '-' sorts descending.
    WyString m_astrColumns[4];
};

class TableStructure {
public:
    explicit TableStructure(const char* name) : m_strName(name) {}

    void AddField(const char* name, int32_t type, int32_t size, int32_t index);
    void AddIndex(const char* column1, const char* column2, const char* column3, const char* column4);

    WyString m_strName;
    std::vector<FieldDefinition> m_fields;   // in file order
    std::vector<IndexDefinition> m_indexes;  // in file order
};

using TableStructureList = std::list<TableStructure>;

namespace structurefile {

// The longest entry a reader takes.
constexpr std::size_t kMaxEntry = 1023;
// The longest name in a field or index entry.
constexpr std::size_t kMaxName = 63;

// "%s.struct".
WyString PathFor(const char* databasePath);

// Whether the file holds the entry (whole entries are compared).  False
// when the file cannot be read.
bool HasEntry(const char* path, const char* entry);

// Appends the entry and CR LF (CR CR LF on disk), making the file (0600)
// when it is missing.  False when it cannot be written.
bool AppendEntry(const char* path, const char* entry);

// Appends one record per table entry, with the table's field and index
// entries in file order.  False when the file cannot be opened.  Field and
// index entries that do not parse are passed over.
bool Read(const char* path, TableStructureList& list);

// Writes the text into a new file (0600), LF as CR LF.  False when the file
// exists or cannot be written.
bool WriteNew(const char* path, const char* text, std::size_t length);

}  // namespace structurefile
