/*
 * Puts the rebuilt "<database>.new" in the place of the damaged database. All checks, both locks
 * and the flush come before the first change to the old files, so a failure up to there leaves the
 * damaged database as it was. Only then are the old logs removed and the rebuilt file renamed.
 */
#include "Vistolade/norvadex/RepairedDatabaseSwap.h"

#include <cerrno>
#include <cstring>

#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoTypes.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Sources/SystemHelpers.h"

namespace {

// How long the locks are tried for: the server that ran the repair ends
// right after it, and has closed both files before.
constexpr int kSwapLockTries = 50;
// The pause also follows the last try, so one lock can cost 50 pauses and the two together 100.
constexpr unsigned long kSwapLockPause = 100;

// An error while asking counts as "not there", and `kind` is written only when the name was found.
bool SwapNameExists(const std::string& native, platform::FileKind* kind = nullptr) {
    platform::FileStatus status;
    if (platform::LinkStatus(native, status) != 0) return false;
    if (kind != nullptr) *kind = status.kind;
    return true;
}

// Takes the exclusive lock of the database at `native`, trying for a while.
bool LockForSwap(platform::ado::DatabaseCompactionLock& lock, const std::string& native, const std::string& shown,
                 std::string& reason) {
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < kSwapLockTries; ++attempt) {
        hr = lock.TryAcquire(native + ".sem");
        // Only "open elsewhere" is worth waiting for; success or another error ends the loop at
        // once.
        if (hr != platform::ado::DB_E_OBJECTOPEN) break;
        utilSleep(kSwapLockPause);
    }
    if (SUCCEEDED(hr)) return true;
    reason = hr == platform::ado::DB_E_OBJECTOPEN ? "\"" + shown + "\" is open in another program"
                                                  : "the lock file \"" + shown + ".sem\" cannot be used";
    return false;
}

std::string SwapFailure(const char* what, const std::string& shown, int error) {
    return std::string(what) + " \"" + shown + "\": " + std::strerror(error);
}

}  // namespace

bool SwapInRepairedDatabase(const std::string& database, std::string& reason) {
    const std::string native = platform::NativePath(database);
    const std::string rebuilt = native + ".new";
    const std::string shownRebuilt = database + ".new";

    platform::FileKind kind = platform::FileKind::Other;
    if (!SwapNameExists(rebuilt, &kind)) {
        reason = "the repair left no rebuilt database \"" + shownRebuilt + "\"";
        return false;
    }
    if (kind != platform::FileKind::Regular) {
        reason = "\"" + shownRebuilt + "\" is no file";
        return false;
    }

    // Both locks are declared at this level so that they last through the rename.
    platform::ado::DatabaseCompactionLock damagedLock;
    platform::ado::DatabaseCompactionLock rebuiltLock;
    if (!LockForSwap(damagedLock, native, database, reason) ||
        !LockForSwap(rebuiltLock, rebuilt, shownRebuilt, reason)) {
        return false;
    }
    // A log beside the rebuilt file holds part of it: the server did not
    // close it, and the file alone is not the database.
    if (SwapNameExists(rebuilt + "-wal")) {
        reason = "\"" + shownRebuilt + "\" was not closed (its write-ahead log is still there)";
        return false;
    }

    {
        // The rebuilt content is flushed before the rename, so that the database's name does not
        // come to stand for data not yet on disk.
        platform::File file;
        platform::FileOpenOptions options;
        options.access = platform::FileAccess::ReadWrite;
        int error = file.Open(rebuilt, options);
        if (error == 0) error = file.Sync();
        if (error != 0) {
            reason = SwapFailure("cannot write", shownRebuilt, error);
            return false;
        }
    }
    // These logs belong to the damaged file and would otherwise lie beside the new one under its
    // name. One that does not exist is no failure.
    for (const char* log : {"-wal", "-shm"}) {
        const int error = platform::RemoveFile(native + log);
        if (error != 0 && error != ENOENT) {
            reason = SwapFailure("cannot remove", database + log, error);
            return false;
        }
    }
    if (const int error = platform::RenameFile(rebuilt, native); error != 0) {
        reason = SwapFailure("cannot rename", shownRebuilt, error);
        return false;
    }
    // The rename has already taken effect, so the result stays true whatever this flush does.
    platform::SyncFolderOf(native);
    return true;
}
