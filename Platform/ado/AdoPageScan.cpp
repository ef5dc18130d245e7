/*
 * Reads the b-trees of an SQLite file straight from a read-only mapping, by the bytes of the file
 * format. Open settles the page size, the usable part of a page and the page count, on which
 * everything else rests. Walk goes through one tree with a stack of its own, checks the shape of a
 * page before reading its cells and hands decoded records to the sink. Marking walks share m_met:
 * a page one of them has marked is damage to the next, and OrphanRoots looks at what is left
 * unmarked, so it belongs after the walks and WalkFreelist.
 */
#include "Platform/ado/AdoPageScan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <unordered_set>

namespace platform::ado {

namespace {

// SQLite's own limits: a record of at most 1 GB with at most 2,000 columns
// (Debian's build).
constexpr std::uint64_t kMaxRecordBytes = 1000000000;
constexpr std::size_t kMaxColumns = 2000;

// The kind stands in the first byte of a page's header; a leaf kind is the interior kind plus
// 0x08.
constexpr unsigned char kIndexInterior = 0x02;
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kIndexLeaf = 0x0A;
constexpr unsigned char kTableLeaf = 0x0D;

// The file's numbers are big-endian and may lie at odd addresses, so they are put together byte by
// byte. The caller sees to it that the bytes are there.
std::uint32_t Get16(const unsigned char* at) { return static_cast<std::uint32_t>(at[0]) << 8 | at[1]; }
std::uint32_t Get32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// SQLite's varint from at most `available` bytes; 0 when it does not fit.
std::size_t GetVarint(const unsigned char* at, std::size_t available, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (i >= available) return 0;
        // The ninth byte gives all its eight bits: 8 * 7 + 8 = 64.
        if (i == 8) {
            value = value << 8 | at[i];
            return 9;
        }
        // Seven bits per byte, highest first: 0x81 0x00 gives 1, then 1 << 7 | 0 = 128, with 2
        // bytes used.
        value = value << 7 | (at[i] & 0x7F);
        if ((at[i] & 0x80) == 0) return i + 1;
    }
    return 0;
}

// The bytes a serial type's value takes; false for the reserved types.
bool SerialLength(std::uint64_t type, std::uint64_t& length) {
    // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body.
    static const unsigned char kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10) {
        length = kFixed[type];
        return true;
    }
    if (type < 12) return false;
    // Even types are blobs, odd ones text: 16 is a blob of 2 bytes, 17 a text of 2 bytes.
    length = (type - 12) / 2;
    return true;
}

// Whether the bytes at `page` read as a b-tree page of the kind asked for,
// with its header at `header` and every cell pointer inside the page.
bool ReadsAsTreePageAt(const unsigned char* page, std::size_t header, std::uint32_t usable, bool table) {
    // Room for the longer interior header is asked of a leaf too, so the reads of the header below
    // stay inside the page.
    if (page == nullptr || header + 12 > usable) return false;
    const unsigned char type = page[header];
    const bool ok = table ? (type == kTableInterior || type == kTableLeaf) : (type == kIndexInterior || type == kIndexLeaf);
    if (!ok) return false;
    const bool leaf = type == kTableLeaf || type == kIndexLeaf;
    const std::size_t cells = Get16(page + header + 3);
    // The first byte after the cell pointers: a leaf with 3 cells and its header at 0 gives 8 + 2
    // * 3 = 14. A cell that starts before it would overlap the pointers.
    const std::size_t end = header + (leaf ? 8 : 12) + 2 * cells;
    if (end > usable) return false;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t cell = Get16(page + header + (leaf ? 8 : 12) + 2 * i);
        if (cell < end || cell >= usable) return false;
    }
    return true;
}

// The bytes of a payload kept on its page, by SQLite's rule.
std::uint64_t LocalSize(std::uint64_t payload, std::uint32_t usable, bool index) {
    // With 4,096 usable bytes a table cell keeps at most 4,061 bytes on its page and an index cell
    // 1,002.
    const std::uint64_t most = index ? (static_cast<std::uint64_t>(usable) - 12) * 64 / 255 - 23 : usable - 35;
    if (payload <= most) return payload;
    const std::uint64_t least = (static_cast<std::uint64_t>(usable) - 12) * 32 / 255 - 23;
    // The split fills the overflow pages where it can: a table payload of 5,000 keeps 489 + 4,511
    // % 4,092 = 908 bytes, and the other 4,092 fill one overflow page.
    const std::uint64_t kept = least + (payload - least) % (usable - 4);
    return kept <= most ? kept : least;
}

