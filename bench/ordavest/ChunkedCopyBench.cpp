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
// afresh.  Before timing, the three copies are made once and must leave the
// same records (every field) in "Img".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/SqliteTableCompare.h"
#include "bench/support/WorkMismatch.h"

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

// The destination of ours' copy: a new database with an empty "Img" made
// through the engine (not timed); Copy() is the timed work.
class OursCopy {
public:
    OursCopy(IADOEngine* engine, const std::string& path) {
        IADODatabase* made = nullptr;
        if (FAILED(engine->CreateDatabase(Bstr(path), &made))) abort();
        database_ = static_cast<CADODatabase*>(made);
        if (FAILED(database_->AddTableDontRemember("Img", &table_))) abort();
        if (FAILED(static_cast<CADOTable*>(table_)->MakeStructure(Structure()))) abort();
    }
    ~OursCopy() {
        table_->Release();
        database_->Release();
    }
    OursCopy(const OursCopy&) = delete;
    OursCopy& operator=(const OursCopy&) = delete;

    void Copy() {
        auto* destination = static_cast<CADOTable*>(table_);
        const TableStructure& structure = Structure();
        IADOTable* staging = nullptr;
        IADOQuery* query = nullptr;
        bool moved = false;
        if (database_->StartQuantum(destination, structure, &staging, &query, destination) != S_OK) abort();
        for (int i = 0; i < kRecords; ++i) {
            auto* writer = static_cast<CADOQuery*>(query);
            writer->NewRecord(false);
            query->SetLongData(id_, i);
            query->SetStringData(name_, Bstr("Name " + std::to_string(i)));
            query->SetLongData(size_, i * 3);
            if (FAILED(writer->WriteBufferInternal(false))) abort();
            if ((i + 1) % kChunk == 0 &&
                database_->NextQuantum(destination, structure, &staging, &query, &moved) != S_OK)
                abort();
        }
        if (FAILED(database_->FinishQuantum(destination, structure, &staging, &query, &moved))) abort();
    }
    long Records() { return database_->CountRecords("Img"); }

private:
    static const TableStructure& Structure() {
        static const TableStructure structure = [] {
            TableStructure made("Img");
            made.AddField("Name", 0, 40, 0);
            made.AddField("Size", 1, 0, 0);
            return made;
        }();
        return structure;
    }

    CADODatabase* database_ = nullptr;
    IADOTable* table_ = nullptr;
    const Bstr id_{"$ID$"}, name_{"Name"}, size_{"Size"};
};

void Run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// A new peer database at `path` with "Src" filled and "Img" empty, both
// keyed by "$ID$" as the layer's tables are.
sqlite3* MakePeerDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
    Run(db, "PRAGMA journal_mode=WAL");
    Run(db, "PRAGMA synchronous=NORMAL");
    Run(db, "CREATE TABLE Src (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
    Run(db, "CREATE TABLE Img (\"$ID$\" INTEGER, Name VARCHAR(40), Size INTEGER)");
    Run(db, "CREATE UNIQUE INDEX \"Img:PrimaryKey\" ON Img (\"$ID$\")");
    // The chunked copy finds each chunk's rows by their "$ID$" range.
    Run(db, "CREATE UNIQUE INDEX \"Src:PrimaryKey\" ON Src (\"$ID$\")");
    Run(db, "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99999) "
            "INSERT INTO Src SELECT i, 'Name ' || i, i * 3 FROM c");
    return db;
}

// The peer's copy in one statement.
void CopyAtOnce(sqlite3* db) { Run(db, "INSERT INTO Img (\"$ID$\", Name, Size) SELECT \"$ID$\", Name, Size FROM Src"); }

// The chunk statement of CopyInChunks, prepared outside the timing.
sqlite3_stmt* PrepareChunk(sqlite3* db) {
    sqlite3_stmt* chunk = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Img (\"$ID$\", Name, Size) SELECT \"$ID$\", Name, Size FROM Src "
                           "WHERE \"$ID$\" >= ? AND \"$ID$\" < ?",
                           -1, &chunk, nullptr) != SQLITE_OK)
        abort();
    return chunk;
}

// The peer's copy committed per chunk of 128 records, as ours moves them.
void CopyInChunks(sqlite3* db, sqlite3_stmt* chunk) {
    for (int first = 0; first < kRecords; first += kChunk) {
        Run(db, "BEGIN");
        sqlite3_bind_int(chunk, 1, first);
        sqlite3_bind_int(chunk, 2, first + kChunk);
        if (sqlite3_step(chunk) != SQLITE_DONE) abort();
        sqlite3_reset(chunk);
        Run(db, "COMMIT");
    }
}

// Once for all three benchmarks, before timing: ours' copy and each of the
// peer's copies made once; "" when all three "Img" tables hold the same
// records, else the first difference.
const std::string& CopiesDiffer() {
    static const std::string difference = [] {
        IADOEngine* engine = nullptr;
        if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
        const std::string ours = NextDatabase("check-ours"), atOnce = NextDatabase("check-peer"),
                          inChunks = NextDatabase("check-chunked");
        {
            OursCopy copy(engine, ours);
            copy.Copy();
        }
        engine->Release();
        sqlite3* db = MakePeerDatabase(atOnce);
        CopyAtOnce(db);
        sqlite3_close(db);
        db = MakePeerDatabase(inChunks);
        sqlite3_stmt* chunk = PrepareChunk(db);
        CopyInChunks(db, chunk);
        sqlite3_finalize(chunk);
        sqlite3_close(db);
        const std::vector<std::string> columns = {"$ID$", "Name", "Size"};
        std::string found = bench_support::TableDifference(ours, atOnce, "Img", columns);
        if (found.empty()) found = bench_support::TableDifference(ours, inChunks, "Img", columns);
        for (const std::string& path : {ours, atOnce, inChunks}) RemoveDatabase(path);
        return found;
    }();
    return difference;
}

bool SameCopies(benchmark::State& state) {
    if (CopiesDiffer().empty()) return true;
    benchsupport::StopOnMismatch(state, "the copies differ: " + CopiesDiffer());
    return false;
}

void BM_ChunkedCopy(benchmark::State& state) {
    if (!SameCopies(state)) return;
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("copy");
        auto copy = std::make_unique<OursCopy>(engine, path);
        state.ResumeTiming();
        copy->Copy();
        state.PauseTiming();
        if (copy->Records() != kRecords) abort();
        copy.reset();
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    engine->Release();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ChunkedCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertSelectPeer(benchmark::State& state) {
    if (!SameCopies(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("peer");
        sqlite3* db = MakePeerDatabase(path);
        state.ResumeTiming();
        CopyAtOnce(db);
        state.PauseTiming();
        sqlite3_close(db);
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertSelectPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertSelectPeer_Chunked(benchmark::State& state) {
    if (!SameCopies(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = NextDatabase("chunked");
        sqlite3* db = MakePeerDatabase(path);
        sqlite3_stmt* chunk = PrepareChunk(db);
        state.ResumeTiming();
        CopyInChunks(db, chunk);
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
