// The database layer's table-direct cursor against sqlite3_step on the same
// connection (the layer's collation registered): a walk of 100,000 records
// by "PrimaryKey" reading a long, a 30-character text and a long per record
// against the ordered SELECT; a 10 % key range on a non-unique index (seek,
// then walk until the key passes the range) against
// WHERE k BETWEEN ? AND ? ORDER BY k; and a seek plus one getter against a
// prepared indexed lookup.  Compare items_per_second of each pair.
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
#include "bench/support/BenchFolder.h"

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

void BM_CursorWalk(benchmark::State& state) {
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
    sqlite3* db = Database().Handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"A\", \"Name\", \"B\" FROM \"Walk\" ORDER BY \"$ID$\"", -1, &stmt, nullptr);
    int64_t records = 0;
    for (auto _ : state) {
        records += StepRows(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

// K from 100 to 199: a tenth of the table.
void BM_CursorRange(benchmark::State& state) {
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
    sqlite3* db = Database().Handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"A\", \"Name\", \"B\" FROM \"Walk\" WHERE \"K\" BETWEEN ? AND ? ORDER BY \"K\"", -1,
                       &stmt, nullptr);
    int64_t records = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, 100);
        sqlite3_bind_int(stmt, 2, 199);
        records += StepRows(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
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

void BM_CursorSeekLong(benchmark::State& state) {
    RecordCursor cursor;
    if (!OpenWalk(cursor, "PrimaryKey", state)) return;
    const std::vector<LONG> ids = RandomIds();
    std::vector<VARIANT> keys{LongKey(0)};
    VARIANT a;
    VariantInit(&a);
    std::size_t next = 0;
    for (auto _ : state) {
        keys[0].lVal = ids[next++ % ids.size()];
        cursor.Seek(keys, adSeekFirstEQ);
        cursor.GetCollect("A", &a);
        benchmark::DoNotOptimize(a.lVal);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CursorSeekLong);

void BM_SqliteLookup(benchmark::State& state) {
    sqlite3* db = Database().Handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"A\" FROM \"Walk\" WHERE \"$ID$\" = ?", -1, &stmt, nullptr);
    const std::vector<LONG> ids = RandomIds();
    std::size_t next = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, ids[next++ % ids.size()]);
        if (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(stmt, 0));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SqliteLookup);

}  // namespace