// A record is a header (its own size, then one serial type per column) followed by the values in
// the same order. Two offsets run side by side, `at` through the types and `body` through the
// values. On false, `values` may hold the columns read so far.
bool DecodeRecord(const unsigned char* data, std::size_t size, std::vector<StoredValue>* values) {
    std::uint64_t headerSize = 0;
    const std::size_t first = GetVarint(data, size, headerSize);
    // The header size counts its own varint, so a smaller number is damage.
    if (first == 0 || headerSize < first || headerSize > size) return false;
    std::size_t at = first;
    std::uint64_t body = headerSize;
    if (values != nullptr) values->clear();
    std::size_t columns = 0;
    while (at < headerSize) {
        std::uint64_t type = 0;
        const std::size_t used = GetVarint(data + at, headerSize - at, type);
        std::uint64_t length = 0;
        // `body` never passes `size`, so the subtraction cannot wrap; comparing this way round
        // also withstands a huge length.
        if (used == 0 || !SerialLength(type, length) || length > size - body || ++columns > kMaxColumns) return false;
        at += used;
        if (values != nullptr) {
            StoredValue value;
            const unsigned char* bytes = data + body;
            if (type >= 1 && type <= 6) {
                // Integers shorter than 8 bytes are sign-extended by starting from all ones: the
                // single byte 0xFE becomes -2.
                std::uint64_t number = (bytes[0] & 0x80) ? ~std::uint64_t{0} : 0;
                for (std::uint64_t i = 0; i < length; ++i) number = number << 8 | bytes[i];
                value.kind = StoredValue::Kind::Integer;
                value.integer = static_cast<std::int64_t>(number);
            } else if (type == 7) {
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i) bits = bits << 8 | bytes[i];
                value.kind = StoredValue::Kind::Real;
                std::memcpy(&value.real, &bits, sizeof bits);
            } else if (type == 8 || type == 9) {
                value.kind = StoredValue::Kind::Integer;
                value.integer = type == 9 ? 1 : 0;
            } else if (type >= 12) {
                value.kind = type % 2 == 0 ? StoredValue::Kind::Blob : StoredValue::Kind::Text;
                value.bytes.assign(reinterpret_cast<const char*>(bytes), length);
            }
            values->push_back(std::move(value));
        }
        body += length;
    }
    // Bytes left over after the last value do not make the record bad.
    return at == headerSize;
}

// The page size that makes the most pages of the file read as b-tree
// pages (the smallest of those close to the best).
std::uint32_t GuessPageSize(const unsigned char* map, std::size_t size) {
    // The answer when the file is too short to compare sizes or no page reads at any size.
    std::uint32_t best = 4096;
    double bestShare = -1;
    std::vector<std::pair<std::uint32_t, double>> shares;
    for (std::uint32_t pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        const std::size_t pages = size / pageSize;
        if (pages < 2) continue;
        std::size_t good = 0;
        // The first page is left out: it starts with the file header, and that did not read.
        for (std::size_t page = 1; page < pages; ++page) {
            const unsigned char* at = map + page * pageSize;
            if (ReadsAsTreePageAt(at, 0, pageSize, true) || ReadsAsTreePageAt(at, 0, pageSize, false)) ++good;
        }
        const double share = static_cast<double>(good) / static_cast<double>(pages - 1);
        shares.emplace_back(pageSize, share);
        if (share > bestShare) bestShare = share;
    }
    for (const auto& [pageSize, share] : shares) {
        // Every second page of the true size also starts a page of twice that size and mostly
        // reads there too, so larger sizes score about as well. With shares of 0.95 at 4,096 and
        // 1.0 at 8,192 the limit is 0.9, and 4,096 is taken.
        if (bestShare > 0 && share >= 0.9 * bestShare) return pageSize;
    }
    return best;
}

}  // namespace

bool DecodeStoredRecord(const std::string& payload, std::vector<StoredValue>* values) {
    return DecodeRecord(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), values);
}

namespace {

// An index entry ends with the row id of its record.
void HandIndexEntry(StoredRow& row, const DatabasePages::RowSink& sink) {
    // An entry without an integer at its end names no record and is not handed on, though Walk has
    // counted it as read.
    if (row.values.empty() || row.values.back().kind != StoredValue::Kind::Integer) return;
    row.rowid = row.values.back().integer;
    sink(row);
}

}  // namespace

