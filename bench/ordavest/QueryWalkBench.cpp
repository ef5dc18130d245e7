// A walk of 100,000 records in "PrimaryKey" order reading a long, a
// 30-character text and a long per record: through the client library and
// the real server program (IADOQuery::First/Next and three getters, which
// the read-ahead blocks answer in the client), against the peer: the same
// ordered SELECT stepped with sqlite3_step in this process, the layer's
// collation registered.  Items are records; compare items per second
// (wall time: the server's work is the client's wait).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/com/ClassRegistry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "bench/support/OrdavestBenchServer.h"

namespace {

namespace ado = platform::ado;

constexpr int kRecords = 100000;

// "Rera": $ID$ 1..kRecords with "PrimaryKey", A and B longs, Name of 30
// characters.
bool MakeWalkDatabase(const std::string& path) {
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
    for (int i = 1; i <= kRecords; ++i) {
        char name[31];
        snprintf(name, sizeof name, "record name %018d", i);
        if (FAILED(connection.ExecuteBound("INSERT INTO \"Rera\" (\"$ID$\", \"A\", \"Name\", \"B\") VALUES (?, ?, ?, ?)",
                                           {ado::FieldValue::Integer(i), ado::FieldValue::Integer(i * 3),
                                            ado::FieldValue::Text(name), ado::FieldValue::Integer(-i)})))
            return false;
    }
    return SUCCEEDED(connection.Execute("COMMIT"));
}

class Text {
public:
    explicit Text(const char* text) : m_bstr(platform::com::BstrFromCp1252(text)) {}
    ~Text() { SysFreeString(m_bstr); }
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

struct WalkFixture {
    bench_support::OrdavestBenchFolder folder{"ordavest-walk-"};
    std::string path = folder / "walk.db";
    bool ready = folder.ok() && bench_support::RegisterOrdavestServer() && MakeWalkDatabase(path);
};

WalkFixture& Fixture() {
    static WalkFixture fixture;
    return fixture;
}

void BM_Walk_Ordavest(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no database");
        return;
    }
    ordavest::client::InstallLocalServerActivator();
    IADOEngine* engine = nullptr;
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* query = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                reinterpret_cast<void**>(&engine))) ||
        FAILED(engine->OpenDatabase(Text(fixture.path.c_str()), &database)) ||
        FAILED(database->GetTable(Text("Rera"), &table)) ||
        FAILED(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query))) {
        state.SkipWithError("no query");
        return;
    }
    const Text a("A"), name("Name"), b("B");
    int64_t records = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        int count = 0;
        for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) {
            LONG x = 0, y = 0;
            BSTR text = nullptr;
            query->GetLongData(a, &x);
            query->GetStringData(name, &text);
            query->GetLongData(b, &y);
            sum += x + y + SysStringLen(text);
            SysFreeString(text);
            ++count;
        }
        if (count != kRecords) {
            state.SkipWithError("short walk");
            break;
        }
        benchmark::DoNotOptimize(sum);
        records += count;
    }
    state.SetItemsProcessed(records);
    query->Release();
    table->Release();
    database->Release();
    engine->Release();
    ordavest::client::ForgetCurrentConnection();
}
BENCHMARK(BM_Walk_Ordavest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Walk_SqliteStep(benchmark::State& state) {
    WalkFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no database");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fixture.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        ado::RegisterTextCollation(db) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"A\", \"Name\", \"B\" FROM \"Rera\" ORDER BY \"$ID$\"", -1, &stmt, nullptr);
    int64_t records = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        int count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int x = sqlite3_column_int(stmt, 0);
            // The text as the client library hands it out: a BSTR.
            BSTR text = platform::com::BstrFromCp1252(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            const int y = sqlite3_column_int(stmt, 2);
            sum += x + y + SysStringLen(text);
            SysFreeString(text);
            ++count;
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(sum);
        records += count;
    }
    state.SetItemsProcessed(records);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_Walk_SqliteStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
