// The database layer's table-direct cursor against sqlite3_step on the same
// connection (the layer's collation registered): a walk of 100,000 records
// by "PrimaryKey" reading a long, a 30-character text and a long per record
// against the ordered SELECT; a 10 % key range on a non-unique index (seek,
// then walk until the key passes the range) against
// WHERE k BETWEEN ? AND ? ORDER BY k; and a seek plus one getter against a
// prepared indexed lookup.  Compare items_per_second of each pair.  Before
// timing, each pair's sides run once and must read the same records in the
// same order (the lookups: the same "A" for every id asked for).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoRecordCursor.h"
#include "Platform/com/Bstr.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/WorkMismatch.h"

namespace {

using namespace platform::ado;

constexpr int kRecords = 100000;
constexpr int kKeys = 1000;  // distinct values of "K": 100 of them are 10 %

// The private folder of the database, removed when the program ends.
const bench_support::BenchFolder& Folder() {
    static const bench_support::BenchFolder folder("cursorbench");
    return folder;
}

// One database file in the private folder, filled once: "$ID$" 0..99,999,
// "A" and "B" numbers, "Name" 30 characters, "K" 0..999 at random.
Connection& Database() {
    static Connection* connection = [] {
        if (!Folder().ok()) abort();
        auto* made = new Connection;
        Catalog catalog;
        if (FAILED(catalog.Create(Folder() / "walk.db", *made))) abort();
        Tables tables;
        catalog.GetTables(tables);
        Table table;
        table.PutName("Walk");
        table.GetColumns().Append("$ID$", adInteger, 0);
        table.GetColumns().Append("A", adInteger, 0);
        table.GetColumns().Append("Name", adVarWChar, 30);
        table.GetColumns().Append("B", adInteger, 0);
        table.GetColumns().Append("K", adInteger, 0);
        table.GetIndexes().Append(Index{"PrimaryKey", true, true, {{"$ID$", false}}});
        table.GetIndexes().Append(Index{"K", false, false, {{"K", false}}});
        if (FAILED(tables.Append(table))) abort();
        std::mt19937 random(40);
        std::uniform_int_distribution<int> key(0, kKeys - 1);
        made->Execute("BEGIN");
        for (int id = 0; id < kRecords; ++id) {
            std::string name = "Name " + std::to_string(id);
            name.resize(30, 'x');
            made->ExecuteBound("INSERT INTO \"Walk\" VALUES (?, ?, ?, ?, ?)",
                               {FieldValue::Integer(id), FieldValue::Integer(id * 3), FieldValue::Text(name),
                                FieldValue::Integer(id % 7), FieldValue::Integer(key(random))});
        }
        made->Execute("COMMIT");
        return made;
    }();
    return *connection;
}

VARIANT LongKey(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Reads the three fields of the current record; false when one fails.
bool ReadRecord(RecordCursor& cursor, VARIANT& a, VARIANT& name, VARIANT& b) {
    const bool read = SUCCEEDED(cursor.GetCollect("A", &a)) && SUCCEEDED(cursor.GetCollect("Name", &name)) &&
                      SUCCEEDED(cursor.GetCollect("B", &b));
    benchmark::DoNotOptimize(a.lVal + b.lVal + (name.bstrVal != nullptr ? name.bstrVal[0] : 0));
    return read;
}

// Opens a table-direct cursor on "Walk" in the given index; skips the
// benchmark when that fails.
bool OpenWalk(RecordCursor& cursor, const char* index, benchmark::State& state) {
    cursor.PutIndex(index);
    if (FAILED(cursor.Open(Database(), "Walk", adOpenKeyset, adLockOptimistic, adCmdTableDirect))) {
        state.SkipWithError("open failed");
        return false;
    }
    return true;
}

// Steps a statement selecting A, Name and B to its end, reading each row;
// the rows read.
int64_t StepRows(sqlite3_stmt* stmt) {
    int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int a = sqlite3_column_int(stmt, 0);
        const unsigned char* name = sqlite3_column_text(stmt, 1);
        const int b = sqlite3_column_int(stmt, 2);
        benchmark::DoNotOptimize(a + b + name[0]);
        ++rows;
    }
    return rows;
}

// A record's fields as the check before timing compares them.
struct Row {
    LONG a = 0;
    std::string name;
    LONG b = 0;
    bool operator==(const Row&) const = default;
};

std::string Shown(const std::vector<Row>& rows, std::size_t i) {
    if (i >= rows.size()) return "none";
    return "(" + std::to_string(rows[i].a) + ", '" + rows[i].name + "', " + std::to_string(rows[i].b) + ")";
}

// True when the cursor and the statement gave the same records in the same
// order; otherwise the benchmark stops with the first difference.
bool SameRows(benchmark::State& state, const char* what, const std::vector<Row>& ours, const std::vector<Row>& peer) {
    if (ours == peer) return true;
    std::size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    benchsupport::StopOnMismatch(state, std::string(what) + ": the cursor and SQLite differ at record " +
                                            std::to_string(i) + " of " + std::to_string(ours.size()) + " / " +
                                            std::to_string(peer.size()) + ": " + Shown(ours, i) + " against " +
                                            Shown(peer, i));
    return false;
}

Row CursorRow(RecordCursor& cursor) {
    VARIANT a, name, b;
    VariantInit(&a);
    VariantInit(&name);
    VariantInit(&b);
    ReadRecord(cursor, a, name, b);
    Row row{a.lVal, platform::com::Cp1252FromBstr(name.bstrVal), b.lVal};
    VariantClear(&name);
    return row;
}

// The records the cursor walks in `index` from where it stands, up to the
// first whose "K" passes `lastK`.
std::vector<Row> CursorRows(RecordCursor& cursor, LONG lastK = kKeys) {
    std::vector<Row> rows;
    VARIANT k;
    VariantInit(&k);
    for (; !cursor.IsEOF(); cursor.MoveNext()) {
        cursor.GetCollect("K", &k);
        if (k.lVal > lastK) break;
        rows.push_back(CursorRow(cursor));
    }
    return rows;
}

// The rows of a statement selecting A, Name and B.
std::vector<Row> StatementRows(sqlite3_stmt* stmt) {
    std::vector<Row> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int(stmt, 0), reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                        sqlite3_column_int(stmt, 2)});
    sqlite3_reset(stmt);
    return rows;
}

