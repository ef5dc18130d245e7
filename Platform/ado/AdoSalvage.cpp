/*
 * Rebuilds a damaged SQLite database by reading its pages directly and writing the rows it finds
 * into a new file; a separate check only tells whether a file is damaged. The salvage makes tables
 * from the schema records that read, fills each from its own tree, then places the trees no table
 * reached by comparing their shape with the tables made. It then counts what is missing, commits
 * and renames the new file into place. Order matters: walking a tree takes its pages out of the
 * orphans, and placing one relies on the row ids gathered so far.
 */
#include "Platform/ado/AdoSalvage.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "Platform/ado/AdoPageScan.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/ado/TextCollation.h"

namespace platform::ado {

namespace {

// Value classes, as masks: what a record holds in a column, what a column's
// declared type takes.
constexpr unsigned kNull = 1, kInteger = 2, kReal = 4, kText = 8, kBlob = 16, kAny = 31;
// Columns whose classes are compared when orphan rows are placed.
constexpr std::size_t kComparedColumns = 64;

unsigned ClassOf(const StoredValue& value) {
    switch (value.kind) {
        case StoredValue::Kind::Integer:
            return kInteger;
        case StoredValue::Kind::Real:
            return kReal;
        case StoredValue::Kind::Text:
            return kText;
        case StoredValue::Kind::Blob:
            return kBlob;
        default:
            return kNull;
    }
}

std::string Upper(std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
}

// What a column of this declared type holds, as the layer declares them.
unsigned ClassesOfDeclaration(const std::string& declared) {
    const std::string upper = Upper(declared);
    // Reals are allowed too, since SQLite's integer affinity keeps a number with a fraction as a
    // real.
    if (upper == "INTEGER") return kNull | kInteger | kReal;
    if (upper == "TEXT" || upper.rfind("VARCHAR(", 0) == 0) return kNull | kText;
    if (upper == "BLOB") return kNull | kBlob;
    // A type not listed above rules nothing out when trees are placed; the GUID that
    // ColumnDeclaration writes ends up here.
    return kAny;
}

std::string QuoteName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

std::string ColumnDeclaration(const Column& column) {
    switch (column.Type) {
        case adVarWChar:
            return "VARCHAR(" + std::to_string(column.DefinedSize) + ") COLLATE " + kTextCollation;
        case adLongVarWChar:
            return std::string("TEXT COLLATE ") + kTextCollation;
        case adInteger:
            return "INTEGER";
        case adLongVarBinary:
            return "BLOB";
        default:
            return "GUID";
    }
}

// A schema record of a table: ("table", name, table name, root page, SQL).
struct SchemaTable {
    std::string name;
    std::uint32_t root = 0;
    std::string sql;
};

// A schema record of an index: its table and its root page.
struct SchemaIndex {
    std::string table;
    std::uint32_t root = 0;
};

// Whether the record is a schema record of an index with a root page; its
// table and root go to `index`.
bool ReadsAsSchemaIndex(const StoredRow& row, SchemaIndex& index) {
    const auto& v = row.values;
    // A schema record has five values: type, name, table name, root page and SQL. The root has to
    // be positive and fit 32 bits, so the cast below loses nothing.
    if (v.size() != 5 || v[0].kind != StoredValue::Kind::Text || v[0].bytes != "index" ||
        v[2].kind != StoredValue::Kind::Text || v[3].kind != StoredValue::Kind::Integer || v[3].integer <= 0 ||
        v[3].integer > 0xFFFFFFFFll)
        return false;
    index.table = v[2].bytes;
    index.root = static_cast<std::uint32_t>(v[3].integer);
    return true;
}

// Whether the record reads as a schema record; a table's goes to `table`.
bool ReadsAsSchemaRecord(const StoredRow& row, SchemaTable* table) {
    // With `table` null the answer is only whether the record has the form of a schema record,
    // which TreeShape uses to recognise a schema tree. With a `table` to fill it is true just for
    // a table with a root page and SQL text, so views, triggers and indexes give false.
    const auto& v = row.values;
    if (v.size() != 5 || v[0].kind != StoredValue::Kind::Text || v[1].kind != StoredValue::Kind::Text) return false;
    const std::string& type = v[0].bytes;
    if (type != "table" && type != "index" && type != "view" && type != "trigger") return false;
    // Views and triggers own no tree, so SQLite stores 0 or null as their root.
    if (v[3].kind != StoredValue::Kind::Integer && v[3].kind != StoredValue::Kind::Null) return false;
    // Names that begin with sqlite_ are left out because SQLite reserves them and refuses a CREATE
    // TABLE that uses one.
    if (table != nullptr && type == "table" && v[4].kind == StoredValue::Kind::Text && v[3].integer > 0 &&
        v[3].integer <= 0xFFFFFFFFll && v[1].bytes.rfind("sqlite_", 0) != 0) {
        table->name = v[1].bytes;
        table->root = static_cast<std::uint32_t>(v[3].integer);
        table->sql = v[4].bytes;
        return true;
    }
    return table == nullptr;
}

// A table of the new file.
struct NewTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<unsigned> classes;  // per column
    std::map<std::size_t, sqlite3_stmt*> inserts;  // by the number of values
    std::vector<std::int64_t> rowids;              // sorted once the tree is in
    SalvagedTable report;
    std::vector<std::int64_t> badRowids;  // cells of its tree whose record does not read
    bool treeWhole = false;               // its tree was walked without damage
    bool hasTree = false;                 // a tree was walked into it

