// Opening a database: IADOEngine::OpenDatabase and IADODatabase::GetTable of
// a file that holds the built-in tables, through the client library and the
// real server program (each iteration's releases reach the server before
// its next call, so every open makes a new database object), against the
// peer: sqlite3_open_v2 of the same file, a read of its whole schema, and
// the opened table's largest "$ID$" (GetTable reads it to number the
// table's next records).
//
// The server makes its trace lines of the call durable (one fdatasync of
// the log before it answers); the bare peer keeps no log.  The like-with-like
// peer does the same open and reads plus one appended log line made
// durable with fdatasync, and is the one to hold the traced open against;
// the open with the trace log off compares with the bare peer.  Before
// timing, one open on each side must agree on the table's largest "$ID$"
// (the file's "Img" holds one record for that).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/kernel/Resources.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/database/BuiltInStructure.h"
#include "Tools/Ordavest/database/StructureFile.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/WorkMismatch.h"

namespace {

namespace ado = platform::ado;

using OpenBenchFolder = bench_support::OrdavestBenchFolder;

// The "$ID$" of the one record in "Img".
constexpr LONG kLastId = 4710;

// The database file with every table of the built-in description: its
// fields (the last description of each), "$ID$" with "PrimaryKey", and its
// indexes.
bool MakeBuiltInDatabase(const OpenBenchFolder& folder, const std::string& path) {
    EnsureBuiltInStructureResource();
    HRSRC resource = FindResourceA(nullptr, "ZIDU_STRUCT", "STRUCT");
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    const std::string structure = folder / "built-in.struct";
    TableStructureList list;
    if (text == nullptr || !structurefile::WriteNew(structure.c_str(), text, SizeofResource(nullptr, resource)) ||
        !structurefile::Read(structure.c_str(), list))
        return false;
    ado::Connection connection;
    ado::Catalog catalog;
    ado::Tables tables;
    if (FAILED(catalog.Create(path, connection)) || FAILED(catalog.GetTables(tables))) return false;
    for (const TableStructure& description : list) {
        ado::Table table;
        table.PutName(static_cast<const char*>(description.m_strName));
        table.GetColumns().Append("$ID$", ado::adInteger, 0);
        ado::Index key{"PrimaryKey", true, true, {{"$ID$", false}}};
        table.GetIndexes().Append(key);
        std::set<std::string> made;
        for (auto field = description.m_fields.rbegin(); field != description.m_fields.rend(); ++field) {
            if (!made.insert(static_cast<const char*>(field->m_strName)).second) continue;
            const ado::DataTypeEnum type = field->m_nType == 1   ? ado::adInteger
                                           : field->m_nType == 5 ? ado::adGUID
                                           : field->m_nSize > 0  ? ado::adVarWChar
                                                                 : ado::adLongVarWChar;
            table.GetColumns().Append(static_cast<const char*>(field->m_strName), type,
                                      type == ado::adVarWChar ? field->m_nSize : 0);
        }
        for (const IndexDefinition& definition : description.m_indexes) {
            ado::Index index;
            index.Name = "x$";
            for (const WyString& column : definition.m_astrColumns) {
                if (column.IsEmpty()) continue;
                const bool descending = column[0] == '-';
                const std::string name =
                    descending ? static_cast<const char*>(column) + 1 : static_cast<const char*>(column);
                index.Name += name + "$";
                index.Columns.push_back({name, descending});
            }
            table.GetIndexes().Append(index);
        }
        if (FAILED(tables.Append(table))) return false;
    }
    // One record, so that the largest "$ID$" both sides read is a number.
    return SUCCEEDED(connection.Execute("INSERT INTO \"Img\" (\"$ID$\") VALUES (" + std::to_string(kLastId) + ")"));
}

// The peer's reads after the open: the whole schema, then the largest
// "$ID$" of "Img"; false when a statement failed.  `maxId` is -1 when
// the table is empty.
bool ReadSchemaAndLastId(sqlite3* db, int& schemaRows, LONG& maxId) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &statement, nullptr) !=
        SQLITE_OK)
        return false;
    schemaRows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++schemaRows;
    sqlite3_finalize(statement);
    statement = nullptr;
    const bool read = sqlite3_prepare_v2(db, "SELECT max(\"$ID$\") FROM \"Img\"", -1, &statement, nullptr) == SQLITE_OK &&
                      sqlite3_step(statement) == SQLITE_ROW;
    if (read)
        maxId = sqlite3_column_type(statement, 0) == SQLITE_NULL ? -1 : static_cast<LONG>(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    return read;
}

