// A walk of 25,000, 100,000 and 400,000 records in "PrimaryKey" order
// reading a long, a 30-character text and a long per record (the growth
// from x1 to x16): through the client library and
// the real server program (IADOQuery::First/Next and three getters, which
// the read-ahead blocks answer in the client), against the peer: the same
// ordered SELECT stepped with sqlite3_step in this process, the layer's
// collation registered.  Items are records; compare items per second
// (wall time: the server's work is the client's wait).  Beside it, "CPU_ms"
// is the CPU time per walk of both ends: the client's and the server's
// process for ours, this process for the peer ("ServerCPU_ms" the server's
// part).  Each pair checks once, before timing, that both sides read the
// same values: for the walks and the range the count of records and the
// sums of every field (A, B, the names' lengths and a hash of their
// characters), for the seeks A of every id; a difference skips both cases
// with it.
//
// Besides: a tenth of the key range of a non-unique index selected through
// the client (SelectLong and the walk, both timed) against the peer's WHERE
// K BETWEEN ? AND ? ORDER BY K (binding and stepping timed), reading the
// same three fields; and SeekLong plus one
// getter through the client against a prepared indexed lookup (both on the
// 100,000 records).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/com/ClassRegistry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/WorkMismatch.h"

namespace {

namespace ado = platform::ado;

constexpr int kRecords = 100000;
constexpr int kKeys = 1000;  // distinct values of "Keyed"'s "K": 100 of them are 10 %

// "Rera": $ID$ 1..records with "PrimaryKey", A and B longs, Name of 30
// characters; with `withKeyed` also "Keyed" (below).
bool MakeWalkDatabase(const std::string& path, int records, bool withKeyed) {
    ado::Connection connection;
    ado::Catalog catalog;
    if (FAILED(catalog.Create(path, connection))) return false;
    ado::Tables tables;
    catalog.GetTables(tables);
    ado::Table table;
    table.PutName("Rera");
    table.GetColumns().Append("$ID$", ado::adInteger, 0);
    table.GetColumns().Append("A", ado::adInteger, 0);
    table.GetColumns().Append("Name", ado::adVarWChar, 30);
    table.GetColumns().Append("B", ado::adInteger, 0);
    ado::Index key;
    key.Name = "PrimaryKey";
    key.PrimaryKey = key.Unique = true;
    key.Columns.push_back({"$ID$", false});
    table.GetIndexes().Append(key);
    if (FAILED(tables.Append(table))) return false;
    if (FAILED(connection.Execute("BEGIN"))) return false;
    for (int i = 1; i <= records; ++i) {
        char name[31];
        snprintf(name, sizeof name, "record name %018d", i);
        if (FAILED(connection.ExecuteBound("INSERT INTO \"Rera\" (\"$ID$\", \"A\", \"Name\", \"B\") VALUES (?, ?, ?, ?)",
                                           {ado::FieldValue::Integer(i), ado::FieldValue::Integer(i * 3),
                                            ado::FieldValue::Text(name), ado::FieldValue::Integer(-i)})))
            return false;
    }
    if (FAILED(connection.Execute("COMMIT"))) return false;
    if (!withKeyed) return true;
    // "Keyed": the same records with "K" 0..kKeys-1 at random, indexed by
    // the non-unique "K".
    ado::Table keyed;
    keyed.PutName("Keyed");
    keyed.GetColumns().Append("$ID$", ado::adInteger, 0);
    keyed.GetColumns().Append("A", ado::adInteger, 0);
    keyed.GetColumns().Append("Name", ado::adVarWChar, 30);
    keyed.GetColumns().Append("B", ado::adInteger, 0);
    keyed.GetColumns().Append("K", ado::adInteger, 0);
    keyed.GetIndexes().Append(key);
    ado::Index k;
    k.Name = "K";
    k.Columns.push_back({"K", false});
    keyed.GetIndexes().Append(k);
    if (FAILED(tables.Append(keyed))) return false;
    if (FAILED(connection.Execute(
            "INSERT INTO \"Keyed\" SELECT \"$ID$\", \"A\", \"Name\", \"B\", 0 FROM \"Rera\"")) ||
        FAILED(connection.Execute("BEGIN")))
        return false;
    std::mt19937 random(40);
    std::uniform_int_distribution<int> value(0, kKeys - 1);
    for (int i = 1; i <= records; ++i) {
        if (FAILED(connection.ExecuteBound("UPDATE \"Keyed\" SET \"K\" = ? WHERE \"$ID$\" = ?",
                                           {ado::FieldValue::Integer(value(random)), ado::FieldValue::Integer(i)})))
            return false;
    }
    return SUCCEEDED(connection.Execute("COMMIT"));
}

using bench_support::Text;

struct WalkFixture {
    bench_support::OrdavestBenchFolder folder{"ordavest-walk-"};
    std::string path = folder / "walk.db";
    bool ready = folder.ok() && bench_support::RegisterOrdavestServer() && MakeWalkDatabase(path, kRecords, true);
    // The walk databases of other sizes, made on first use; "" when one
    // cannot be made.
    std::map<int, std::string> sized;

