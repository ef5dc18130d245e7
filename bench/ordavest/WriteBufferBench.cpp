// Record writing.  WriteBuffer through the client and the server program
// (lock, new record, two fields, write, unlock, journal on) against
// prepared SQLite INSERTs of the same rows in one transaction, and against
// autocommit INSERTs in WAL with synchronous NORMAL (every row committed,
// as WriteBuffer commits).  The pair through the server runs 1,000, 4,000
// and 16,000 records per iteration (the growth from x1 to x16); beside the
// wall time, "CPU_us" is the CPU time per record of both processes (the
// client's and the server's for ours, this process's for the peer) and
// "ServerCPU_us" the server's part.  Once before timing, both sides write
// the same three records into fresh tables, which must then hold the same
// rows.
// The server copies a database's log into the file on a thread of its own
// (Platform/ado/AdoLogCheckpointer.h), so that the write that fills the log
// does not wait for the copy and its syncs; SQLite's autocommit does that
// copy in the committing call.  The second peer,
// BM_WriteBuffer_SqliteAutocommitWalBackgroundCheckpoint, makes the same
// autocommit INSERTs with the same arrangement, through the server's own
// checkpointer: its automatic checkpoints off, a thread with a connection of
// its own running a passive checkpoint once the log holds 1,000 frames, and
// the commit after it copying what was committed meanwhile.  Its CPU_us
// counts that thread too.
// WriteBuffer in process (the server's work for a client's new record: one
// INSERT of the record with its fields, journal on, without the round trip)
// against the autocommit INSERTs.  The in-process NewRecord +
// WriteBufferInternal without journal (the repair's path: NewRecord stores
// the blank record, the write its fields, two commits) against autocommit
// INSERTs of the blank row each followed by an autocommit UPDATE of its
// fields, and in chunks against the INSERTs in one transaction.
// WriteBuffer through the server beside 0, 1 and 5 peers that stream a
// frame of 16 MiB without end (BM_WriteBuffer_OrdavestBesideStreamingHogs),
// and beside 0 and 5 peers that connect again and again with a bad length
// prefix (BM_WriteBuffer_OrdavestBesideReconnectingBadLengths): the worst,
// the 99th percentile and the median write, the run without them the peer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoLogCheckpointer.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/ipc/UnixSocket.h"
#include "Platform/memory/HeapTuning.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/protocol/WireCodec.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/WorkMismatch.h"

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

// The parameter text of record i: its two fields Name and Count.
std::string Parms(int64_t i) { return "t0=\"s\";p0=\"" + Name(i) + "\";t1=\"i\";p1=" + std::to_string(i) + ";"; }

