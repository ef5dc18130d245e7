// The repair run over a database of 1,000,000 records (one table: Name
// text, Size long, Key GUID), in process as the server runs it, against the
// sqlite3 shell dumping the same file and loading the dump into a new one
// ("sqlite3 old .dump | sqlite3 new", both with the layer's text order
// loaded as a module; Debian 12's shell has no working ".recover": its
// library lacks the page reader that needs).  Both again over a copy whose
// table has one leaf page in the middle overwritten, counting the rows each
// recovers ("rows"; the shell's dump of it reads past the damage backwards,
// and its closing ROLLBACK is made a COMMIT so that the reload keeps them).
// Before timing, each side runs once on the file: on the sound file both
// must carry every record of it, field for field; on the damaged one every
// record either recovers must be the source's as it was.  Then a quantum's
// commit (NextQuantum of 128 staged records), a restart-point write (synced
// replacement) and the point a quantum writes (in place, unsynced), each
// timed alone.
//
// The pairs run with manual (wall) time; "cpu_s" is the CPU time of the
// process and the shells it waited for, per iteration.  Compare the pair's
// times and cpu_s; items_per_second is records per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/SqliteTableCompare.h"
#include "bench/support/WorkMismatch.h"

extern char** environ;

namespace {

namespace ado = platform::ado;
using Bstr = bench_support::Text;

// 1,000,000; OZMAR_REPAIR_BENCH_RECORDS may ask for fewer (a quick look:
// every quantum writes the restart file twice, each a synced replacement).
const int kRecords = [] {
    const char* asked = std::getenv("OZMAR_REPAIR_BENCH_RECORDS");
    const int records = asked != nullptr ? std::atoi(asked) : 0;
    return records > 0 && records < 1000000 ? records : 1000000;
}();

bench_support::OrdavestBenchFolder& Folder() {
    static bench_support::OrdavestBenchFolder folder("repair");
    return folder;
}

// The CPU seconds of this process and of its waited-for children.
double CpuSeconds() {
    double seconds = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

// Makes the source database (once) through the layer, with its structure
// file; the path.
const std::string& Source() {
    static const std::string path = [] {
        const std::string file = Folder() / "Rera.mdb";
        ado::Connection connection;
        ado::Catalog catalog;
        if (FAILED(catalog.Create(file, connection))) abort();
        ado::Tables tables;
        if (FAILED(catalog.GetTables(tables))) abort();
        ado::Table table;
        table.PutName("Img");
        table.GetColumns().Append("$ID$", ado::adInteger, 0);
        table.GetColumns().Append("Name", ado::adVarWChar, 40);
        table.GetColumns().Append("Size", ado::adInteger, 0);
        table.GetColumns().Append("Key", ado::adGUID, 0);
        ado::Index key;
        key.Name = "PrimaryKey";
        key.PrimaryKey = key.Unique = true;
        key.Columns.push_back({"$ID$", false});
        table.GetIndexes().Append(key);
        if (FAILED(tables.Append(table))) abort();
        if (FAILED(connection.Execute("BEGIN"))) abort();
        char guid[40];
        for (int i = 0; i < kRecords; ++i) {
            std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012X}", static_cast<unsigned>(i * 7919u),
                          static_cast<unsigned>(i));
            if (FAILED(connection.ExecuteBound("INSERT INTO Img (\"$ID$\", Name, Size, Key) VALUES (?, ?, ?, ?)",
                                               {ado::FieldValue::Integer(i * 2 + 1),
                                                ado::FieldValue::Text("Picture " + std::to_string(i)),
                                                ado::FieldValue::Integer(i % 5000), ado::FieldValue::Text(guid)})))
                abort();
        }
        if (FAILED(connection.Execute("COMMIT"))) abort();
        connection.Close();
        FILE* structure = std::fopen((file + ".struct").c_str(), "wb");
        std::fputs("TABLE(Img)\r\n~TABLE(Img):FIELD(Name,0,40,1)\r\n~TABLE(Img):FIELD(Size,1,0,0)\r\n"
                   "~TABLE(Img):FIELD(Key,5,0,0)\r\n",
                   structure);
        std::fclose(structure);
        return file;
    }();
    return path;
}