    const std::string& WalkPath(int records) {
        if (records == kRecords) return path;
        auto found = sized.find(records);
        if (found == sized.end()) {
            std::string made = folder / ("walk-" + std::to_string(records) + ".db");
            if (!MakeWalkDatabase(made, records, false)) made.clear();
            found = sized.emplace(records, made).first;
        }
        return found->second;
    }
};

// The fixture, its folder set as the environment again (cases run between
// may have set theirs).
WalkFixture& Fixture() {
    static WalkFixture fixture;
    fixture.folder.Enter();
    return fixture;
}

// The peers' own read-only connection, with the layer's collation.  The
// server of the runs before may still hold the file for a moment: the
// peer waits for it rather than timing empty reads (which would make the
// benchmark plan a huge number of iterations).
sqlite3* OpenPeer(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        ado::RegisterTextCollation(db) != SQLITE_OK || sqlite3_busy_timeout(db, 10000) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The client's objects on a table of the walk database, with a query
// made by CreateQuery on `field`; released in reverse order at the end.
class ClientQuery {
public:
    ClientQuery(const std::string& path, const char* tableName, const char* field) {
        ordavest::client::InstallLocalServerActivator();
        ok_ = SUCCEEDED(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                         reinterpret_cast<void**>(&engine_))) &&
              SUCCEEDED(engine_->OpenDatabase(Text(path.c_str()), &database_)) &&
              SUCCEEDED(database_->GetTable(Text(tableName), &table_)) &&
              SUCCEEDED(table_->CreateQuery(Text(field), Text(""), Text(""), Text(""), &query_));
    }
    ~ClientQuery() {
        if (query_) query_->Release();
        if (table_) table_->Release();
        if (database_) database_->Release();
        if (engine_) engine_->Release();
        ordavest::client::ForgetCurrentConnection();
    }
    bool ok() const { return ok_; }
    IADOQuery* operator->() const { return query_; }
    IADOQuery* get() const { return query_; }

private:
    bool ok_ = false;
    IADOEngine* engine_ = nullptr;
    IADODatabase* database_ = nullptr;
    IADOTable* table_ = nullptr;
    IADOQuery* query_ = nullptr;
};

// What a walk read, field by field, for the check of a pair: the count of
// records, the sums of A and of B, and of the texts their lengths and a
// hash of their characters (summed per record, so that records of equal
// keys may come in any order).
struct WalkSums {
    int64_t count = 0;
    int64_t sumA = 0;
    int64_t sumB = 0;
    int64_t nameLength = 0;
    uint64_t nameHash = 0;

