// Record writing.  WriteBuffer through the client (lock, new record, two
// fields, write, unlock, journal on) against prepared SQLite INSERTs of the
// same rows in one transaction, and against autocommit INSERTs in WAL with
// synchronous NORMAL (every row committed, as WriteBuffer commits).
// WriteBuffer in process (the server's work for a client's new record: one
// INSERT of the record with its fields, journal on, without the round trip)
// against the autocommit INSERTs.  The in-process NewRecord +
// WriteBufferInternal without journal (the repair's path: NewRecord stores
// the blank record, the write its fields, two commits) against autocommit
// INSERTs of the blank row each followed by an autocommit UPDATE of its
// fields, and in chunks against the INSERTs in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/kernel/HeapTuning.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "bench/support/OrdavestBenchServer.h"

namespace {

namespace ado = platform::ado;

using bench_support::Text;

struct WriteFixture {
    // The in-process cases do the server's work: with its heap setting.
    WriteFixture() { platform::KeepFreedHeapMemory(32u * 1024 * 1024); }

    bench_support::OrdavestBenchFolder folder{"ordavest-write-"};
    bool ready = folder.ok() && bench_support::RegisterOrdavestServer();
    int databases = 0;

    // A new database with the empty table "Img": "$ID$", Name, Count.
    std::string NewDatabase() {
        const std::string path = folder / ("write" + std::to_string(++databases) + ".db");
        ado::Connection connection;
        ado::Catalog catalog;
        if (FAILED(catalog.Create(path, connection))) return {};
        ado::Tables tables;
        catalog.GetTables(tables);
        ado::Table table;
        table.PutName("Img");
        table.GetColumns().Append("$ID$", ado::adInteger, 0);
        table.GetColumns().Append("Name", ado::adVarWChar, 30);
        table.GetColumns().Append("Count", ado::adInteger, 0);
        ado::Index key;
        key.Name = "PrimaryKey";
        key.PrimaryKey = key.Unique = true;
        key.Columns.push_back({"$ID$", false});
        table.GetIndexes().Append(key);
        if (FAILED(tables.Append(table))) return {};
        return path;
    }
};

// The fixture, its folder set as the environment again (cases run between
// may have set theirs).
WriteFixture& Fixture() {
    static WriteFixture fixture;
    fixture.folder.Enter();
    return fixture;
}

std::string Name(int64_t i) { return "picture " + std::to_string(i); }

// What both WriteBuffer cases time: with a query on the table "Img" of the
// database at `path`, one new record of two fields per call, with the lock
// and new-record flags.
void WriteNewRecords(benchmark::State& state, IADOEngine* engine, const std::string& path) {
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* query = nullptr;
    if (FAILED(engine->OpenDatabase(Text(path), &database)) || FAILED(database->GetTable(Text("Img"), &table)) ||
        FAILED(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query))) {
        if (table) table->Release();
        if (database) database->Release();
        state.SkipWithError("no query");
        return;
    }
    const Text fields("Name,Count,");
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        const Text parms("t0=\"s\";p0=\"" + Name(i) + "\";t1=\"i\";p1=" + std::to_string(i) + ";");
        LONG id = 0;
        if (query->WriteBuffer(1, 1, fields, parms, &id) != S_OK) {
            state.SkipWithError("WriteBuffer failed");
            break;
        }
    }
    state.SetItemsProcessed(i);
    query->Release();
    table->Release();
    database->Release();
}

