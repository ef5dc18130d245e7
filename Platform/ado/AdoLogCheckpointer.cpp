#include "Platform/ado/AdoLogCheckpointer.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace platform::ado {

namespace {

// Whether a log of `frames` frames has grown by the bound since it held
// `at` (or has restarted since).
bool GrownByTheBound(int frames, int at) {
    const int since = frames - at;
    return since <= 0 || since >= LogCheckpointer::kLogFrames;
}

}  // namespace

LogCheckpointer::LogCheckpointer(sqlite3* db, std::string name) : m_db(db), m_name(std::move(name)) {
    // Replaces the connection's automatic checkpoints (a hook of their own).
    sqlite3_wal_hook(m_db, AfterCommit, this);
}

LogCheckpointer::~LogCheckpointer() {
    sqlite3_wal_autocheckpoint(m_db, kLogFrames);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

int LogCheckpointer::Checkpoints() {
    std::lock_guard lock(m_mutex);
    return m_checkpoints;
}

int LogCheckpointer::AfterCommit(void* self, sqlite3* db, const char* schema, int frames) {
    auto* checkpointer = static_cast<LogCheckpointer*>(self);
    const bool finish = checkpointer->m_finishCopy.load(std::memory_order_relaxed) &&
                        checkpointer->m_finishCopy.exchange(false, std::memory_order_relaxed);
    if (frames < kLogFrames) {
        if (!checkpointer->m_restarted.load(std::memory_order_relaxed))
            checkpointer->m_restarted.store(true, std::memory_order_relaxed);
        return SQLITE_OK;
    }
    if (finish) {
        // The frames committed while the thread copied: with them in the
        // file the whole log is, and the next write starts it again.  (A
        // log that restarted meanwhile is below the bound: nothing to do.)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    bool failed = false;
    {
        std::unique_lock lock(checkpointer->m_mutex);
        if (checkpointer->m_restarted.exchange(false, std::memory_order_relaxed)) {
            checkpointer->m_requestedAt = 0;
            checkpointer->m_caughtUpAt = 0;
        }
        if (!checkpointer->m_failed && !checkpointer->m_thread.joinable()) {
            // The thread starts with the first checkpoint that is due: a
            // connection whose log never fills has none.
            try {
                checkpointer->m_thread = std::thread([checkpointer] { checkpointer->Run(); });
            } catch (const std::system_error&) {
                checkpointer->m_failed = true;
            }
        }
        failed = checkpointer->m_failed;
        if (!failed) {
            // A passive checkpoint beside a writer that goes on committing
            // seldom ends with the whole log copied, so the log does not
            // restart and every commit past the bound would ask again: a
            // checkpoint (and its two syncs) after nearly every write.  The
            // next one is asked for when the log has grown by the bound
            // again, or has restarted and reached it.
            if (!GrownByTheBound(frames, checkpointer->m_requestedAt)) {
                // The thread lags the writes: this commit copies the log,
                // once it is free to, and at most once per bound's growth
                // (a reader's snapshot may keep any copy from restarting it).
                if (frames < kCatchUpFrames || !GrownByTheBound(frames, checkpointer->m_caughtUpAt))
                    return SQLITE_OK;
                // The thread starts no further checkpoint while this commit
                // waits: the wait lasts one checkpoint at most.
                ++checkpointer->m_catchingUp;
                checkpointer->m_copied.wait(lock, [checkpointer] { return !checkpointer->m_copying; });
                --checkpointer->m_catchingUp;
                checkpointer->m_wanted = false;
                checkpointer->m_caughtUpAt = frames;
                checkpointer->m_finishCopy.store(false, std::memory_order_relaxed);
                // Under the mutex: the thread starts no checkpoint meanwhile.
                sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                return SQLITE_OK;
            }
            checkpointer->m_requestedAt = frames;
            checkpointer->m_wanted = true;
        }
    }
    if (failed) {
        // As SQLite's own hook does; the commit stands whatever it answers.
        sqlite3_wal_checkpoint(db, schema);
        return SQLITE_OK;
    }
    checkpointer->m_wake.notify_one();
    return SQLITE_OK;
}

void LogCheckpointer::Run() {
    sqlite3* own = nullptr;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || (m_wanted && m_catchingUp == 0); });
        if (m_stop) break;
        m_wanted = false;
        m_copying = true;
        lock.unlock();
        bool ready = own != nullptr;
        if (!ready) {
            ready = sqlite3_open_v2(m_name.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr) ==
                        SQLITE_OK &&
                    // Reading the journal mode opens the log; the syncs of a
                    // checkpoint are those of the writer's connection.
                    sqlite3_exec(own, "PRAGMA synchronous = NORMAL; PRAGMA journal_mode", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
            if (!ready) {
                sqlite3_close_v2(own);
                own = nullptr;
            }
        }
        // All the frames it saw copied: only those committed since are left
        // (a reader's snapshot that held the copy back holds the rest too).
        int log = -1, copied = -1;
        const bool whole = ready &&
                           sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) ==
                               SQLITE_OK &&
                           copied == log;
        lock.lock();
        m_copying = false;
        m_copied.notify_all();
        if (ready) {
            ++m_checkpoints;
            m_finishCopy.store(whole, std::memory_order_relaxed);
        } else {
            m_failed = true;
        }
    }
    lock.unlock();
    sqlite3_close_v2(own);
}

}  // namespace platform::ado