    // The statements belong to the table and have to be finalized before the connection can really
    // close, which is why Salvage clears its tables first.
    ~NewTable() {
        for (auto& [count, statement] : inserts) sqlite3_finalize(statement);
    }
    // Whether a row id of the table lies in low..high, both included. It needs `rowids` sorted, as
    // Fill leaves them. With row ids 5 and 9, the range 6..8 finds 9 and is free, while 6..9
    // collides.
    bool Collides(std::int64_t low, std::int64_t high) const {
        const auto at = std::lower_bound(rowids.begin(), rowids.end(), low);
        return at != rowids.end() && *at <= high;
    }
};

// What an orphan tree holds.
struct TreeShape {
    std::uint64_t rows = 0;
    std::size_t columns = 0;
    std::vector<unsigned> classes;
    std::int64_t low = 0, high = 0;
    std::uint64_t schemaRows = 0;

    // Widens the summary by one row: the row id range, the largest number of values and, per
    // column, the union of the classes seen. A column with integers in some rows and nulls in
    // others ends as kInteger | kNull = 3.
    void Add(const StoredRow& row) {
        if (rows == 0 || row.rowid < low) low = row.rowid;
        if (rows == 0 || row.rowid > high) high = row.rowid;
        ++rows;
        columns = std::max(columns, row.values.size());
        // Columns from the 65th on count towards `columns` but leave no classes, so they are not
        // compared.
        const std::size_t compared = std::min(row.values.size(), kComparedColumns);
        if (classes.size() < compared) classes.resize(compared, 0);
        for (std::size_t i = 0; i < compared; ++i) classes[i] |= ClassOf(row.values[i]);
        if (ReadsAsSchemaRecord(row, nullptr)) ++schemaRows;
    }
};

// Owns the new database and the tables made in it. Begin opens one transaction that takes in all
// tables and rows; Commit ends it and closes the file. TakeCensus must come after the last Fill
// and before Finish, and Finish before Commit, because Commit discards the tables the report is
// built from.
class Salvage {
public:
    Salvage(DatabasePages& pages, SalvageReport& report) : m_pages(pages), m_report(report) {}
    ~Salvage() {
        // Goes first so that the prepared inserts are finalized while the connection is still
        // there.
        m_tables.clear();
        if (m_db != nullptr) sqlite3_close_v2(m_db);
    }
    Salvage(const Salvage&) = delete;
    Salvage& operator=(const Salvage&) = delete;