// The rows of "Img" in $ID$ order as text, one line a row; "" when the file
// cannot be read.
std::string TableRows(const std::string& path) {
    sqlite3* db = nullptr;
    std::string rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        ado::RegisterTextCollation(db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT \"$ID$\", \"Name\", \"Count\" FROM \"Img\" ORDER BY \"$ID$\"", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(stmt, 1);
            rows += std::to_string(sqlite3_column_int64(stmt, 0)) + "|" +
                    (name ? reinterpret_cast<const char*>(name) : "NULL") + "|" +
                    std::to_string(sqlite3_column_int64(stmt, 2)) + "\n";
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The peer's INSERT of record i with the $ID$ `id` on its prepared
// statement (the blank row with `blank`); false when it fails.
bool InsertRow(sqlite3_stmt* stmt, int64_t id, int64_t i, bool blank) {
    const std::string name = Name(i);
    sqlite3_bind_int64(stmt, 1, id);
    if (blank) {
        sqlite3_bind_text(stmt, 2, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, 0);
    } else {
        sqlite3_bind_text(stmt, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 3, i);
    }
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return done;
}

// Once per run, before timing: three records through the server and three
// autocommit INSERTs of the same fields under the $ID$s that the server
// gave, each into a fresh table; "" when both tables then hold the same
// rows, else the difference.
const std::string& WritePairDifference() {
    static const std::string difference = [] {
        WriteFixture& fixture = Fixture();
        if (!fixture.ready) return std::string("no folder or no registered server");
        const std::string ours = fixture.NewDatabase(), peer = fixture.NewDatabase();
        IADOEngine* engine = bench_support::CreateServerEngine();
        if (ours.empty() || peer.empty() || engine == nullptr) return std::string("no database or no engine");
        IADODatabase* database = nullptr;
        IADOTable* table = nullptr;
        IADOQuery* query = nullptr;
        std::string failed;
        std::vector<LONG> ids;
        if (FAILED(engine->OpenDatabase(Text(ours), &database)) || FAILED(database->GetTable(Text("Img"), &table)) ||
            FAILED(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query)))
            failed = "no query on the server";
        for (int64_t i = 1; i <= 3 && failed.empty(); ++i) {
            LONG id = 0;
            const HRESULT hr = query->WriteBuffer(1, 1, Text("Name,Count,"), Text(Parms(i)), &id);
            ids.push_back(id);
            if (hr != S_OK) {
                BSTR text = nullptr;
                query->GetErrorText(&text);
                failed = "WriteBuffer of record " + std::to_string(i) + " answered " + std::to_string(hr) +
                         " with id " + std::to_string(id) + ": " + platform::com::Cp1252FromBstr(text);
                SysFreeString(text);
            }
        }
        if (query) query->Release();
        if (table) table->Release();
        if (database) database->Release();
        const LONG server = bench_support::ServerPid(engine);
        engine->Release();
        ordavest::client::ForgetCurrentConnection();
        bench_support::WaitForServerEnd(server);
        if (!failed.empty()) return failed;

        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_open_v2(peer.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT INTO \"Img\" (\"$ID$\", \"Name\", \"Count\") VALUES (?, ?, ?)", -1, &stmt,
                               nullptr) != SQLITE_OK)
            failed = "the peer cannot prepare its INSERT";
        for (int64_t i = 1; i <= 3 && failed.empty(); ++i)
            if (!InsertRow(stmt, ids[static_cast<std::size_t>(i - 1)], i, false))
                failed = "the peer's INSERT of record " + std::to_string(i) + " failed";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (!failed.empty()) return failed;

        const std::string ourRows = TableRows(ours), peerRows = TableRows(peer);
        if (ourRows.empty() || ourRows != peerRows)
            return "the tables differ: ours\n" + ourRows + "the peer's\n" + peerRows;
        return std::string();
    }();
    return difference;
}

// Skips the case with the pair's difference; true when there is none.
bool SameWritesAsPeer(benchmark::State& state) {
    const std::string& difference = WritePairDifference();
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

// What the WriteBuffer cases time: with a query on the table "Img" of the
// database at `path`, one new record of two fields per call, with the lock
// and new-record flags; `perIteration` records per iteration.
void WriteNewRecords(benchmark::State& state, IADOEngine* engine, const std::string& path, int64_t perIteration = 1) {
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
    bool failed = false;
    for (auto _ : state) {
        for (int64_t n = 0; n < perIteration && !failed; ++n) {
            ++i;
            const Text parms(Parms(i));
            LONG id = 0;
            failed = query->WriteBuffer(1, 1, fields, parms, &id) != S_OK;
        }
        if (failed) {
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
    if (!SameWritesAsPeer(state)) return;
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
    const LONG server = bench_support::ServerPid(engine);
    const double serverStart = bench_support::ProcessCpuSeconds(server);
    const double clientStart = bench_support::OwnCpuSeconds();
    WriteNewRecords(state, engine, path, state.range(0));
    const double client = bench_support::OwnCpuSeconds() - clientStart;
    const double serverEnd = bench_support::ProcessCpuSeconds(server);
    const double records = static_cast<double>(std::max<int64_t>(state.items_processed(), 1));
    if (serverStart >= 0 && serverEnd >= 0) {
        state.counters["CPU_us"] = (client + serverEnd - serverStart) * 1e6 / records;
        state.counters["ServerCPU_us"] = (serverEnd - serverStart) * 1e6 / records;
    }
    engine->Release();
    ordavest::client::ForgetCurrentConnection();
    bench_support::WaitForServerEnd(server);
}
BENCHMARK(BM_WriteBuffer_Ordavest)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseRealTime();

// Peers of the server, each on a thread of its own, running `peer` until
// they are stopped; `sentBytes` counts the bytes they sent.
class PeerThreads {
public:
    using Peer = void (*)(const std::string& socketPath, const std::atomic<bool>& stop,
                          std::atomic<uint64_t>& sentBytes);
    PeerThreads(const std::string& socketPath, int count, Peer peer) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, socketPath, peer] { peer(socketPath, stop_, sent_); });
    }
    ~PeerThreads() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }
    PeerThreads(const PeerThreads&) = delete;
    PeerThreads& operator=(const PeerThreads&) = delete;

    uint64_t SentBytes() const { return sent_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
    std::vector<std::thread> threads_;
};