// The walk by "PrimaryKey" against the ordered SELECT, once before timing.
bool SameWalk(benchmark::State& state, sqlite3_stmt* walk) {
    RecordCursor cursor;
    if (!OpenWalk(cursor, "PrimaryKey", state)) return false;
    cursor.MoveFirst();
    return SameRows(state, "walk", CursorRows(cursor), StatementRows(walk));
}

// The range of "K" from 100 to 199, bound to `range` here, once before timing.
bool SameRange(benchmark::State& state, sqlite3_stmt* range) {
    RecordCursor cursor;
    if (!OpenWalk(cursor, "K", state)) return false;
    std::vector<VARIANT> keys{LongKey(100)};
    cursor.Seek(keys, adSeekAfterEQ);
    sqlite3_bind_int(range, 1, 100);
    sqlite3_bind_int(range, 2, 199);
    return SameRows(state, "range", CursorRows(cursor, 199), StatementRows(range));
}

const char* const kWalkSql = "SELECT \"A\", \"Name\", \"B\" FROM \"Walk\" ORDER BY \"$ID$\"";
const char* const kRangeSql =
    "SELECT \"A\", \"Name\", \"B\" FROM \"Walk\" WHERE \"K\" BETWEEN ? AND ? ORDER BY \"K\"";
const char* const kLookupSql = "SELECT \"A\" FROM \"Walk\" WHERE \"$ID$\" = ?";

