// Compacting a database of about 200 MB (740,000 records of German names,
// places and descriptions from a fixed seed, a third of them deleted at
// random) in place through the engine's CompactDatabase: the checked,
// synced copy by VACUUM INTO and its swap under the database's name.  The
// peers, on a plain SQLite connection with the layer's collation: VACUUM
// INTO and an fsync of the output alone (NoCheckNoSwap), and the same
// around it as ours does (CheckedSwap: the lock file locked, the copy's
// records counted and its integrity checked, the copy synced and renamed
// over the database, the folder synced), the one to hold ours against.  Each iteration starts from
// a fresh copy of the fixture (not timed).  Before timing, each compaction
// runs once and all must keep the fixture's records, field for field.
// Compare the times; the counters give the input and output sizes in MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Platform/ado/AdoSqlite.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/SqliteTableCompare.h"
#include "bench/support/WorkMismatch.h"

namespace {

namespace ado = platform::ado;
using Bstr = bench_support::Text;

constexpr int kRecords = 740000;
constexpr unsigned kSeed = 20240611;

const char* const kFirstNames[] = {"J\xC3\xBCrgen", "Bj\xC3\xB6rn", "K\xC3\xA4the", "G\xC3\xBCnther", "Mathias",
                                   "S\xC3\xB6ren", "J\xC3\xB6rg",   "Heinz",        "\xC3\x84nne",    "Ulrike",
                                   "Wolfgang",    "B\xC3\xA4rbel"};
const char* const kLastNames[] = {"M\xC3\xBCller", "Sch\xC3\xA4" "fer", "Wei\xC3\x9F", "Gr\xC3\xB6\xC3\x9F" "er",
                                  "K\xC3\xB6hler", "Becker",             "H\xC3\xB6" "fer", "Schr\xC3\xB6" "der",
                                  "Fu\xC3\x9F",    "Kr\xC3\xA4mer",      "Zimmermann",     "\xC3\x96zt\xC3\xBCrk"};
const char* const kPlaces[] = {"M\xC3\xBCnchen", "K\xC3\xB6ln", "D\xC3\xBCsseldorf", "N\xC3\xBCrnberg", "Gie\xC3\x9F" "en",
                               "L\xC3\xBC" "beck", "Hamburg", "Saarbr\xC3\xBC" "cken"};
const char* const kWords[] = {"Urlaub", "am",   "Strand", "mit",  "Gro\xC3\x9F" "eltern", "im",  "Fr\xC3\xBChling",
                              "Gl\xC3\xBC" "ck", "\xC3\xBC" "ber", "den", "Bergen", "sch\xC3\xB6n", "Stra\xC3\x9F" "e"};

template <std::size_t N>
const char* Pick(const char* const (&list)[N], std::mt19937& random) {
    return list[random() % N];
}

void Run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// The fixture database, made once: its table through the engine (so the
// schema and its collation are the layer's), the records on a plain
// connection.
struct Fixture {
    Fixture() {
        if (!folder.ok()) return;
        IADOEngine* engine = nullptr;
        if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
        IADODatabase* made = nullptr;
        if (FAILED(engine->CreateDatabase(Bstr(path), &made))) abort();
        IADOTable* table = nullptr;
        if (FAILED(made->AddTable(Bstr("Bilder"), &table))) abort();
        if (FAILED(table->AddField(Bstr("Name"), 0, 255, 1)) || FAILED(table->AddField(Bstr("Ort"), 0, 255, 0)) ||
            FAILED(table->AddField(Bstr("Beschreibung"), 0, 255, 0)) || FAILED(table->AddField(Bstr("Groesse"), 1, 0, 0)))
            abort();
        table->Release();
        made->Release();
        engine->Release();

        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || ado::RegisterTextCollation(db) != SQLITE_OK) abort();
        std::mt19937 random(kSeed);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO Bilder (\"$ID$\", Name, Ort, Beschreibung, Groesse) VALUES (?, ?, ?, ?, ?)",
                               -1, &insert, nullptr) != SQLITE_OK)
            abort();
        Run(db, "BEGIN");
        for (int id = 0; id < kRecords; ++id) {
            const std::string name = std::string(Pick(kFirstNames, random)) + " " + Pick(kLastNames, random);
            std::string text;
            while (text.size() < 180) text += std::string(Pick(kWords, random)) + " ";
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, Pick(kPlaces, random), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, static_cast<int>(random() % 20000000));
            if (sqlite3_step(insert) != SQLITE_DONE) abort();
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Run(db, "COMMIT");
        // A third of the records, drawn from the same seed, go.
        std::vector<int> ids(kRecords);
        for (int id = 0; id < kRecords; ++id) ids[id] = id;
        std::shuffle(ids.begin(), ids.end(), random);
        sqlite3_stmt* remove = nullptr;
        if (sqlite3_prepare_v2(db, "DELETE FROM Bilder WHERE \"$ID$\" = ?", -1, &remove, nullptr) != SQLITE_OK) abort();
        Run(db, "BEGIN");
        for (int i = 0; i < kRecords / 3; ++i) {
            sqlite3_bind_int(remove, 1, ids[i]);
            if (sqlite3_step(remove) != SQLITE_DONE) abort();
            sqlite3_reset(remove);
        }
        sqlite3_finalize(remove);
        Run(db, "COMMIT");
        Run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
        ready = true;
    }

    bench_support::OrdavestBenchFolder folder{"compaction"};
    std::string path = folder / "fixture.mdb";
    bool ready = false;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) abort();
    close(fd);
}