// Also clears up after an Open that failed halfway, which leaves the descriptor open.
DatabasePages::~DatabasePages() {
    if (m_map != nullptr) munmap(const_cast<unsigned char*>(m_map), m_size);
    if (m_fd >= 0) close(m_fd);
}

HRESULT DatabasePages::Open(const std::string& nativePath) {
    if (m_fd >= 0) return E_FAIL;
    // O_NOFOLLOW refuses a path whose last part is a symbolic link.
    m_fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat status {};
    if (m_fd < 0 || fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 512) return E_FAIL;
    m_size = static_cast<std::size_t>(status.st_size);
    void* map = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (map == MAP_FAILED) {
        m_size = 0;
        return E_FAIL;
    }
    m_map = static_cast<const unsigned char*>(map);

    static const char kMagic[] = "SQLite format 3";
    std::uint32_t pageSize = m_size >= 100 ? Get16(m_map + 16) : 0;
    // 65,536 does not fit the two bytes; the format writes it as 1.
    if (pageSize == 1) pageSize = 65536;
    const unsigned reserved = m_map[20];
    const std::uint32_t encoding = Get32(m_map + 56);
    // sizeof counts the closing zero byte, which is part of the 16 bytes the format asks for. With
    // fewer than 32 reserved bytes at least 481 stay usable, so the subtractions in LocalSize
    // cannot wrap.
    m_headerReads = std::memcmp(m_map, kMagic, sizeof kMagic) == 0 && pageSize >= 512 && pageSize <= 65536 &&
                    (pageSize & (pageSize - 1)) == 0 && reserved < 32 && encoding <= 3 && m_size >= pageSize;
    if (m_headerReads) {
        m_pageSize = pageSize;
        m_usable = pageSize - reserved;
        m_encoding = encoding == 0 ? 1 : static_cast<int>(encoding);
        // The page count in the header holds only if the change counter it was written with is the
        // present one; otherwise it stays 0, and the file's length decides.
        if (Get32(m_map + 92) == Get32(m_map + 24)) m_headerPageCount = Get32(m_map + 28);
    } else {
        m_pageSize = m_usable = GuessPageSize(m_map, m_size);
    }
    // A cut-off page at the end is not counted.
    std::size_t pages = m_size / m_pageSize;
    // Pages past the size the header names are no part of the database
    // (what a shrinking write left behind).
    if (m_headerPageCount > 0 && m_headerPageCount < pages) pages = m_headerPageCount;
    // Kept below the largest 32-bit number, so that loops up to and including m_pageCount come to
    // an end.
    m_pageCount = pages > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<std::uint32_t>(pages);
    // Happens with a guessed size: 600 bytes without a valid header are less than one page of
    // 4,096.
    if (m_pageCount == 0) return E_FAIL;
    // Indexed by page number; entry 0 is unused because pages count from 1.
    m_met.assign(static_cast<std::size_t>(m_pageCount) + 1, 0);
    return S_OK;
}

const unsigned char* DatabasePages::Page(std::uint32_t number) const {
    // Child and overflow numbers come from the file unchecked; this is where a wild one turns into
    // null.
    if (number < 1 || number > m_pageCount) return nullptr;
    return m_map + static_cast<std::size_t>(number - 1) * m_pageSize;
}

// On page 1 the tree's header follows the 100 bytes of the file header.
bool DatabasePages::ReadsAsTreePage(std::uint32_t number, bool table) const {
    return ReadsAsTreePageAt(Page(number), number == 1 ? 100 : 0, m_usable, table);
}

bool DatabasePages::ReadPayload(const unsigned char* page, std::size_t at, std::uint64_t size, bool index, bool mark,
                                std::string& payload, std::vector<std::uint32_t>& chain) {
    if (size > kMaxRecordBytes) return false;
    const std::uint64_t local = LocalSize(size, m_usable, index);
    const bool spills = local < size;
    // A payload that spills is followed by the 4-byte number of its first overflow page.
    if (at + local + (spills ? 4 : 0) > m_usable) return false;
    payload.assign(reinterpret_cast<const char*>(page + at), static_cast<std::size_t>(local));
    if (!spills) return true;
    chain.clear();
    std::uint32_t next = Get32(page + at + local);
    std::uint64_t left = size - local;
    // An overflow page starts with the number of the next one; the rest is content.
    const std::uint64_t most = m_usable - 4;
    while (left > 0) {
        const unsigned char* overflow = Page(next);
        // The length limit and the search below end a chain that runs in a circle.
        if (overflow == nullptr || m_met[next] != 0 || chain.size() > size / most + 1) return false;
        for (std::uint32_t seen : chain) {
            if (seen == next) return false;
        }
        chain.push_back(next);
        const std::uint64_t take = left < most ? left : most;
        payload.append(reinterpret_cast<const char*>(overflow + 4), static_cast<std::size_t>(take));
        left -= take;
        next = Get32(overflow);
    }
    // Marked only once the whole chain has read, so a broken chain claims no pages.
    if (mark) {
        for (std::uint32_t page : chain) m_met[page] = 2;
    }
    return true;
}