    bool Begin(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                            nullptr) != SQLITE_OK ||
            ConfigureConnection(m_db, 5000, 0) != SQLITE_OK)
            return Fail("the new file cannot be made");
        // Indexed by the encoding number of the SQLite header, where 1 to 3 are the three
        // encodings; 0, an encoding not set, is taken as UTF-8.
        static const char* const kEncodings[] = {"UTF-8", "UTF-8", "UTF-16le", "UTF-16be"};
        // Page size and encoding can only be chosen while the database is still empty, and the
        // journal and synchronous modes cannot be changed inside a transaction, so BEGIN comes
        // last. Without a journal a failed run cannot be rolled back; the caller deletes the file
        // instead.
        const std::string setup = "PRAGMA page_size = " + std::to_string(m_pages.PageSize()) +
                                  "; PRAGMA encoding = '" + kEncodings[m_pages.TextEncoding()] +
                                  "'; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN";
        if (sqlite3_exec(m_db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail("the new file cannot be set up");
        return true;
    }

    bool Commit() {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail("the new file cannot be written");
        m_tables.clear();  // their statements first
        const int rc = sqlite3_close_v2(m_db);
        m_db = nullptr;
        // Fail returns false, so the expression is true only when the close worked and otherwise
        // records the problem.
        return rc == SQLITE_OK || Fail("the new file cannot be closed");
    }

    // A table from the schema's text; null when the text makes no table.
    NewTable* MakeFromSchema(const SchemaTable& schema) {
        // Only the part from the first parenthesis on is taken from the stored text; the name
        // comes from the record. A record named Item with CREATE TABLE Item(a INTEGER) gives
        // CREATE TABLE "Item" (a INTEGER). A virtual table fails the prefix test and gives null.
        const std::size_t open = schema.sql.find('(');
        if (open == std::string::npos || Upper(schema.sql.substr(0, 12)) != "CREATE TABLE") return nullptr;
        return Make(schema.name, "CREATE TABLE " + QuoteName(schema.name) + " " + schema.sql.substr(open));
    }

    NewTable* MakeFromHint(const SalvageHint& hint) {
        if (hint.columns.empty()) return nullptr;
        std::string sql = "CREATE TABLE " + QuoteName(hint.name) + " (";
        for (std::size_t i = 0; i < hint.columns.size(); ++i)
            sql += (i > 0 ? ", " : "") + QuoteName(hint.columns[i].Name) + " " + ColumnDeclaration(hint.columns[i]);
        return Make(hint.name, sql + ")");
    }

    // Ignores ASCII case, as SQLite does for table names, so that Item and ITEM count as one
    // table.
    NewTable* Find(const std::string& name) {
        for (auto& table : m_tables) {
            if (Upper(table->name) == Upper(name)) return table.get();
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<NewTable>>& Tables() const { return m_tables; }

    // Walks a tree into `table` (null: its rows are counted as unplaced).
    void Fill(NewTable* table, std::uint32_t root) {
        // Set to false when a row lands below the one before it, also when an orphan tree belongs
        // in front of rows from an earlier tree. The row ids are then sorted again, because
        // Collides and PlaceFor rely on the order.
        bool sorted = true;
        const PageWalk walk = m_pages.WalkTable(root, [&](StoredRow& row) {
            if (table == nullptr) return;
            // Only rows that really went in are noted, so `rowids` has no duplicates and its size
            // is the number of rows written.
            if (Insert(*table, row)) {
                if (!table->rowids.empty() && row.rowid < table->rowids.back()) sorted = false;
                table->rowids.push_back(row.rowid);
            }
        });
        if (table == nullptr) {
            // The walk above still ran without a table, which is what keeps these pages from
            // turning up as orphans later.
            m_report.unplacedRows += walk.rows;
            return;
        }
        // Only a first tree without damage counts as whole. When a second tree is added the flag
        // drops to false, since the table's own tree then did not reach all of its rows.
        table->treeWhole = !table->hasTree && !walk.Damaged();
        table->hasTree = true;
        if (!sorted) std::sort(table->rowids.begin(), table->rowids.end());
        table->report.unreadablePages += walk.badPages;
        table->badRowids.insert(table->badRowids.end(), walk.badRowids.begin(), walk.badRowids.end());
    }

    // The census of each table from what the file still tells of it: the
    // records of its own tree, the cells there whose record does not read,
    // and the entries of its indexes (each names the row id of one record).
    // Exact when the table's tree or one of its indexes reads whole; else
    // the row ids known, a number the table had at least.
    void TakeCensus(DatabasePages& pages, const std::vector<SchemaIndex>& indexes) {
        for (auto& table : m_tables) {
            // Records that read but could not be written count too.
            const std::uint64_t unwritten = table->report.lostRecords;
            bool exact = table->treeWhole;
            std::uint64_t census = table->rowids.size() + unwritten;
            std::vector<std::int64_t> known = table->rowids;
            known.insert(known.end(), table->badRowids.begin(), table->badRowids.end());
            for (const SchemaIndex& index : indexes) {
                // One exact source is enough: a whole tree skips the indexes altogether, and the
                // first index that reads whole ends the search.
                if (exact) break;
                if (Upper(index.table) != Upper(table->name)) continue;
                std::vector<std::int64_t> entries;
                const PageWalk walk = pages.WalkIndex(index.root, [&](StoredRow& row) { entries.push_back(row.rowid); });
                if (!walk.Damaged()) {
                    exact = true;
                    // A whole index has one entry per record, so its count replaces the one taken
                    // from the rows.
                    census = entries.size();
                }
                known.insert(known.end(), entries.begin(), entries.end());
            }
            if (!exact) {
                // Without an exact source the different row ids are counted. With rows 1, 2, 5, a
                // bad cell 3 and entries 2, 4 from a damaged index, the union is 1 to 5 and the
                // census is 5.
                std::sort(known.begin(), known.end());
                known.erase(std::unique(known.begin(), known.end()), known.end());
                census = known.size();
            }
            table->report.census = census;
            table->report.censusExact = exact;
        }
    }

    // The table that takes an orphan tree of this shape; null when none does.
    // Its row ids must be free there; then, best first: rows below and above
    // (a gap the tree fills), no tree yet (the next table of the list when
    // the schema is lost), the nearest rows, none; an exact column count
    // before a larger one.
    NewTable* PlaceFor(const TreeShape& shape) {
        NewTable* best = nullptr;
        int bestRank = 0;
        std::int64_t bestDistance = 0;
        for (auto& entry : m_tables) {
            NewTable* table = entry.get();
            // A tree without a readable row has no shape to compare, so it goes to the first table
            // that has had no tree yet.
            if (shape.rows == 0) {
                if (!table->hasTree) return table;
                continue;
            }
            if (table->columns.size() < shape.columns) continue;
            bool fits = true;
            // A class the column does not take leaves a bit over. A tree column with integers and
            // texts has 2 | 8 = 10; against an INTEGER column, 1 | 2 | 4 = 7, the rest is 8 and
            // the table is passed over.
            for (std::size_t i = 0; i < shape.classes.size() && fits; ++i)
                fits = (shape.classes[i] & ~table->classes[i]) == 0;
            if (!fits || table->Collides(shape.low, shape.high)) continue;
            // Lower ranks win. The bases 0, 2, 4 and 6 are two apart so that the 1 added below for
            // a different column count only decides between tables of the same kind: a gap with a
            // wrong count, 1, still beats an empty table with the right one, 2.
            int rank = 6;
            std::int64_t distance = 0;
            if (!table->rowids.empty()) {
                const bool below = table->rowids.front() < shape.low, above = table->rowids.back() > shape.high;
                rank = below && above ? 0 : 4;
                // With rows on one side only, this is the distance to the nearest row. For a tree
                // that starts at 120, a table ending at 100 is 20 away and one ending at 40 is 80
                // away, so the first is preferred.
                distance = below ? shape.low - table->rowids.back() : table->rowids.front() - shape.high;
            } else if (!table->hasTree) {
                rank = 2;
            }
            if (table->columns.size() != shape.columns) ++rank;
            // On a full tie the earlier table stays, so the order in which the tables were made
            // decides.
            if (best == nullptr || rank < bestRank || (rank == bestRank && distance < bestDistance)) {
                best = table;
                bestRank = rank;
                bestDistance = distance;
            }
        }
        return best;
    }

    void Finish() {
        for (auto& table : m_tables) {
            table->report.rows = table->rowids.size();
            // Replaces the count of refused inserts with census minus rows, for example 10 - 7 =
            // 3. The comparison keeps the unsigned difference from wrapping when more rows were
            // written than the census found.
            table->report.lostRecords =
                table->report.census > table->report.rows ? table->report.census - table->report.rows : 0;
            m_report.tables.push_back(table->report);
        }
    }

    // Keeps the first problem, since later ones tend to follow from it, and returns false so that
    // callers can return its result directly.
    bool Fail(const char* problem) {
        if (m_report.problem.empty()) m_report.problem = problem;
        return false;
    }

private:
    // Runs the CREATE TABLE and reads the columns back from the new database, so names and types
    // are those SQLite understood and not a reading of the text. Null when the name is taken, the
    // text does not prepare as a single statement, or no column comes back.
    NewTable* Make(const std::string& name, const std::string& sql) {
        if (Find(name) != nullptr) return nullptr;
        Statement create;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), create.Out(), &tail) != SQLITE_OK ||
            create.Get() == nullptr)
            return nullptr;
        // One statement only.
        for (; tail != nullptr && *tail != 0; ++tail) {
            // The text comes from the damaged file, so anything but white space behind the first
            // statement rejects it before it is run.
            if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n') return nullptr;
        }
        if (sqlite3_step(create.Get()) != SQLITE_DONE) return nullptr;
        auto table = std::make_unique<NewTable>();
        table->name = name;
        table->report.name = name;
        Statement info;
        if (sqlite3_prepare_v2(m_db, "SELECT name, type FROM pragma_table_info(?1)", -1, info.Out(), nullptr) !=
            SQLITE_OK)
            return nullptr;
        sqlite3_bind_text(info.Get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info.Get()) == SQLITE_ROW) {
            const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1));
            table->columns.emplace_back(column != nullptr ? column : "");
            table->classes.push_back(ClassesOfDeclaration(type != nullptr ? type : ""));
        }
        if (table->columns.empty()) return nullptr;
        // Padding to at least 64 entries lets PlaceFor index the classes by the tree's columns, of
        // which at most 64 are compared.
        table->classes.resize(std::max(table->classes.size(), kComparedColumns), kNull);
        // The vector holds pointers, so the NewTable handed out stays at its address when more
        // tables are added.
        m_tables.push_back(std::move(table));
        return m_tables.back().get();
    }

    // One row with its own row id; true when it went in (a row id met before
    // keeps the first row).
    bool Insert(NewTable& table, const StoredRow& row) {
        // A record may hold fewer values than the table has columns, as after ALTER TABLE ADD
        // COLUMN; the columns left out of the insert then get their defaults. Values beyond the
        // last column are dropped.
        const std::size_t count = std::min(row.values.size(), table.columns.size());
        // A reference into the map, so the statement prepared below is stored there and reused for
        // each later row with the same number of values.
        sqlite3_stmt*& insert = table.inserts[count];
        if (insert == nullptr) {
            // Parameter 1 is the row id, so value i is parameter i + 2. Two values for columns a
            // and b of T give INSERT OR IGNORE INTO "T" (rowid, "a", "b") VALUES (?1, ?2, ?3).
            std::string sql = "INSERT OR IGNORE INTO " + QuoteName(table.name) + " (rowid";
            std::string values = "?1";
            for (std::size_t i = 0; i < count; ++i) {
                sql += ", " + QuoteName(table.columns[i]);
                values += ", ?" + std::to_string(i + 2);
            }
            sql += ") VALUES (" + values + ")";
            if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) return false;
        }
        // The bytes are bound in the encoding they had in the source. Begin gave the new file the
        // same one, so the text needs no conversion on the way.
        static const unsigned char kTextEncodings[] = {SQLITE_UTF8, SQLITE_UTF8, SQLITE_UTF16LE, SQLITE_UTF16BE};
        const unsigned char encoding = kTextEncodings[m_pages.TextEncoding()];
        sqlite3_bind_int64(insert, 1, row.rowid);
        for (std::size_t i = 0; i < count; ++i) {
            const StoredValue& value = row.values[i];
            const int at = static_cast<int>(i + 2);
            switch (value.kind) {
                case StoredValue::Kind::Integer:
                    sqlite3_bind_int64(insert, at, value.integer);
                    break;
                case StoredValue::Kind::Real:
                    sqlite3_bind_double(insert, at, value.real);
                    break;
                case StoredValue::Kind::Text:
                    // SQLITE_STATIC avoids a copy of each value. It holds because `row` outlives
                    // the step and the bindings are cleared before this method returns.
                    sqlite3_bind_text64(insert, at, value.bytes.data(), value.bytes.size(), SQLITE_STATIC, encoding);
                    break;
                case StoredValue::Kind::Blob:
                    sqlite3_bind_blob64(insert, at, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
                    break;
                default:
                    sqlite3_bind_null(insert, at);
                    break;
            }
        }
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        if (rc != SQLITE_DONE) {
            ++table.report.lostRecords;
            return false;
        }
        // An insert that OR IGNORE dropped also ends with SQLITE_DONE, and only the change count
        // of 0 tells it apart.
        return sqlite3_changes(m_db) == 1;
    }

    DatabasePages& m_pages;
    SalvageReport& m_report;
    sqlite3* m_db = nullptr;
    std::vector<std::unique_ptr<NewTable>> m_tables;
};

