#pragma once
// The pages of a database file read without SQLite, for the repair of a
// file that SQLite refuses or reads only up to a damaged page: the b-tree of
// a table walked page by page in key order, past pages that are no page of
// that tree (garbage, cut off, met twice) and records that do not read, and
// the table pages that no walk met (orphan trees, whose parent is damaged).
//
// Bounded: the file is mapped read-only and never read outside it; every
// page is met at most once per object (a tree that names a page twice, or a
// page of another tree, meets it as damaged); a record is at most 1 GB and
// its overflow chain at most as long as its size asks for.  When the first
// page does not read, the page size is found from the pages themselves and
// text is taken as UTF-8.
//
// A "-wal" beside the file is not read: the repair opens a copy through
// SQLite first, whose close moves the log's pages into the file.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/com/Unknown.h"

namespace platform::ado {

// One value of a stored record, as the file holds it.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Text (in the file's encoding) and Blob
};

struct StoredRow {
    std::int64_t rowid = 0;
    std::vector<StoredValue> values;
};

// What a walk met.
struct PageWalk {
    std::uint64_t rows = 0;        // records read
    std::uint64_t badRecords = 0;  // cells whose record does not read
    std::uint32_t badPages = 0;    // pages of the tree that do not read
    // The key range (lower, upper] below each unreadable page whose bounds
    // the tree names; the rows there are lost.
    std::vector<std::pair<std::int64_t, std::int64_t>> lostRanges;
    // The row ids of the table's cells whose record does not read.
    std::vector<std::int64_t> badRowids;
    bool Damaged() const { return badRecords != 0 || badPages != 0; }
};

class DatabasePages {
public:
    DatabasePages() = default;
    ~DatabasePages();
    DatabasePages(const DatabasePages&) = delete;
    DatabasePages& operator=(const DatabasePages&) = delete;

    // Maps the file at a native path.  E_FAIL when it cannot be read or
    // holds no whole page.
    HRESULT Open(const std::string& nativePath);

    std::uint32_t PageSize() const { return m_pageSize; }
    // Whole pages in the file (at most as many as the header names).
    std::uint32_t PageCount() const { return m_pageCount; }
    // Whether the first page's header reads (else the size was guessed).
    bool HeaderReads() const { return m_headerReads; }
    // The pages the header says the file has (0: it says nothing).
    std::uint32_t HeaderPageCount() const { return m_headerPageCount; }
    // SQLite's text encoding: 1 UTF-8, 2 UTF-16le, 3 UTF-16be.
    int TextEncoding() const { return m_encoding; }

    using RowSink = std::function<void(StoredRow&)>;
    // Walks the table b-tree whose root is `root` (1: the schema) in key
    // order, handing each record that reads to `sink` (none: the records
    // are only checked).  Pages met by an earlier walk count as damaged.
    PageWalk WalkTable(std::uint32_t root, const RowSink& sink);
    // Walks an index b-tree, checking its pages and cells; each entry that
    // reads (interior cells too: each is an entry of its own) goes to `sink`
    // with the row id it names (its last value) and its values.  `rows`
    // counts the entries.
    PageWalk WalkIndex(std::uint32_t root, const RowSink& sink = {});
    // Marks the pages of the freelist; false when the list does not read.
    bool WalkFreelist();
    // The roots of the table trees that no walk met and the freelist does
    // not hold, in page order: pages that read as table pages and that no
    // other such page names as its child.
    std::vector<std::uint32_t> OrphanRoots();
    // Walks a tree as WalkTable does without marking its pages as met (to
    // look at it before it is walked).
    PageWalk PeekTable(std::uint32_t root, const RowSink& sink);

private:
    enum class Tree { Table, Index };
    PageWalk Walk(std::uint32_t root, Tree tree, const RowSink* sink, bool mark);
    const unsigned char* Page(std::uint32_t number) const;
    bool ReadsAsTreePage(std::uint32_t number, bool table) const;
    bool ReadPayload(const unsigned char* page, std::size_t at, std::uint64_t size, bool index, bool mark,
                     std::string& payload, std::vector<std::uint32_t>& chain);

    int m_fd = -1;
    const unsigned char* m_map = nullptr;
    std::size_t m_size = 0;
    std::uint32_t m_pageSize = 0;
    std::uint32_t m_usable = 0;
    std::uint32_t m_pageCount = 0;
    std::uint32_t m_headerPageCount = 0;
    bool m_headerReads = false;
    int m_encoding = 1;
    // Per page: 0 not met, 1 a tree page, 2 an overflow page, 3 free.
    std::vector<unsigned char> m_met;
};

// Decodes a record (SQLite's record format) into `values`; false when it
// does not read.  With `values` null the record is only checked.
bool DecodeStoredRecord(const std::string& payload, std::vector<StoredValue>* values);

}  // namespace platform::ado