// A copy of the source whose table has the first leaf page at or after the
// middle of the file overwritten (made once).
const std::string& DamagedSource() {
    static const std::string path = [] {
        const std::string file = Folder() / "Damaged.mdb";
        std::filesystem::copy_file(Source(), file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(Source() + ".struct", file + ".struct",
                                   std::filesystem::copy_options::overwrite_existing);
        std::FILE* stream = std::fopen(file.c_str(), "r+b");
        unsigned char header[100];
        if (std::fread(header, 1, 100, stream) != 100) abort();
        std::size_t pageSize = header[16] << 8 | header[17];
        if (pageSize == 1) pageSize = 65536;
        const std::size_t pages = std::filesystem::file_size(file) / pageSize;
        for (std::size_t page = pages / 2; page < pages; ++page) {
            std::fseek(stream, static_cast<long>(page * pageSize), SEEK_SET);
            const int type = std::fgetc(stream);
            if (type != 0x0D) continue;  // a table's leaf
            const std::string garbage(pageSize, '\xFF');
            std::fseek(stream, static_cast<long>(page * pageSize), SEEK_SET);
            std::fwrite(garbage.data(), 1, garbage.size(), stream);
            break;
        }
        std::fclose(stream);
        return file;
    }();
    return path;
}

// Removes what earlier runs left beside `database`.
void RemoveRunFiles(const std::string& database) {
    const std::string name = std::filesystem::path(database).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(Folder().path())) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(name + ".old", 0) == 0 || file.rfind(name + ".new", 0) == 0 || file == name + ".status")
            std::filesystem::remove(entry.path());
    }
}

long CountRows(const std::string& database) {
    ado::Connection connection;
    if (FAILED(connection.Open(database))) return -1;
    ado::Recordset rows;
    ado::FieldValue count;
    if (FAILED(connection.OpenRecordset("SELECT count(*) AS n FROM Img", {}, rows)) || rows.IsEOF() ||
        FAILED(rows.GetCollect("n", count)))
        return -1;
    connection.Close();
    return static_cast<long>(count.integer);
}

// Takes the quit messages the repair posts to this thread.
void DropQuitMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

bool SameRepairs(benchmark::State& state, const std::string& database);

void RepairRun(benchmark::State& state, const std::string& database) {
    if (!SameRepairs(state, database)) return;
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    long rows = 0;
    for (auto _ : state) {
        RemoveRunFiles(database);
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = engine->RepairDatabase(Bstr(database));
        const auto end = std::chrono::steady_clock::now();
        state.counters["cpu_s"] = CpuSeconds() - cpu;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        DropQuitMessages();
        if (FAILED(hr)) state.SkipWithError("the repair failed");
        rows = CountRows(database + ".new");
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * kRecords);
    engine->Release();
    // The sound file: both sides must carry every record.
    if (database == Source() && rows != kRecords) state.SkipWithError("the repair lacks records");
}

// Runs the commands as one pipe (no shell); true when the last ended with 0.
bool Pipe(std::vector<std::vector<std::string>> commands) {
    std::vector<pid_t> started;
    int input = -1;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int ends[2] = {-1, -1};
        const bool last = i + 1 == commands.size();
        if (!last && pipe(ends) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        if (!last) {
            posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, ends[0]);
            posix_spawn_file_actions_addclose(&actions, ends[1]);
        }
        if (input >= 0) posix_spawn_file_actions_addclose(&actions, input);
        std::vector<char*> argv;
        for (std::string& arg : commands[i]) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        started.push_back(pid);
        if (input >= 0) close(input);
        if (!last) close(ends[1]);
        input = last ? -1 : ends[0];
    }
    int status = 0;
    for (std::size_t i = 0; i < started.size(); ++i) {
        int ended = 0;
        if (started[i] > 0) waitpid(started[i], &ended, 0);
        if (i + 1 == started.size()) status = ended;
    }
    // A dump of a damaged file ends with an error after what it could read.
    return started.back() > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peer: the shell's dump of `database` | a filter that turns the
// closing "ROLLBACK; -- due to errors" of a damaged file's dump into COMMIT
// (else the reload keeps nothing of what the dump read) | the shell's load
// into the new file `copy`.
bool DumpAndReload(const std::string& database, const std::string& copy) {
    const std::string shell = OZMAR_SQLITE3_SHELL;
    const std::string load = std::string(".load ") + OZMAR_ADOTEXT_MODULE;
    return Pipe({{shell, "-batch", "-cmd", load, database, ".dump"},
                 {"/usr/bin/sed", "s/^ROLLBACK; -- due to errors$/COMMIT;/"},
                 {shell, "-batch", "-cmd", load, copy}});
}

// Once per source file, before timing: ours' repair and the peer's reload
// made once.  On the sound file both must hold the source's records, field
// for field; on the damaged one every record either side recovered must be
// the source's record as it was.  "" when so, else the first difference.
const std::string& RepairsDiffer(const std::string& database) {
    static std::map<std::string, std::string> differences;
    if (const auto known = differences.find(database); known != differences.end()) return known->second;
    std::string& difference = differences[database];
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    RemoveRunFiles(database);
    const HRESULT repaired = engine->RepairDatabase(Bstr(database));
    DropQuitMessages();
    engine->Release();
    const std::string ours = database + ".new", peer = database + ".check-peer";
    std::filesystem::remove(peer);
    if (FAILED(repaired)) return difference = "the repair failed";
    if (!DumpAndReload(database, peer)) return difference = "the shell failed";
    const std::vector<std::string> columns = {"$ID$", "Name", "Size", "Key"};
    if (database == Source()) {
        difference = bench_support::TableDifference(ours, peer, "Img", columns);
        if (difference.empty()) difference = bench_support::TableDifference(ours, Source(), "Img", columns);
    } else {
        using bench_support::RowMatch;
        difference = bench_support::TableDifference(ours, Source(), "Img", columns, RowMatch::kContained);
        if (difference.empty())
            difference = bench_support::TableDifference(peer, Source(), "Img", columns, RowMatch::kContained);
    }
    std::filesystem::remove(peer);
    return difference;
}