// A new non-blocking connection to the server; -1 after a pause of 1 ms
// when none can be made.
int ConnectNonBlocking(const std::string& socketPath) {
    const int fd = platform::ConnectUnixSocket(socketPath);
    if (fd >= 0 && platform::SetSocketNonBlocking(fd, true)) return fd;
    if (fd >= 0) platform::CloseSocket(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return -1;
}

// A peer that streams a frame of 16 MiB and never finishes it: a length of
// 16 MiB, then the body at full speed up to 100 bytes short of its end;
// then (or when the server closes the connection, past its share of the
// budget of partial frames) a new connection, the same again.
void StreamEndlessFrames(const std::string& socketPath, const std::atomic<bool>& stop,
                         std::atomic<uint64_t>& sentBytes) {
    std::vector<uint8_t> chunk(64 * 1024, 0x01);
    const std::size_t streamLength = ordavest::protocol::kLengthPrefix + ordavest::protocol::kMaxBody - 100;
    while (!stop) {
        const int fd = ConnectNonBlocking(socketPath);
        if (fd < 0) continue;
        const uint32_t length = ordavest::protocol::kMaxBody;  // little-endian, as the wire's
        std::memcpy(chunk.data(), &length, sizeof length);
        std::size_t offset = 0;
        bool open = true;
        while (open && !stop && offset < streamLength) {
            const std::size_t size = std::min(chunk.size(), streamLength - offset);
            const std::ptrdiff_t sent = platform::SendOnSocket(fd, chunk.data(), size);
            if (offset == 0 && sent > 0) std::memset(chunk.data(), 0x01, sizeof length);
            if (sent > 0) {
                offset += static_cast<std::size_t>(sent);
                sentBytes += static_cast<uint64_t>(sent);
                // A part of the length went: the rest of it goes first.
                if (offset < sizeof length) open = false;
            } else if (sent == 0) {
                platform::SocketWait wait{fd, platform::kSocketWritable, 0};
                platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(20));
            } else {
                open = false;
            }
        }
        platform::CloseSocket(fd);
    }
}

struct StreamingHogs : PeerThreads {
    StreamingHogs(const std::string& socketPath, int count) : PeerThreads(socketPath, count, StreamEndlessFrames) {}
};

// A peer that sends a length prefix no frame may have (FF FF FF FF), then
// 1 MiB, and connects again as soon as the server closes the connection: a
// stream of new connections that the server refuses at their first read.
void ReconnectWithBadLength(const std::string& socketPath, const std::atomic<bool>& stop,
                            std::atomic<uint64_t>& sentBytes) {
    const std::vector<uint8_t> prefix(ordavest::protocol::kLengthPrefix, 0xFF);
    const std::vector<uint8_t> chunk(64 * 1024, 0x01);
    constexpr std::size_t kBody = 1024 * 1024;
    while (!stop) {
        const int fd = ConnectNonBlocking(socketPath);
        if (fd < 0) continue;
        // The prefix goes first, alone (a new socket takes 4 bytes);
        // then the body until the server closes the connection (or all
        // of it went).
        bool open =
            platform::SendOnSocket(fd, prefix.data(), prefix.size()) == static_cast<std::ptrdiff_t>(prefix.size());
        if (open) sentBytes += prefix.size();
        std::size_t offset = 0;
        while (open && !stop && offset < kBody) {
            const std::ptrdiff_t sent =
                platform::SendOnSocket(fd, chunk.data(), std::min(chunk.size(), kBody - offset));
            if (sent > 0) {
                offset += static_cast<std::size_t>(sent);
                sentBytes += static_cast<uint64_t>(sent);
            } else if (sent == 0) {
                platform::SocketWait wait{fd, platform::kSocketWritable, 0};
                platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(20));
            } else {
                open = false;
            }
        }
        // Everything went: the close comes (a byte would never).
        while (open && !stop) {
            platform::SocketWait wait{fd, platform::kSocketReadable, 0};
            platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(20));
            if (wait.happened == 0) continue;
            uint8_t byte = 0;
            const std::ptrdiff_t got = platform::ReceiveFromSocket(fd, &byte, 1);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) open = false;
        }
        platform::CloseSocket(fd);
    }
}