void BM_WriteBuffer_Ordavest(benchmark::State& state) {
    WriteFixture& fixture = Fixture();
    const std::string path = fixture.ready ? fixture.NewDatabase() : std::string();
    if (path.empty()) {
        state.SkipWithError("no database");
        return;
    }
    IADOEngine* engine = bench_support::CreateServerEngine();
    if (engine == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    WriteNewRecords(state, engine, path);
    const LONG server = bench_support::ServerPid(engine);
    engine->Release();
    ordavest::client::ForgetCurrentConnection();
    bench_support::WaitForServerEnd(server);
}
BENCHMARK(BM_WriteBuffer_Ordavest)->UseRealTime();

// Prepared INSERTs of the same rows; `oneTransaction` wraps the run in one
// transaction, else each row commits in WAL with synchronous NORMAL;
// `thenUpdate` inserts the blank row ("", 0) and then updates its two
// fields by rowid, each statement committed on its own.
void InsertRows(benchmark::State& state, bool oneTransaction, bool thenUpdate = false) {
    WriteFixture& fixture = Fixture();
    const std::string path = fixture.ready ? fixture.NewDatabase() : std::string();
    sqlite3* db = nullptr;
    if (path.empty() || sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("no database");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"Img\" (\"$ID$\", \"Name\", \"Count\") VALUES (?, ?, ?)", -1, &stmt, nullptr);
    if (thenUpdate)
        sqlite3_prepare_v2(db, "UPDATE \"Img\" SET \"Name\" = ?, \"Count\" = ? WHERE rowid = ?", -1, &update, nullptr);
    if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        const std::string name = Name(i);
        sqlite3_bind_int64(stmt, 1, i);
        if (thenUpdate) {
            sqlite3_bind_text(stmt, 2, "", 0, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 3, 0);
        } else {
            sqlite3_bind_text(stmt, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 3, i);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            state.SkipWithError("INSERT failed");
            break;
        }
        sqlite3_reset(stmt);
        if (thenUpdate) {
            sqlite3_bind_text(update, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, i);
            sqlite3_bind_int64(update, 3, sqlite3_last_insert_rowid(db));
            if (sqlite3_step(update) != SQLITE_DONE) {
                state.SkipWithError("UPDATE failed");
                break;
            }
            sqlite3_reset(update);
        }
    }
    if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.SetItemsProcessed(i);
    sqlite3_finalize(stmt);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

void BM_WriteBuffer_SqliteOneTransaction(benchmark::State& state) { InsertRows(state, true); }
BENCHMARK(BM_WriteBuffer_SqliteOneTransaction)->UseRealTime();

void BM_WriteBuffer_SqliteAutocommitWal(benchmark::State& state) { InsertRows(state, false); }
BENCHMARK(BM_WriteBuffer_SqliteAutocommitWal)->UseRealTime();

// The peer of NewRecord + WriteBufferInternal: the blank row, then its
// fields, two autocommit statements.
void BM_NewRecordWriteInternal_SqliteInsertThenUpdate(benchmark::State& state) { InsertRows(state, false, true); }
BENCHMARK(BM_NewRecordWriteInternal_SqliteInsertThenUpdate)->UseRealTime();

// The repair's path in process: NewRecord and WriteBufferInternal without
// journal, two fields assigned between, under one table lock; each record
// commits on its own, or (`chunk` > 0) in transactions of that many
// records, as a chunked copy commits.
void WriteInProcess(benchmark::State& state, int chunk) {
    WriteFixture& fixture = Fixture();
    const std::string path = fixture.ready ? fixture.NewDatabase() : std::string();
    IADOEngine* engine = nullptr;
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* query = nullptr;
    if (path.empty() || FAILED(CADOEngine::CreateInstance(&engine)) ||
        FAILED(engine->OpenDatabase(Text(path), &database)) || FAILED(database->GetTable(Text("Img"), &table)) ||
        FAILED(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query)) ||
        FAILED(query->TryTableLock())) {
        state.SkipWithError("no query");
        return;
    }
    auto* internal = static_cast<CADOQuery*>(query);
    ado::Connection* connection = static_cast<CADODatabase*>(database)->Connection();
    const Text nameField("Name"), countField("Count");
    int64_t i = 0;
    for (auto _ : state) {
        if (chunk > 0 && i % chunk == 0) connection->ExecuteBound("BEGIN", {});
        ++i;
        const Text name(Name(i));
        if (internal->NewRecord(false) != S_OK || query->SetStringData(nameField, name) != S_OK ||
            query->SetLongData(countField, static_cast<LONG>(i)) != S_OK || internal->WriteBufferInternal(false) != S_OK) {
            state.SkipWithError("write failed");
            break;
        }
        if (chunk > 0 && i % chunk == 0) connection->ExecuteBound("COMMIT", {});
    }
    if (chunk > 0 && i % chunk != 0) connection->ExecuteBound("COMMIT", {});
    state.SetItemsProcessed(i);
    query->TableUnlock();
    query->Release();
    table->Release();
    database->Release();
    engine->Release();
}
void BM_NewRecordWriteInternal_InProcess(benchmark::State& state) { WriteInProcess(state, 0); }
BENCHMARK(BM_NewRecordWriteInternal_InProcess)->UseRealTime();

void BM_NewRecordWriteInternal_InProcessChunksOf128(benchmark::State& state) { WriteInProcess(state, 128); }
BENCHMARK(BM_NewRecordWriteInternal_InProcessChunksOf128)->UseRealTime();

// A client's new record as the server stores it: WriteBuffer with the lock
// and new-record flags (lock, new record with its two fields stored by one
// INSERT, its journal entries, unlock), called in process.
void BM_WriteBuffer_InProcess(benchmark::State& state) {
    WriteFixture& fixture = Fixture();
    const std::string path = fixture.ready ? fixture.NewDatabase() : std::string();
    IADOEngine* engine = nullptr;
    if (path.empty() || FAILED(CADOEngine::CreateInstance(&engine))) {
        state.SkipWithError("no engine");
        return;
    }
    WriteNewRecords(state, engine, path);
    engine->Release();
}
BENCHMARK(BM_WriteBuffer_InProcess)->UseRealTime();

}  // namespace
