// The chunked table copy of 100,000 records (Name text, Size long) in chunks
// of 128, in process as the repair runs it: each record staged with
// NewRecord and WriteBufferInternal without journal, a NextQuantum move
// after every 128, a FinishQuantum at the end; against the peer, one
// INSERT ... SELECT of the same 100,000 rows from a filled table on a plain
// SQLite connection (WAL, synchronous NORMAL, as the layer's connections).
// Compare the times of the pair (items_per_second: records per second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

void BM_ChunkedCopy(benchmark::State& state) {
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    TableStructure structure("Img");
    structure.AddField("Name", 0, 40, 0);
    structure.AddField("Size", 1, 0, 0);
    const Bstr id("$ID$"), name("Name"), size("Size");
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IADODatabase* made = nullptr;
        if (FAILED(engine->CreateDatabase(Bstr(Folder() / ("copy" + std::to_string(run++) + ".db")), &made))) abort();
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
        state.ResumeTiming();
    }
    engine->Release();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ChunkedCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void Run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void BM_InsertSelectPeer(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        const std::string path = Folder() / ("peer" + std::to_string(run++) + ".db");
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
        Run(db, "PRAGMA journal_mode=WAL");
        Run(db, "PRAGMA synchronous=NORMAL");
        Run(db, "CREATE TABLE Src (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
        Run(db, "CREATE TABLE Img (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
        Run(db, "CREATE UNIQUE INDEX \"Img:PrimaryKey\" ON Img (\"$ID$\")");
        Run(db, "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99999) "
                "INSERT INTO Src SELECT i, 'Name ' || i, i * 3 FROM c");
        state.ResumeTiming();
        Run(db, "INSERT INTO Img (\"$ID$\", Name, Size) SELECT \"$ID$\", Name, Size FROM Src");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertSelectPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