// A statement on the database's connection, finalized when it goes.
class Statement {
public:
    explicit Statement(const char* sql) { sqlite3_prepare_v2(Database().Handle(), sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void BM_CursorWalk(benchmark::State& state) {
    if (!SameWalk(state, Statement(kWalkSql).get())) return;
    RecordCursor cursor;
    if (!OpenWalk(cursor, "PrimaryKey", state)) return;
    VARIANT a, name, b;
    VariantInit(&a);
    VariantInit(&name);
    VariantInit(&b);
    int64_t records = 0;
    for (auto _ : state) {
        cursor.MoveFirst();
        for (; !cursor.IsEOF(); cursor.MoveNext()) {
            ReadRecord(cursor, a, name, b);
            ++records;
        }
    }
    VariantClear(&name);
    if (records != static_cast<int64_t>(state.iterations()) * kRecords) state.SkipWithError("records missing");
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_CursorWalk)->Unit(benchmark::kMillisecond);

void BM_SqliteWalk(benchmark::State& state) {
    const Statement statement(kWalkSql);
    sqlite3_stmt* stmt = statement.get();
    if (!SameWalk(state, stmt)) return;
    int64_t records = 0;
    for (auto _ : state) {
        records += StepRows(stmt);
        sqlite3_reset(stmt);
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

// K from 100 to 199: a tenth of the table.
void BM_CursorRange(benchmark::State& state) {
    if (!SameRange(state, Statement(kRangeSql).get())) return;
    RecordCursor cursor;
    if (!OpenWalk(cursor, "K", state)) return;
    std::vector<VARIANT> keys{LongKey(100)};
    VARIANT a, name, b, k;
    VariantInit(&a);
    VariantInit(&name);
    VariantInit(&b);
    VariantInit(&k);
    int64_t records = 0;
    for (auto _ : state) {
        cursor.Seek(keys, adSeekAfterEQ);
        for (; !cursor.IsEOF(); cursor.MoveNext()) {
            cursor.GetCollect("K", &k);
            if (k.lVal > 199) break;
            ReadRecord(cursor, a, name, b);
            ++records;
        }
    }
    VariantClear(&name);
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_CursorRange)->Unit(benchmark::kMillisecond);

void BM_SqliteRange(benchmark::State& state) {
    const Statement statement(kRangeSql);
    sqlite3_stmt* stmt = statement.get();
    if (!SameRange(state, stmt)) return;
    int64_t records = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, 100);
        sqlite3_bind_int(stmt, 2, 199);
        records += StepRows(stmt);
        sqlite3_reset(stmt);
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_SqliteRange)->Unit(benchmark::kMillisecond);

std::vector<LONG> RandomIds() {
    std::mt19937 random(1033);
    std::uniform_int_distribution<LONG> id(0, kRecords - 1);
    std::vector<LONG> ids(4096);
    for (LONG& value : ids) value = id(random);
    return ids;
}

// "A" of the record `id` by a seek in "PrimaryKey" (`keys` holds one long).
LONG SeekA(RecordCursor& cursor, std::vector<VARIANT>& keys, VARIANT& a, LONG id) {
    keys[0].lVal = id;
    cursor.Seek(keys, adSeekFirstEQ);
    cursor.GetCollect("A", &a);
    return a.lVal;
}

// "A" of the record `id` by the prepared lookup; -1 when there is none.
LONG LookupA(sqlite3_stmt* stmt, LONG id) {
    sqlite3_bind_int(stmt, 1, id);
    const LONG a = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_reset(stmt);
    return a;
}

// Once before timing: the seek and the lookup answer the same "A" for every
// id the benchmarks ask for.
bool SameLookups(benchmark::State& state, const std::vector<LONG>& ids) {
    RecordCursor cursor;
    if (!OpenWalk(cursor, "PrimaryKey", state)) return false;
    const Statement lookup(kLookupSql);
    std::vector<VARIANT> keys{LongKey(0)};
    VARIANT a;
    VariantInit(&a);
    for (const LONG id : ids) {
        const LONG ours = SeekA(cursor, keys, a, id), peer = LookupA(lookup.get(), id);
        if (ours != peer) {
            benchsupport::StopOnMismatch(state, "lookup of $ID$ " + std::to_string(id) + ": the seek reads A = " +
                                                    std::to_string(ours) + ", SQLite " + std::to_string(peer));
            return false;
        }
    }
    return true;
}

void BM_CursorSeekLong(benchmark::State& state) {
    const std::vector<LONG> ids = RandomIds();
    if (!SameLookups(state, ids)) return;
    RecordCursor cursor;
    if (!OpenWalk(cursor, "PrimaryKey", state)) return;
    std::vector<VARIANT> keys{LongKey(0)};
    VARIANT a;
    VariantInit(&a);
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(SeekA(cursor, keys, a, ids[next++ % ids.size()]));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CursorSeekLong);

void BM_SqliteLookup(benchmark::State& state) {
    const std::vector<LONG> ids = RandomIds();
    if (!SameLookups(state, ids)) return;
    const Statement lookup(kLookupSql);
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LookupA(lookup.get(), ids[next++ % ids.size()]));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SqliteLookup);

}  // namespace