struct ReconnectingBadLengths : PeerThreads {
    ReconnectingBadLengths(const std::string& socketPath, int count)
        : PeerThreads(socketPath, count, ReconnectWithBadLength) {}
};

// Another client's record writes (WriteBuffer with the lock and new-record
// flags, as BM_WriteBuffer_OrdavestBesideStreamingHogs) while
// `state.range(0)` peers of the kind `Hogs` work on the server: each write
// timed on its own.  Counters: the worst, the 99th percentile and the median
// write in ms, "CPU_us" the CPU time per write of the writing thread and the
// server (the hogs' threads not counted), "ServerCPU_us" the server's part,
// "HogMiB" what the hogs sent meanwhile.  The run with no peer is the
// baseline of the same case.
// The table holds every record written when the run ends.
template <class Hogs>
void WritesBesideHogs(benchmark::State& state) {
    constexpr int kWrites = 2000;
    WriteFixture& fixture = Fixture();
    const std::string path = fixture.ready ? fixture.NewDatabase() : std::string();
    IADOEngine* engine = path.empty() ? nullptr : bench_support::CreateServerEngine();
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* query = nullptr;
    if (engine == nullptr || FAILED(engine->OpenDatabase(Text(path), &database)) ||
        FAILED(database->GetTable(Text("Img"), &table)) ||
        FAILED(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query))) {
        state.SkipWithError("no engine or no query");
        return;
    }
    const LONG server = bench_support::ServerPid(engine);
    const Text fields("Name,Count,");
    std::vector<double> writes;
    writes.reserve(kWrites);
    int64_t i = 0;
    double serverCpu = 0, clientCpu = 0;
    uint64_t hogBytes = 0;
    for (auto _ : state) {
        Hogs hogs(ordavest::protocol::SocketPath(), static_cast<int>(state.range(0)));
        // The hogs are at work before the first write.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const uint64_t hogStart = hogs.SentBytes();
        const double serverStart = bench_support::ProcessCpuSeconds(server);
        const double clientStart = bench_support::ThreadCpuSeconds();
        for (int n = 0; n < kWrites; ++n) {
            ++i;
            const Text parms(Parms(i));
            LONG id = 0;
            const auto start = std::chrono::steady_clock::now();
            const HRESULT hr = query->WriteBuffer(1, 1, fields, parms, &id);
            writes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (hr != S_OK) {
                state.SkipWithError("WriteBuffer failed");
                break;
            }
        }
        clientCpu += bench_support::ThreadCpuSeconds() - clientStart;
        serverCpu += bench_support::ProcessCpuSeconds(server) - serverStart;
        hogBytes += hogs.SentBytes() - hogStart;
    }
    query->Release();
    table->Release();
    database->Release();
    engine->Release();
    ordavest::client::ForgetCurrentConnection();
    bench_support::WaitForServerEnd(server);
    if (state.error_occurred() || writes.empty()) return;
    const std::string rows = TableRows(path);
    if (std::count(rows.begin(), rows.end(), '\n') != i) {
        benchsupport::StopOnMismatch(state, "the table holds other records than the " + std::to_string(i) + " written");
        return;
    }
    std::sort(writes.begin(), writes.end());
    state.SetItemsProcessed(i);
    state.counters["worst_ms"] = writes.back();
    state.counters["median_ms"] = writes[writes.size() / 2];
    state.counters["p99_ms"] = writes[writes.size() * 99 / 100];
    state.counters["CPU_us"] = (clientCpu + serverCpu) * 1e6 / static_cast<double>(i);
    state.counters["ServerCPU_us"] = serverCpu * 1e6 / static_cast<double>(i);
    state.counters["HogMiB"] = static_cast<double>(hogBytes) / (1024.0 * 1024.0);
}