PageWalk DatabasePages::WalkTable(std::uint32_t root, const RowSink& sink) {
    return Walk(root, Tree::Table, sink ? &sink : nullptr, true);
}

// Pages of earlier walks may be looked at again, but a record whose overflow pages are marked in
// m_met still counts as bad.
PageWalk DatabasePages::PeekTable(std::uint32_t root, const RowSink& sink) {
    return Walk(root, Tree::Table, sink ? &sink : nullptr, false);
}

PageWalk DatabasePages::WalkIndex(std::uint32_t root, const RowSink& sink) {
    return Walk(root, Tree::Index, sink ? &sink : nullptr, true);
}

PageWalk DatabasePages::Walk(std::uint32_t root, Tree tree, const RowSink* sink, bool mark) {
    struct Pending {
        std::uint32_t page;
        bool hasLow, hasHigh;
        std::int64_t low, high;
    };
    PageWalk walk;
    const bool table = tree == Tree::Table;
    // A stack of its own instead of recursion: a damaged tree may be far deeper than a sound one.
    std::vector<Pending> stack{{root, false, false, 0, 0}};
    std::unordered_set<std::uint32_t> peeked;  // the pages a walk that marks nothing met
    std::string payload;
    std::vector<std::uint32_t> chain;
    // Used again for each record; decoding clears the values first, so a sink may move them out.
    StoredRow row;
    std::vector<Pending> children;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        // The range is tested before m_met is indexed, since the number may be anything.
        const bool metBefore = item.page >= 1 && item.page <= m_pageCount &&
                               (mark ? m_met[item.page] != 0 : peeked.count(item.page) != 0);
        if (metBefore || !ReadsAsTreePage(item.page, table)) {
            ++walk.badPages;
            if (table && item.hasLow && item.hasHigh && item.high > item.low)
                walk.lostRanges.emplace_back(item.low, item.high);
            continue;
        }
        if (mark)
            m_met[item.page] = 1;
        else
            peeked.insert(item.page);
        const unsigned char* page = Page(item.page);
        const std::size_t header = item.page == 1 ? 100 : 0;
        const unsigned char type = page[header];
        const bool leaf = type == kTableLeaf || type == kIndexLeaf;
        const std::size_t cells = Get16(page + header + 3);
        const std::size_t pointers = header + (leaf ? 8 : 12);
        if (!leaf) {
            // The children in key order; the stack takes them last first.
            children.clear();
            // The bounds pass from cell to cell: keys 100 and 200 give the children (.., 100],
            // (100, 200] and (200, ..). If the middle page is unreadable, lostRanges gets 100 and
            // 200; the outer two lack a bound unless the parent had one.
            bool hasLow = item.hasLow;
            std::int64_t low = item.low;
            for (std::size_t i = 0; i < cells; ++i) {
                const std::size_t cell = Get16(page + pointers + 2 * i);
                if (cell + 4 > m_usable) {
                    ++walk.badPages;
                    continue;
                }
                const std::uint32_t child = Get32(page + cell);
                std::uint64_t key = 0;
                if (table) {
                    if (GetVarint(page + cell + 4, m_usable - cell - 4, key) == 0) {
                        ++walk.badPages;
                        continue;
                    }
                    const auto signedKey = static_cast<std::int64_t>(key);
                    children.push_back({child, hasLow, true, low, signedKey});
                    hasLow = true;
                    low = signedKey;
                } else {
                    // An interior cell of an index is an entry too.
                    std::uint64_t size = 0;
                    const std::size_t used = GetVarint(page + cell + 4, m_usable - cell - 4, size);
                    if (used == 0 || !ReadPayload(page, cell + 4 + used, size, true, mark, payload, chain) ||
                        !DecodeRecord(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                                      sink != nullptr ? &row.values : nullptr)) {
                        ++walk.badRecords;
                    } else {
                        // Entries of an interior page reach the sink before those of its children,
                        // so an index is not handed over in key order.
                        ++walk.rows;
                        if (sink != nullptr) HandIndexEntry(row, *sink);
                    }
                    children.push_back({child, false, false, 0, 0});
                }
            }
            // The rightmost child stands in the header, not in a cell, and takes over the page's
            // own upper bound.
            children.push_back({Get32(page + header + 8), hasLow, item.hasHigh, low, item.high});
            stack.insert(stack.end(), children.rbegin(), children.rend());
            continue;
        }
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t cell = Get16(page + pointers + 2 * i);
            std::uint64_t size = 0, rowid = 0;
            std::size_t at = cell;
            std::size_t used = GetVarint(page + at, m_usable - at, size);
            bool reads = used != 0;
            at += used;
            if (reads && table) {
                used = GetVarint(page + at, m_usable - at, rowid);
                reads = used != 0;
                at += used;
            }
            if (reads) {
                const std::uint64_t local = LocalSize(size, m_usable, !table);
                // `size` is tested alone first, so that the sum cannot overflow.
                if (local == size && size <= m_usable && at + size <= m_usable) {
                    // The common case: the record lies on its page.
                    reads = DecodeRecord(page + at, static_cast<std::size_t>(size), sink != nullptr ? &row.values : nullptr);
                } else {
                    reads = ReadPayload(page, at, size, !table, mark, payload, chain) &&
                            DecodeRecord(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                                         sink != nullptr ? &row.values : nullptr);
                }
            }
            if (!reads) {
                ++walk.badRecords;
                // `used` is 0 when the row id, or the size before it, did not read; then there is
                // no id to report.
                if (table && used != 0) walk.badRowids.push_back(static_cast<std::int64_t>(rowid));
                continue;
            }
            ++walk.rows;
            if (sink != nullptr && !table) {
                HandIndexEntry(row, *sink);
            } else if (sink != nullptr) {
                // The row id stands in the cell, outside the record. A column that is an alias of
                // it is stored as NULL, so its value has to come from here.
                row.rowid = static_cast<std::int64_t>(rowid);
                (*sink)(row);
            }
        }
    }
    return walk;
}