    void Add(LONG a, BSTR name, LONG b) {
        ++count;
        sumA += a;
        sumB += b;
        const UINT length = SysStringLen(name);
        nameLength += length;
        uint64_t hash = 1469598103934665603ull;
        for (UINT i = 0; i < length; ++i) hash = (hash ^ static_cast<uint16_t>(name[i])) * 1099511628211ull;
        nameHash += hash;
    }
    // "" when equal, else the fields that differ.
    std::string DifferenceFrom(const WalkSums& peer) const {
        std::string difference;
        auto field = [&difference](const char* what, auto ours, auto theirs) {
            if (ours != theirs)
                difference += std::string(what) + " " + std::to_string(ours) + " against the peer's " +
                              std::to_string(theirs) + "; ";
        };
        field("records", count, peer.count);
        field("sum of A", sumA, peer.sumA);
        field("sum of B", sumB, peer.sumB);
        field("length of the names", nameLength, peer.nameLength);
        field("hash of the names", nameHash, peer.nameHash);
        return difference;
    }
};

// Reads every record of the query's walk as the benchmarks' client does (a
// long, a text, a long); adds their values to `sum`; the count of records.
// `sums`, when given, takes every field.
int ReadWalk(IADOQuery* query, int64_t& sum, WalkSums* sums = nullptr) {
    static const Text a("A"), name("Name"), b("B");
    int count = 0;
    for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) {
        LONG x = 0, y = 0;
        BSTR text = nullptr;
        query->GetLongData(a, &x);
        query->GetStringData(name, &text);
        query->GetLongData(b, &y);
        sum += x + y + SysStringLen(text);
        if (sums) sums->Add(x, text, y);
        SysFreeString(text);
        ++count;
    }
    return count;
}

// Steps the peer's statement over its rows (a long, a text, a long) as the
// client hands them out, the text as a BSTR; adds their values to `sum`;
// the count of rows.  `sums`, when given, takes every field.
int StepRows(sqlite3_stmt* stmt, int64_t& sum, WalkSums* sums = nullptr) {
    int count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int x = sqlite3_column_int(stmt, 0);
        BSTR text = platform::com::BstrFromCp1252(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        const int y = sqlite3_column_int(stmt, 2);
        sum += x + y + SysStringLen(text);
        if (sums) sums->Add(x, text, y);
        SysFreeString(text);
        ++count;
    }
    return count;
}

// The check of a pair, once per pair and run before timing: ours through
// the client (`walk` on a new query of `table` ordered by `field`) against
// the peer's statement `sql` (bound by `bind`) on the same file; "" when
// every field's sums agree, else the difference.
template <class Walk, class Bind>
std::string PairDifference(const std::string& path, const char* table, const char* field, Walk walk,
                           const char* sql, Bind bind) {
    WalkSums ours, peer;
    {
        ClientQuery query(path, table, field);
        if (!query.ok()) return "no query on the server";
        if (!walk(query.get(), ours)) return "our walk failed";
    }
    sqlite3* db = OpenPeer(path);
    sqlite3_stmt* stmt = nullptr;
    if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "the peer cannot prepare its statement";
    }
    bind(stmt);
    int64_t sum = 0;
    StepRows(stmt, sum, &peer);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (ours.count == 0) return "our walk read no record";
    return ours.DifferenceFrom(peer);
}

// The pair's check for `key` (kept for the run), run by whichever side of
// the pair comes first; false, with the case skipped, on a difference.
template <class Check>
bool SameAsPeer(benchmark::State& state, const std::string& key, Check check) {
    static std::map<std::string, std::string> checked;
    auto found = checked.find(key);
    if (found == checked.end()) found = checked.emplace(key, check()).first;
    if (found->second.empty()) return true;
    benchsupport::StopOnMismatch(state, key + ": " + found->second);
    return false;
}

constexpr const char* kWalkSql = "SELECT \"A\", \"Name\", \"B\" FROM \"Rera\" ORDER BY \"$ID$\"";
constexpr const char* kRangeSql =
    "SELECT \"A\", \"Name\", \"B\" FROM \"Keyed\" WHERE \"K\" BETWEEN ? AND ? ORDER BY \"K\"";