// Walks one schema tree and returns its tables in record order. Indexes are appended to `indexes`,
// so that several schema trees can add to one list; `walk` may be null.
std::vector<SchemaTable> SchemaTablesOf(DatabasePages& pages, std::uint32_t root, PageWalk* walk,
                                        std::vector<SchemaIndex>& indexes) {
    std::vector<SchemaTable> tables;
    const PageWalk done = pages.WalkTable(root, [&](StoredRow& row) {
        SchemaTable table;
        SchemaIndex index;
        if (ReadsAsSchemaRecord(row, &table)) tables.push_back(std::move(table));
        if (ReadsAsSchemaIndex(row, index)) indexes.push_back(index);
    });
    if (walk != nullptr) *walk = done;
    return tables;
}

}  // namespace

// True when the file is damaged, with the first thing found in `finding`. The string has to come
// in empty, because the result at the end is whether it holds text.
bool DatabasePagesDamaged(const std::string& nativePath, std::string& finding) {
    DatabasePages pages;
    if (FAILED(pages.Open(nativePath))) {
        finding = "the file holds no page that reads";
        return true;
    }
    if (!pages.HeaderReads()) {
        finding = "the file's header does not read";
        return true;
    }
    // Later findings are dropped; the checks still run to the end.
    auto found = [&](const std::string& what) {
        if (finding.empty()) finding = what;
    };
    if (pages.HeaderPageCount() > pages.PageCount())
        found("the file has " + std::to_string(pages.PageCount()) + " of the " +
              std::to_string(pages.HeaderPageCount()) + " pages its header names");
    // The schema's records of tables and indexes.
    std::vector<std::pair<std::string, std::pair<std::uint32_t, bool>>> trees;
    // The roots are gathered first and walked afterwards, when the walk of the schema is over.
    const PageWalk schema = pages.WalkTable(1, [&](StoredRow& row) {
        const auto& v = row.values;
        if (v.size() == 5 && v[0].kind == StoredValue::Kind::Text && v[3].kind == StoredValue::Kind::Integer &&
            v[3].integer > 0 && v[3].integer <= 0xFFFFFFFFll && (v[0].bytes == "table" || v[0].bytes == "index"))
            trees.push_back({v[1].bytes, {static_cast<std::uint32_t>(v[3].integer), v[0].bytes == "table"}});
    });
    if (schema.Damaged()) found("the schema's pages do not read");
    for (const auto& [name, tree] : trees) {
        const PageWalk walk = tree.second ? pages.WalkTable(tree.first, nullptr) : pages.WalkIndex(tree.first);
        if (walk.Damaged())
            found((tree.second ? "table " : "index ") + name + ": " + std::to_string(walk.badPages) + " pages and " +
                  std::to_string(walk.badRecords) + " records do not read");
    }
    if (!pages.WalkFreelist()) found("the freelist does not read");
    // Has to follow the walks of all trees and of the freelist, since orphans are the table pages
    // that none of them reached.
    const std::size_t orphans = pages.OrphanRoots().size();
    if (orphans > 0) found(std::to_string(orphans) + " trees of table pages that no table reaches");
    return !finding.empty();
}