bool SameRepairs(benchmark::State& state, const std::string& database) {
    if (RepairsDiffer(database).empty()) return true;
    benchsupport::StopOnMismatch(state, "the repaired files differ: " + RepairsDiffer(database));
    return false;
}

void DumpReload(benchmark::State& state, const std::string& database) {
    if (!SameRepairs(state, database)) return;
    const std::string copy = database + ".peer";
    long rows = 0;
    for (auto _ : state) {
        std::filesystem::remove(copy);
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = DumpAndReload(database, copy);
        const auto end = std::chrono::steady_clock::now();
        state.counters["cpu_s"] = CpuSeconds() - cpu;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!ok) state.SkipWithError("the shell failed");
        rows = CountRows(copy);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The sound file: both sides must carry every record.
    if (database == Source() && rows != kRecords) state.SkipWithError("the reload lacks records");
}

void BM_Repair(benchmark::State& state) { RepairRun(state, Source()); }
void BM_Repair_PeerDumpReload(benchmark::State& state) { DumpReload(state, Source()); }
void BM_RepairDamaged(benchmark::State& state) { RepairRun(state, DamagedSource()); }
void BM_RepairDamaged_PeerDumpReload(benchmark::State& state) { DumpReload(state, DamagedSource()); }

BENCHMARK(BM_Repair)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repair_PeerDumpReload)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairDamaged)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairDamaged_PeerDumpReload)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One quantum's commit: NextQuantum moving 128 staged records into the
// target table (the staging is not timed).
void BM_QuantumCommit(benchmark::State& state) {
    // Each repetition makes the database afresh: the one before is removed
    // with its journal and side files.
    for (const auto& entry : std::filesystem::directory_iterator(Folder().path())) {
        if (entry.path().filename().string().rfind("quantum.db", 0) == 0) std::filesystem::remove(entry.path());
    }
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    IADODatabase* made = nullptr;
    if (FAILED(engine->CreateDatabase(Bstr(Folder() / "quantum.db"), &made))) abort();
    auto* database = static_cast<CADODatabase*>(made);
    TableStructure structure("Img");
    structure.AddField("Name", 0, 40, 1);
    structure.AddField("Size", 1, 0, 0);
    IADOTable* table = nullptr;
    if (FAILED(database->AddTableDontRemember("Img", &table))) abort();
    auto* destination = static_cast<CADOTable*>(table);
    if (FAILED(destination->MakeStructure(structure))) abort();
    IADOTable* staging = nullptr;
    IADOQuery* query = nullptr;
    if (database->StartQuantum(destination, structure, &staging, &query, destination) != S_OK) abort();
    const Bstr id("$ID$"), name("Name"), size("Size");
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 128; ++i, ++next) {
            auto* writer = static_cast<CADOQuery*>(query);
            writer->NewRecord(false);
            query->SetLongData(id, next);
            query->SetStringData(name, Bstr("Picture " + std::to_string(next)));
            query->SetLongData(size, next % 5000);
            writer->WriteBufferInternal(false);
        }
        state.ResumeTiming();
        bool moved = false;
        if (FAILED(database->NextQuantum(destination, structure, &staging, &query, &moved)) || !moved)
            state.SkipWithError("the quantum did not move");
    }
    bool moved = false;
    database->FinishQuantum(destination, structure, &staging, &query, &moved);
    table->Release();
    made->Release();
    engine->Release();
}
BENCHMARK(BM_QuantumCommit)->Iterations(500)->Unit(benchmark::kMicrosecond);

// One restart-point write (a new file synced and renamed over the old).
void BM_RestartPointWrite(benchmark::State& state) {
    const std::string database = Folder() / "point.db";
    int record = 0;
    for (auto _ : state) WriteRepairStatus(database.c_str(), 1, record += 128, 0, -2);
}
BENCHMARK(BM_RestartPointWrite)->Unit(benchmark::kMicrosecond);

// The restart point after a quantum (written in place, without a sync).
void BM_RestartPointAfterQuantum(benchmark::State& state) {
    const std::string database = Folder() / "quantum-point.db";
    WriteRepairStatus(database.c_str(), 1, 0, 0, -1);
    int record = 0;
    for (auto _ : state) {
        record += 128;
        WriteRepairPoint(database.c_str(), 1, record, record / 128);
    }
}
BENCHMARK(BM_RestartPointAfterQuantum)->Unit(benchmark::kMicrosecond);

}  // namespace