// Beside peers that stream endless frames of 16 MiB.
void BM_WriteBuffer_OrdavestBesideStreamingHogs(benchmark::State& state) { WritesBesideHogs<StreamingHogs>(state); }
BENCHMARK(BM_WriteBuffer_OrdavestBesideStreamingHogs)->Arg(0)->Arg(1)->Arg(5)->Iterations(1)->UseRealTime();

// Beside peers that connect again as fast as the server closes them for a
// bad length: the accepts of one turn are bounded, so they cannot keep the
// server from the writer's call.
void BM_WriteBuffer_OrdavestBesideReconnectingBadLengths(benchmark::State& state) {
    WritesBesideHogs<ReconnectingBadLengths>(state);
}
BENCHMARK(BM_WriteBuffer_OrdavestBesideReconnectingBadLengths)->Arg(0)->Arg(5)->Iterations(1)->UseRealTime();

// Prepared INSERTs of the same rows; `oneTransaction` wraps the run in one
// transaction, else each row commits in WAL with synchronous NORMAL;
// `thenUpdate` inserts the blank row ("", 0) and then updates its two
// fields by rowid, each statement committed on its own;
// `backgroundCheckpoint` hands the checkpoints to the server's own
// log checkpointer (platform::ado::LogCheckpointer).
void InsertRows(benchmark::State& state, bool oneTransaction, bool thenUpdate = false, int64_t perIteration = 1,
                bool backgroundCheckpoint = false) {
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
    std::unique_ptr<platform::ado::LogCheckpointer> checkpoints;
    if (backgroundCheckpoint) checkpoints = std::make_unique<platform::ado::LogCheckpointer>(db, path);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"Img\" (\"$ID$\", \"Name\", \"Count\") VALUES (?, ?, ?)", -1, &stmt, nullptr);
    if (thenUpdate)
        sqlite3_prepare_v2(db, "UPDATE \"Img\" SET \"Name\" = ?, \"Count\" = ? WHERE rowid = ?", -1, &update, nullptr);
    if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const double start = bench_support::OwnCpuSeconds();
    int64_t i = 0;
    for (auto _ : state) {
        for (int64_t n = 0; n < perIteration; ++n) {
            ++i;
            const std::string name = Name(i);
            if (!InsertRow(stmt, i, i, thenUpdate)) {
                state.SkipWithError("INSERT failed");
                break;
            }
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
        if (state.error_occurred()) break;
    }
    if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The thread's last checkpoint, if one runs, ends before the CPU time is
    // read.
    checkpoints.reset();
    state.counters["CPU_us"] =
        (bench_support::OwnCpuSeconds() - start) * 1e6 / static_cast<double>(std::max<int64_t>(i, 1));
    state.SetItemsProcessed(i);
    sqlite3_finalize(stmt);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

void BM_WriteBuffer_SqliteOneTransaction(benchmark::State& state) { InsertRows(state, true); }
BENCHMARK(BM_WriteBuffer_SqliteOneTransaction)->UseRealTime();

void BM_WriteBuffer_SqliteAutocommitWal(benchmark::State& state) {
    if (SameWritesAsPeer(state)) InsertRows(state, false, false, state.range(0));
}
BENCHMARK(BM_WriteBuffer_SqliteAutocommitWal)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseRealTime();

void BM_WriteBuffer_SqliteAutocommitWalBackgroundCheckpoint(benchmark::State& state) {
    if (SameWritesAsPeer(state)) InsertRows(state, false, false, state.range(0), true);
}
BENCHMARK(BM_WriteBuffer_SqliteAutocommitWalBackgroundCheckpoint)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseRealTime();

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
            query->SetLongData(countField, static_cast<LONG>(i)) != S_OK ||
            internal->WriteBufferInternal(false) != S_OK) {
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
