#pragma once
// Checkpoints of a connection's write-ahead log on a thread of their own.
//
// SQLite copies the log into the database file at the commit that fills it
// (1,000 pages), in that commit's call: the copy and its two syncs (the log,
// then the file) make that one commit wait for the disk.  A server that
// answers each write once it is committed would make its client wait for
// them.  Here the connection's own checkpoints stop; after a commit that
// leaves the log at kLogFrames frames or more, a thread of the checkpointer
// copies it through a connection of its own (a passive checkpoint, which
// never blocks a writer or a reader), with the same syncs.  What a commit
// makes durable is unchanged: with synchronous NORMAL a commit is in the log
// when it returns, and the log is synced before any of it is copied.
//
// The log starts again from its beginning only at a write that finds all of
// it copied.  A writer that goes on committing while the thread copies (the
// thread's checkpoint takes its syncs' time, a commit far less) always adds
// frames past what the thread copied, and the log would grow for as long as
// the writes go on.  So when the thread's checkpoint copied all the frames it
// saw, the next commit that finds the log still past the bound copies the
// rest in its own call: the frames committed meanwhile, a small part of the
// log, with the same two syncs; the next write then restarts the log.
//
// A thread that gets the processor seldom (a busy machine) falls behind the
// writes, and the log would grow again for as long as it lags.  So a commit
// that finds the log at kCatchUpFrames or more waits for the thread's
// checkpoint under way (and no further one) and then copies the log in its
// own call, as SQLite's own commit would: the log never grows much past that bound, however the
// thread is scheduled (unless a reader's snapshot holds the copy back).
//
// The thread starts with the first checkpoint that is due.  Should it not
// start, or its connection fail to open, the checkpoints run in the
// committing call again, as SQLite's own do.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace platform::ado {

class LogCheckpointer {
public:
    // The log size, in frames, from which a checkpoint runs: SQLite's own.
    static constexpr int kLogFrames = 1000;
    // The log size, in frames, from which a commit copies the log itself.
    static constexpr int kCatchUpFrames = 5 * kLogFrames;

    // Takes over the checkpoints of `db`, a connection in write-ahead-log
    // mode on the file `name` (a name SQLite opens as it is, no URI).
    LogCheckpointer(sqlite3* db, std::string name);
    // Waits for a checkpoint under way, ends the thread and gives the
    // checkpoints back to `db` (which must still be open).
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Checkpoints the thread has run (for tests).
    int Checkpoints();

private:
    static int AfterCommit(void* self, sqlite3* db, const char* schema, int frames);
    void Run();

    sqlite3* const m_db;
    const std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;   // a checkpoint is due
    int m_requestedAt = 0;   // the log's frames when one was last asked for
    int m_caughtUpAt = 0;    // the log's frames when a commit last copied it
    bool m_copying = false;  // the thread's checkpoint is under way
    int m_catchingUp = 0;    // commits waiting for it to end, to copy the log themselves
    std::condition_variable m_copied;
    bool m_stop = false;
    bool m_failed = false;   // the thread cannot checkpoint: the commits do
    // The next commit copies what the thread's checkpoint left (read by
    // every commit, hence without the mutex).
    std::atomic<bool> m_finishCopy{false};
    // A commit found the log below the bound: it restarted, and the next
    // fill is counted from nothing.
    std::atomic<bool> m_restarted{false};
    int m_checkpoints = 0;
    std::thread m_thread;
};

}  // namespace platform::ado