void SyncFolder(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) abort();
    close(fd);
}

// A fresh, durable copy of the fixture under `path`, with no side files.
void FreshCopy(const std::string& path) {
    for (const char* suffix : {"", ".sem", ".struct", ".journal", ".safe", "-comp.mdb", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    std::filesystem::copy_file(TheFixture().path, path);
    SyncFile(path);
}

void Sizes(benchmark::State& state, const std::string& output) {
    state.counters["input_MB"] = static_cast<double>(std::filesystem::file_size(TheFixture().path)) / 1e6;
    state.counters["output_MB"] = static_cast<double>(std::filesystem::file_size(output)) / 1e6;
}

// Ours: the database at `path` compacted in place.
void CompactOurs(IADOEngine* engine, const std::string& path) {
    if (engine->CompactDatabase(Bstr(path)) != S_OK) abort();
}

// A connection to `path` with the layer's collation.
sqlite3* OpenWithCollation(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK || ado::RegisterTextCollation(db) != SQLITE_OK)
        abort();
    return db;
}

void VacuumInto(sqlite3* db, const std::string& output) {
    sqlite3_stmt* vacuum = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr) != SQLITE_OK) abort();
    sqlite3_bind_text(vacuum, 1, output.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(vacuum) != SQLITE_DONE) abort();
    sqlite3_finalize(vacuum);
}

// The peer's bare compaction: VACUUM INTO `output` and its fsync.
void VacuumIntoSynced(const std::string& path, const std::string& output) {
    sqlite3* db = OpenWithCollation(path, SQLITE_OPEN_READWRITE);
    VacuumInto(db, output);
    sqlite3_close(db);
    SyncFile(output);
}

sqlite3_int64 OneNumber(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW)
        abort();
    const sqlite3_int64 value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The peer doing what ours does around the copy: the database's lock file