bool DatabasePages::WalkFreelist() {
    if (!m_headerReads) return false;
    std::uint32_t trunk = Get32(Page(1) + 32);
    for (std::uint32_t steps = 0; trunk != 0; ++steps) {
        const unsigned char* page = Page(trunk);
        // A page already marked also ends a list that runs in a circle. The marks made until then
        // stay.
        if (page == nullptr || m_met[trunk] != 0 || steps > m_pageCount) return false;
        m_met[trunk] = 3;
        const std::uint32_t leaves = Get32(page + 4);
        // A trunk page has two numbers before its leaves: 4,096 usable bytes hold at most 1,022.
        if (leaves > m_usable / 4 - 2) return false;
        for (std::uint32_t i = 0; i < leaves; ++i) {
            const std::uint32_t leaf = Get32(page + 8 + 4 * i);
            // A leaf number out of range or already met is passed over without refusing the list.
            if (leaf >= 1 && leaf <= m_pageCount && m_met[leaf] == 0) m_met[leaf] = 3;
        }
        trunk = Get32(page);
    }
    return true;
}

std::vector<std::uint32_t> DatabasePages::OrphanRoots() {
    std::vector<unsigned char> candidate(static_cast<std::size_t>(m_pageCount) + 1, 0);
    // Page 1 is the root of the schema and never an orphan.
    for (std::uint32_t page = 2; page <= m_pageCount; ++page)
        candidate[page] = m_met[page] == 0 && ReadsAsTreePage(page, true);
    std::vector<unsigned char> named(candidate.size(), 0);
    for (std::uint32_t number = 2; number <= m_pageCount; ++number) {
        if (!candidate[number]) continue;
        const unsigned char* page = Page(number);
        if (page[0] != kTableInterior) continue;
        const std::size_t cells = Get16(page + 3);
        auto name = [&](std::uint32_t child) {
            // A page that names itself does not lose its place as a root by that.
            if (child >= 2 && child <= m_pageCount && child != number) named[child] = 1;
        };
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t cell = Get16(page + 12 + 2 * i);
            if (cell + 4 <= m_usable) name(Get32(page + cell));
        }
        name(Get32(page + 8));
    }
    std::vector<std::uint32_t> roots;
    for (std::uint32_t page = 2; page <= m_pageCount; ++page) {
        if (candidate[page] && !named[page]) roots.push_back(page);
    }
    return roots;
}

}  // namespace platform::ado