// The walk pair of `records` records: every record in $ID$ order.
bool SameWalkAsPeer(benchmark::State& state, const std::string& path, int records) {
    return SameAsPeer(state, "walk of " + std::to_string(records), [&path] {
        return PairDifference(
            path, "Rera", "$ID$",
            [](IADOQuery* query, WalkSums& sums) {
                int64_t sum = 0;
                ReadWalk(query, sum, &sums);
                return true;
            },
            kWalkSql, [](sqlite3_stmt*) {});
    });
}

// The range pair: K from 100 to 199.
bool SameRangeAsPeer(benchmark::State& state, const std::string& path) {
    return SameAsPeer(state, "range", [&path] {
        return PairDifference(
            path, "Keyed", "K",
            [](IADOQuery* query, WalkSums& sums) {
                int64_t sum = 0;
                if (FAILED(query->SelectLong(Text("K"), 100, 199, 1))) return false;
                ReadWalk(query, sum, &sums);
                return true;
            },
            kRangeSql,
            [](sqlite3_stmt* stmt) {
                sqlite3_bind_int(stmt, 1, 100);
                sqlite3_bind_int(stmt, 2, 199);
            });
    });
}

void BM_Walk_Ordavest(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    const int walked = static_cast<int>(state.range(0));
    const std::string path = fixture.ready ? fixture.WalkPath(walked) : std::string();
    if (path.empty()) {
        state.SkipWithError("no database");
        return;
    }
    if (!SameWalkAsPeer(state, path, walked)) return;
    ClientQuery query(path, "Rera", "$ID$");
    if (!query.ok()) {
        state.SkipWithError("no query");
        return;
    }
    // The server this client talks to: started with the benchmark's folder.
    const pid_t server = bench_support::FindProcessByEnvironment("XDG_RUNTIME_DIR=" + fixture.folder.path());
    const double serverStart = bench_support::ProcessCpuSeconds(server);
    const double clientStart = bench_support::OwnCpuSeconds();
    int64_t records = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        const int count = ReadWalk(query.get(), sum);
        if (count != walked) {
            state.SkipWithError("short walk");
            break;
        }
        benchmark::DoNotOptimize(sum);
        records += count;
    }
    const double client = bench_support::OwnCpuSeconds() - clientStart;
    const double serverEnd = bench_support::ProcessCpuSeconds(server);
    state.SetItemsProcessed(records);
    if (serverStart < 0 || serverEnd < 0) {
        state.SkipWithError("the server's CPU time cannot be read");
        return;
    }
    const double walks = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["CPU_ms"] = (client + serverEnd - serverStart) * 1000 / walks;
    state.counters["ServerCPU_ms"] = (serverEnd - serverStart) * 1000 / walks;
}
BENCHMARK(BM_Walk_Ordavest)->Arg(25000)->Arg(kRecords)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Walk_SqliteStep(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    const int walked = static_cast<int>(state.range(0));
    const std::string path = fixture.ready ? fixture.WalkPath(walked) : std::string();
    if (path.empty()) {
        state.SkipWithError("no database");
        return;
    }
    if (!SameWalkAsPeer(state, path, walked)) return;
    sqlite3* db = OpenPeer(path);
    if (db == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kWalkSql, -1, &stmt, nullptr);
    const double start = bench_support::OwnCpuSeconds();
    int64_t records = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        const int count = StepRows(stmt, sum);
        if (sqlite3_reset(stmt) != SQLITE_OK || count != walked) {
            state.SkipWithError("short walk");
            break;
        }
        benchmark::DoNotOptimize(sum);
        records += count;
    }
    state.counters["CPU_ms"] =
        (bench_support::OwnCpuSeconds() - start) * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(records);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_Walk_SqliteStep)->Arg(25000)->Arg(kRecords)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();