// locked for the run, VACUUM INTO a copy beside the database, the copy's
// records counted against the database's and its integrity checked, the
// copy synced, renamed over the database (which keeps a second name until
// then), and the folder synced.
void VacuumIntoCheckedSwap(const std::string& path) {
    const std::string copy = path + "-comp.mdb", safe = path + ".safe";
    const int lock = open((path + ".sem").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_len = 1;
    if (lock < 0 || fcntl(lock, F_OFD_SETLK, &byte) != 0) abort();
    sqlite3* db = OpenWithCollation(path, SQLITE_OPEN_READWRITE);
    VacuumInto(db, copy);
    sqlite3* made = OpenWithCollation(copy, SQLITE_OPEN_READONLY);
    const std::string count = "SELECT count(*) FROM Bilder";
    sqlite3_stmt* check = nullptr;
    if (OneNumber(db, count) != OneNumber(made, count) ||
        sqlite3_prepare_v2(made, "PRAGMA integrity_check(1)", -1, &check, nullptr) != SQLITE_OK ||
        sqlite3_step(check) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
        abort();
    sqlite3_finalize(check);
    sqlite3_close(made);
    sqlite3_close(db);
    if (link(path.c_str(), safe.c_str()) != 0) abort();
    SyncFile(copy);
    if (rename(copy.c_str(), path.c_str()) != 0) abort();
    SyncFolder(std::filesystem::path(path).parent_path().string());
    if (unlink(safe.c_str()) != 0) abort();
    close(lock);
}

// Once for the three benchmarks, before timing: each compaction made once
// on a fresh copy; "" when every result holds the fixture's records, field
// for field, else the first difference.
const std::string& CompactionsDiffer() {
    static const std::string difference = [] {
        const std::string ours = TheFixture().folder / "check-ours.mdb", bare = TheFixture().folder / "check-peer.mdb",
                          bareOutput = TheFixture().folder / "check-peer-out.mdb",
                          swapped = TheFixture().folder / "check-swap.mdb";
        IADOEngine* engine = nullptr;
        if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
        FreshCopy(ours);
        CompactOurs(engine, ours);
        engine->Release();
        FreshCopy(bare);
        std::filesystem::remove(bareOutput);
        VacuumIntoSynced(bare, bareOutput);
        FreshCopy(swapped);
        VacuumIntoCheckedSwap(swapped);
        const std::vector<std::string> columns = {"$ID$", "Name", "Ort", "Beschreibung", "Groesse"};
        std::string found = bench_support::TableDifference(ours, bareOutput, "Bilder", columns);
        if (found.empty()) found = bench_support::TableDifference(ours, swapped, "Bilder", columns);
        if (found.empty()) found = bench_support::TableDifference(ours, TheFixture().path, "Bilder", columns);
        for (const std::string& path : {ours, bare, bareOutput, swapped}) {
            for (const char* suffix : {"", ".sem", ".safe", "-comp.mdb", "-wal", "-shm"})
                std::filesystem::remove(path + suffix);
        }
        return found;
    }();
    return difference;
}

// False, the benchmark stopped, when there is no fixture or the
// compactions' results differ.
bool ReadyAndSame(benchmark::State& state) {
    if (!TheFixture().ready) {
        state.SkipWithError("no fixture");
        return false;
    }
    if (CompactionsDiffer().empty()) return true;
    benchsupport::StopOnMismatch(state, "the compacted databases differ: " + CompactionsDiffer());
    return false;
}

void BM_CompactDatabase(benchmark::State& state) {
    if (!ReadyAndSame(state)) return;
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) abort();
    const std::string path = TheFixture().folder / "ours.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(path);
        state.ResumeTiming();
        CompactOurs(engine, path);
    }
    engine->Release();
    Sizes(state, path);
}
BENCHMARK(BM_CompactDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// VACUUM INTO and the output's fsync only: no check of the copy, no swap.
void BM_VacuumIntoPeer_NoCheckNoSwap(benchmark::State& state) {
    if (!ReadyAndSame(state)) return;
    const std::string path = TheFixture().folder / "peer.mdb";
    const std::string output = TheFixture().folder / "peer-out.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(path);
        std::filesystem::remove(output);
        state.ResumeTiming();
        VacuumIntoSynced(path, output);
    }
    Sizes(state, output);
}
BENCHMARK(BM_VacuumIntoPeer_NoCheckNoSwap)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The like-with-like peer: the copy checked, synced and swapped in as ours.
void BM_VacuumIntoPeer_CheckedSwap(benchmark::State& state) {
    if (!ReadyAndSame(state)) return;
    const std::string path = TheFixture().folder / "peer-swap.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(path);
        state.ResumeTiming();
        VacuumIntoCheckedSwap(path);
    }
    Sizes(state, path);
}
BENCHMARK(BM_VacuumIntoPeer_CheckedSwap)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
