// The chunked table copy of 100,000 records (Name text, Size long) in chunks
// of 128, in process as the repair runs it: each record staged with
// NewRecord and WriteBufferInternal without journal, a NextQuantum move
// after every 128, a FinishQuantum at the end; against the peer, one
// INSERT ... SELECT of the same 100,000 rows from a filled table on a plain
// SQLite connection (WAL, synchronous NORMAL, as the layer's connections),
// and the same copy committed per chunk of 128 records (a transaction with
// one INSERT ... SELECT of the chunk's rows each).  Compare the times of the
// pairs (items_per_second: records per second).  Every iteration works on a
// database file of its own, removed after it, so that repetitions start
// afresh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "bench/support/OrdavestBenchServer.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kChunk = 128;

bench_support::OrdavestBenchFolder& Folder() {
    static bench_support::OrdavestBenchFolder folder("chunkedcopy");
    return folder;
}

using Bstr = bench_support::Text;

// A name for the next database file of `prefix`: unique over the whole run,
// repetitions included.
std::string NextDatabase(const char* prefix) {
    static int run = 0;
    return Folder() / (prefix + std::to_string(run++) + ".db");
}

// Removes a database file and what SQLite kept beside it.
void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
}

void BM_ChunkedCopy(benchmark::State& state) {
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    TableStructure structure("Img");
    structure.AddField("Name", 0, 40, 0);
    structure.AddField("Size", 1, 0, 0);
    const Bstr id("$ID$"), name("Name"), size("Size");
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("copy");
        IADODatabase* made = nullptr;
        if (FAILED(engine->CreateDatabase(Bstr(path), &made))) abort();
        auto* database = static_cast<CADODatabase*>(made);
        IADOTable* table = nullptr;
        if (FAILED(database->AddTableDontRemember("Img", &table))) abort();
        auto* destination = static_cast<CADOTable*>(table);
        if (FAILED(destination->MakeStructure(structure))) abort();
        state.ResumeTiming();

        IADOTable* staging = nullptr;
        IADOQuery* query = nullptr;
        bool moved = false;
        if (database->StartQuantum(destination, structure, &staging, &query, destination) != S_OK) abort();
        for (int i = 0; i < kRecords; ++i) {
            auto* writer = static_cast<CADOQuery*>(query);
            writer->NewRecord(false);
            query->SetLongData(id, i);
            query->SetStringData(name, Bstr("Name " + std::to_string(i)));
            query->SetLongData(size, i * 3);
            if (FAILED(writer->WriteBufferInternal(false))) abort();
            if ((i + 1) % kChunk == 0 && database->NextQuantum(destination, structure, &staging, &query, &moved) != S_OK)
                abort();
        }
        if (FAILED(database->FinishQuantum(destination, structure, &staging, &query, &moved))) abort();

        state.PauseTiming();
        if (database->CountRecords("Img") != kRecords) abort();
        table->Release();
        made->Release();
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    engine->Release();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ChunkedCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void Run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// A new peer database at `path` with "Src" filled and "Img" empty.
sqlite3* MakePeerDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
        Run(db, "PRAGMA journal_mode=WAL");
        Run(db, "PRAGMA synchronous=NORMAL");
        Run(db, "CREATE TABLE Src (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
        Run(db, "CREATE TABLE Img (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
        Run(db, "CREATE UNIQUE INDEX \"Img:PrimaryKey\" ON Img (\"$ID$\")");
        Run(db, "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99999) "
                "INSERT INTO Src SELECT i, 'Name ' || i, i * 3 FROM c");
    return db;
}

void BM_InsertSelectPeer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("peer");
        sqlite3* db = MakePeerDatabase(path);
        state.ResumeTiming();
        Run(db, "INSERT INTO Img (\"$ID$\", Name, Size) SELECT \"$ID$\", Name, Size FROM Src");
        state.PauseTiming();
        sqlite3_close(db);
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertSelectPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same copy committed per chunk of 128 records, as ours moves them.
void BM_InsertSelectPeer_Chunked(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("chunked");
        sqlite3* db = MakePeerDatabase(path);
        sqlite3_stmt* chunk = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO Img (\"$ID$\", Name, Size) SELECT \"$ID$\", Name, Size FROM Src "
                               "WHERE \"$ID$\" >= ? AND \"$ID$\" < ?",
                               -1, &chunk, nullptr) != SQLITE_OK)
            abort();
        state.ResumeTiming();
        for (int first = 0; first < kRecords; first += kChunk) {
            Run(db, "BEGIN");
            sqlite3_bind_int(chunk, 1, first);
            sqlite3_bind_int(chunk, 2, first + kChunk);
            if (sqlite3_step(chunk) != SQLITE_DONE) abort();
            sqlite3_reset(chunk);
            Run(db, "COMMIT");
        }
        state.PauseTiming();
        sqlite3_finalize(chunk);
        sqlite3_close(db);
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertSelectPeer_Chunked)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