// K from 100 to 199: a tenth of the table.
void BM_Range_Ordavest(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no database");
        return;
    }
    if (!SameRangeAsPeer(state, fixture.path)) return;
    ClientQuery query(fixture.path, "Keyed", "K");
    if (!query.ok()) {
        state.SkipWithError("no query");
        return;
    }
    const Text k("K");
    int64_t records = 0;
    for (auto _ : state) {
        if (FAILED(query->SelectLong(k, 100, 199, 1))) {
            state.SkipWithError("selection failed");
            break;
        }
        int64_t sum = 0;
        records += ReadWalk(query.get(), sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_Range_Ordavest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Range_SqliteBetween(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (fixture.ready && !SameRangeAsPeer(state, fixture.path)) return;
    sqlite3* db = fixture.ready ? OpenPeer(fixture.path) : nullptr;
    if (db == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kRangeSql, -1, &stmt, nullptr);
    int64_t records = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        sqlite3_bind_int(stmt, 1, 100);
        sqlite3_bind_int(stmt, 2, 199);
        records += StepRows(stmt, sum);
        if (sqlite3_reset(stmt) != SQLITE_OK) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(records);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_Range_SqliteBetween)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<LONG> RandomIds() {
    std::mt19937 random(1033);
    std::uniform_int_distribution<LONG> id(1, kRecords);
    std::vector<LONG> ids(4096);
    for (LONG& value : ids) value = id(random);
    return ids;
}

// The seek pair: A of every id of RandomIds, ours against the peer's.
bool SameSeeksAsPeer(benchmark::State& state, const std::string& path) {
    return SameAsPeer(state, "seek", [&path]() -> std::string {
        const std::vector<LONG> ids = RandomIds();
        std::vector<LONG> ours, peer;
        {
            ClientQuery query(path, "Rera", "$ID$");
            if (!query.ok()) return "no query on the server";
            const Text a("A");
            for (LONG id : ids) {
                LONG x = 0;
                if (query->SeekLong(id) != S_OK || query->GetLongData(a, &x) != S_OK)
                    return "our seek of " + std::to_string(id) + " failed";
                ours.push_back(x);
            }
        }
        sqlite3* db = OpenPeer(path);
        sqlite3_stmt* stmt = nullptr;
        if (db == nullptr || sqlite3_prepare_v2(db, "SELECT \"A\" FROM \"Rera\" WHERE \"$ID$\" = ?", -1, &stmt,
                                                nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return "the peer cannot prepare its lookup";
        }
        for (LONG id : ids) {
            sqlite3_bind_int(stmt, 1, id);
            peer.push_back(sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : INT32_MIN);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ours[i] != peer[i])
                return "A of $ID$ " + std::to_string(ids[i]) + ": " + std::to_string(ours[i]) + " against the peer's " +
                       std::to_string(peer[i]);
        return std::string();
    });
}

void BM_SeekLong_Ordavest(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no database");
        return;
    }
    if (!SameSeeksAsPeer(state, fixture.path)) return;
    ClientQuery query(fixture.path, "Rera", "$ID$");
    if (!query.ok()) {
        state.SkipWithError("no query");
        return;
    }
    const std::vector<LONG> ids = RandomIds();
    const Text a("A");
    std::size_t next = 0;
    for (auto _ : state) {
        LONG x = 0;
        if (query->SeekLong(ids[next++ % ids.size()]) != S_OK || query->GetLongData(a, &x) != S_OK) {
            state.SkipWithError("seek failed");
            break;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SeekLong_Ordavest)->UseRealTime();

void BM_SeekLong_SqliteLookup(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (fixture.ready && !SameSeeksAsPeer(state, fixture.path)) return;
    sqlite3* db = fixture.ready ? OpenPeer(fixture.path) : nullptr;
    if (db == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    // The schema's indexes name the layer's collation: without it nothing
    // prepares, and the loop would time calls on a null statement.
    if (sqlite3_prepare_v2(db, "SELECT \"A\" FROM \"Rera\" WHERE \"$ID$\" = ?", -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot prepare");
        sqlite3_close(db);
        return;
    }
    const std::vector<LONG> ids = RandomIds();
    std::size_t next = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, ids[next++ % ids.size()]);
        if (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(stmt, 0));
        sqlite3_reset(stmt);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_SeekLong_SqliteLookup)->UseRealTime();

}  // namespace