// Once for the four benchmarks, before timing: one open of the same file
// through the server and one by the peer; "" when the table's next number
// ours hands out follows the largest "$ID$" the peer reads, else the
// difference.
const std::string& OpensDiffer() {
    static const std::string difference = []() -> std::string {
        OpenBenchFolder folder{"ordavest-open-check-"};
        const std::string path = folder / "Rera.db";
        if (!folder.ok() || !bench_support::RegisterOrdavestServer() || !MakeBuiltInDatabase(folder, path))
            return "no database or server for the check";
        IADOEngine* engine = bench_support::CreateServerEngine();
        if (engine == nullptr) return "no engine for the check";
        const LONG server = bench_support::ServerPid(engine);
        LONG next = -1;
        IADODatabase* database = nullptr;
        IADOTable* img = nullptr;
        const bool opened = SUCCEEDED(engine->OpenDatabase(bench_support::Text(path), &database)) &&
                            SUCCEEDED(database->GetTable(bench_support::Text("Img"), &img)) &&
                            SUCCEEDED(img->GetIDFieldCounter(&next));
        if (img != nullptr) img->Release();
        if (database != nullptr) database->Release();
        engine->Release();
        ordavest::client::ForgetCurrentConnection();
        bench_support::WaitForServerEnd(server);
        sqlite3* db = nullptr;
        int schemaRows = 0;
        LONG maxId = -2;
        const bool read = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          ReadSchemaAndLastId(db, schemaRows, maxId);
        sqlite3_close(db);
        if (!opened || !read) return opened ? "the peer could not read the file" : "ours could not open the file";
        if (next != maxId + 1)
            return "the next \"$ID$\" of Img: ours " + std::to_string(next) + ", the peer's largest " +
                   std::to_string(maxId);
        return "";
    }();
    return difference;
}

bool SameOpens(benchmark::State& state) {
    if (OpensDiffer().empty()) return true;
    benchsupport::StopOnMismatch(state, OpensDiffer());
    return false;
}

// `traceLog` false starts the server with a log folder that cannot be made,
// so that it writes no trace lines (the figure beside the usual one).
void OpenDatabaseAndGetTable(benchmark::State& state, bool traceLog) {
    if (!SameOpens(state)) return;
    OpenBenchFolder folder{"ordavest-open-"};
    const std::string path = folder / "Rera.db";
    if (!folder.ok() || !bench_support::RegisterOrdavestServer() || !MakeBuiltInDatabase(folder, path)) {
        state.SkipWithError("no database or server");
        return;
    }
    if (!traceLog) setenv("XDG_STATE_HOME", "/proc/ordavest-bench-no-log", 1);
    IADOEngine* engine = bench_support::CreateServerEngine();
    if (engine == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    BSTR name = platform::com::BstrFromCp1252(path);
    BSTR table = platform::com::BstrFromCp1252("Img");
    const LONG server = bench_support::ServerPid(engine);
    const double clientStart = bench_support::OwnCpuSeconds();
    const double serverStart = bench_support::ProcessCpuSeconds(static_cast<pid_t>(server));
    for (auto _ : state) {
        IADODatabase* database = nullptr;
        IADOTable* img = nullptr;
        if (FAILED(engine->OpenDatabase(name, &database)) || FAILED(database->GetTable(table, &img))) {
            state.SkipWithError("open failed");
            break;
        }
        img->Release();
        database->Release();
    }
    // Both ends' CPU time per open (the server's in clock ticks, so over a
    // run of many opens).
    const double serverEnd = bench_support::ProcessCpuSeconds(static_cast<pid_t>(server));
    const double client = bench_support::OwnCpuSeconds() - clientStart;
    if (state.iterations() > 0 && serverStart >= 0 && serverEnd >= 0) {
        const double opens = static_cast<double>(state.iterations());
        state.counters["CPU_us"] = (client + serverEnd - serverStart) * 1e6 / opens;
        state.counters["ServerCPU_us"] = (serverEnd - serverStart) * 1e6 / opens;
    }
    SysFreeString(table);
    SysFreeString(name);
    engine->Release();
    ordavest::client::ForgetCurrentConnection();
    bench_support::WaitForServerEnd(server);
}
void BM_OpenDatabaseAndGetTable(benchmark::State& state) { OpenDatabaseAndGetTable(state, true); }
BENCHMARK(BM_OpenDatabaseAndGetTable)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_OpenDatabaseAndGetTable_TraceLogOff(benchmark::State& state) { OpenDatabaseAndGetTable(state, false); }
BENCHMARK(BM_OpenDatabaseAndGetTable_TraceLogOff)->Unit(benchmark::kMicrosecond)->UseRealTime();

// `logLine`: after the reads, one line appended to a log file and made
// durable, as the server does with the trace lines of a call.
void SqliteOpenAndReadTable(benchmark::State& state, bool logLine) {
    if (!SameOpens(state)) return;
    OpenBenchFolder folder{"ordavest-open-"};
    const std::string path = folder / "Rera.db";
    if (!folder.ok() || !MakeBuiltInDatabase(folder, path)) {
        state.SkipWithError("no database");
        return;
    }
    int log = -1;
    if (logLine) {
        log = open((folder / "peer.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (log < 0) {
            state.SkipWithError("no log");
            return;
        }
    }
    const std::string line = "12:00:00.000     0 4711 :4711\tCADODatabase.Init: " + path + " opened successfully\r\n";
    for (auto _ : state) {
        sqlite3* db = nullptr;
        int rows = 0;
        LONG maxId = 0;
        const bool read = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          ReadSchemaAndLastId(db, rows, maxId);
        sqlite3_close(db);
        if (!read) {
            state.SkipWithError("sqlite failed");
            break;
        }
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(maxId);
        if (log >= 0 && (write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
                         fdatasync(log) != 0)) {
            state.SkipWithError("log failed");
            break;
        }
    }
    if (log >= 0) close(log);
}
void BM_SqliteOpenAndReadTable(benchmark::State& state) { SqliteOpenAndReadTable(state, false); }
BENCHMARK(BM_SqliteOpenAndReadTable)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SqliteOpenAndReadTable_LogLineSynced(benchmark::State& state) { SqliteOpenAndReadTable(state, true); }
BENCHMARK(BM_SqliteOpenAndReadTable_LogLineSynced)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