HRESULT SalvageDatabase(const std::string& source, const std::string& destination,
                        const std::vector<SalvageHint>& hints, SalvageReport& report) {
    report = SalvageReport{};
    DatabasePages pages;
    if (FAILED(pages.Open(source))) {
        report.problem = "the file holds no page that reads";
        return E_FAIL;
    }
    // The new file under a temporary name, renamed into place when whole.
    const std::string temporary = destination + ".salvage";
    // A file left over from an earlier run would otherwise be opened and already hold tables.
    unlink(temporary.c_str());
    HRESULT result = E_FAIL;
    {
        // The block ends the life of `salvage`, and with it any connection still open, before the
        // file is renamed or removed.
        Salvage salvage(pages, report);
        if (!salvage.Begin(temporary)) {
            unlink(temporary.c_str());
            return E_FAIL;
        }
        std::vector<SchemaTable> schema;
        std::vector<SchemaIndex> indexes;
        PageWalk schemaWalk;
        if (pages.HeaderReads()) schema = SchemaTablesOf(pages, 1, &schemaWalk, indexes);
        // Runs before the orphans are asked for, so that pages on the freelist are not taken for
        // lost tables.
        pages.WalkFreelist();
        auto makeAndFill = [&](const std::vector<SchemaTable>& tables) {
            for (const SchemaTable& entry : tables) {
                // The first record of a name wins. The tree of a later one is not walked here and
                // can still be placed by its shape as an orphan.
                if (salvage.Find(entry.name) != nullptr) continue;
                NewTable* table = salvage.MakeFromSchema(entry);
                if (table == nullptr) {
                    // A text that makes no table: the caller's description.
                    for (const SalvageHint& hint : hints) {
                        if (Upper(hint.name) == Upper(entry.name)) table = salvage.MakeFromHint(hint);
                    }
                }
                // A table that cannot be made still has its pages walked, so
                // that no other table takes its rows as orphans.
                salvage.Fill(table, entry.root);
            }
        };
        makeAndFill(schema);
        // Schema records on orphan pages (a damaged first page).
        std::vector<std::uint32_t> orphans = pages.OrphanRoots();
        std::vector<SchemaTable> found;
        for (std::uint32_t root : orphans) {
            TreeShape shape;
            pages.PeekTable(root, [&](StoredRow& row) { shape.Add(row); });
            // A tree counts as schema only when each of its rows reads as a schema record: 3 of 3
            // qualifies, while 2 of 3 is treated as ordinary data.
            if (shape.rows == 0 || shape.schemaRows != shape.rows) continue;
            for (SchemaTable& table : SchemaTablesOf(pages, root, nullptr, indexes)) found.push_back(std::move(table));
        }
        if (!found.empty()) {
            makeAndFill(found);
            // Asked again because the schema trees and the tables they named have been walked by
            // now and are no longer orphans.
            orphans = pages.OrphanRoots();
        }
        if (schemaWalk.rows == 0 && orphans.empty()) {
            salvage.Fail("the file holds no table page that reads");
            unlink(temporary.c_str());
            return E_FAIL;
        }
        // Means that at least one table was made from schema records. Only when there is none are
        // the hints turned into tables, in the caller's order, which PlaceFor then follows for
        // tables without a tree.
        report.schemaRead = !salvage.Tables().empty();
        if (!report.schemaRead) {
            for (const SalvageHint& hint : hints) salvage.MakeFromHint(hint);
        }
        // Each tree placed changes the row ids of its table, so the shape of the next one is
        // judged against all trees placed before it.
        for (std::uint32_t root : orphans) {
            TreeShape shape;
            pages.PeekTable(root, [&](StoredRow& row) { shape.Add(row); });
            NewTable* table = salvage.PlaceFor(shape);
            if (table == nullptr && shape.rows == 0) {
                // Nothing to place and nothing to count, but the walk still marks the pages as
                // visited.
                pages.WalkTable(root, nullptr);
                continue;
            }
            salvage.Fill(table, root);
        }
        salvage.TakeCensus(pages, indexes);
        salvage.Finish();
        if (salvage.Commit()) result = S_OK;
    }
    // The destination is not touched before this point, so a failed salvage leaves any file of
    // that name as it was.
    if (SUCCEEDED(result) && rename(temporary.c_str(), destination.c_str()) != 0) {
        report.problem = "the new file cannot be renamed into place";
        result = E_FAIL;
    }
    if (FAILED(result)) unlink(temporary.c_str());
    return result;
}

}  // namespace platform::ado
