#include "Platform/ado/AdoFrameWrites.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>

namespace platform::ado {

namespace {

// The size of a log frame's header, and where in it the commit size stands
// (not zero on the frame that commits).
constexpr int kHeaderBytes = 24;
constexpr int kCommitSizeAt = 4;
// The most a log file holds back: the system layer writes at most 128 KB
// in one call.
constexpr int kMostHeld = 64 * 1024;

// A file of the layer: the system layer's file follows it in the same
// block of memory.
struct FrameFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;
    // Log frames held back, side by side, and where they go: whole frames,
    // then perhaps a header whose page comes next.
    unsigned char* held;
    int heldSize;
    int heldBytes;
    sqlite3_int64 heldOffset;
    bool pageNext;
    bool commits;  // the last header held is that of the committing frame
    // The failure of a late write in a call that reports nothing, reported
    // by the next call that can.
    int lateFailure;
};

constexpr std::size_t kRealOffset = (sizeof(FrameFile) + 15) & ~static_cast<std::size_t>(15);

FrameFile* Own(sqlite3_file* file) { return reinterpret_cast<FrameFile*>(file); }

sqlite3_file* Real(sqlite3_file* file) { return Own(file)->real; }

// Writes what is held, if anything; an SQLite code.
int WriteHeld(FrameFile* file) {
    if (file->lateFailure != SQLITE_OK) {
        const int rc = file->lateFailure;
        file->lateFailure = SQLITE_OK;
        return rc;
    }
    if (file->heldBytes == 0) return SQLITE_OK;
    const int bytes = file->heldBytes;
    file->heldBytes = 0;
    file->pageNext = false;
    file->commits = false;
    return file->real->pMethods->xWrite(file->real, file->held, bytes, file->heldOffset);
}

// WriteHeld for a call that reports no failure: the next one that can does.
void WriteHeldLater(FrameFile* file) {
    if (file->heldBytes == 0) return;
    const int rc = WriteHeld(file);
    if (rc != SQLITE_OK) file->lateFailure = rc;
}

// Adds bytes after those held (the first ones at `offset`); false without
// the memory.
bool Hold(FrameFile* file, const void* data, int amount, sqlite3_int64 offset) {
    const int total = file->heldBytes + amount;
    if (total > kMostHeld) return false;
    if (file->heldSize < total) {
        int size = file->heldSize < 16384 ? 16384 : file->heldSize * 2;
        if (size < total) size = total;
        auto* grown = static_cast<unsigned char*>(sqlite3_realloc(file->held, size));
        if (grown == nullptr) return false;
        file->held = grown;
        file->heldSize = size;
    }
    if (file->heldBytes == 0) file->heldOffset = offset;
    std::memcpy(file->held + file->heldBytes, data, static_cast<std::size_t>(amount));
    file->heldBytes = total;
    return true;
}

// Holds a frame's header, its page to come; false without the memory.
bool HoldHeader(FrameFile* file, const void* header, sqlite3_int64 offset) {
    if (!Hold(file, header, kHeaderBytes, offset)) return false;
    static constexpr unsigned char kNoCommit[4] = {};
    file->pageNext = true;
    file->commits = std::memcmp(static_cast<const unsigned char*>(header) + kCommitSizeAt, kNoCommit, 4) != 0;
    return true;
}

int Close(sqlite3_file* file) {
    FrameFile* own = Own(file);
    const int written = WriteHeld(own);
    const int closed = own->real->pMethods->xClose(own->real);
    sqlite3_free(own->held);
    own->held = nullptr;
    own->heldSize = 0;
    return written != SQLITE_OK ? written : closed;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    FrameFile* own = Own(file);
    const bool follows = own->heldBytes > 0 && own->lateFailure == SQLITE_OK && amount > 0 &&
                         offset == own->heldOffset + own->heldBytes;
    if (follows && own->pageNext) {
        // The page of the last header held: the frame is whole.  The
        // committing frame writes all that is held, so nothing is held when
        // the commit is published to other connections.  Past the most held,
        // what is held goes first and the page on its own.
        if (Hold(own, data, amount, offset)) {
            own->pageNext = false;
            if (own->commits) return WriteHeld(own);
            return SQLITE_OK;
        }
    } else if (follows && own->log && amount == kHeaderBytes) {
        // The next frame's header.
        if (HoldHeader(own, data, offset)) return SQLITE_OK;
    }
    const int rc = WriteHeld(own);
    if (rc != SQLITE_OK) return rc;
    if (own->log && amount == kHeaderBytes && HoldHeader(own, data, offset)) return SQLITE_OK;
    return own->real->pMethods->xWrite(own->real, data, amount, offset);
}

// A method of the system layer's file, called once what is held is
// written (its failure is the call's).
template <auto Method, class... Args>
int AfterHeld(sqlite3_file* file, Args... args) {
    const int rc = WriteHeld(Own(file));
    return rc != SQLITE_OK ? rc : (Real(file)->pMethods->*Method)(Real(file), args...);
}

// The same for a method that reports no failure: the next call that can
// reports that of the held write.
template <auto Method, class... Args>
auto AfterHeldLater(sqlite3_file* file, Args... args) {
    WriteHeldLater(Own(file));
    return (Real(file)->pMethods->*Method)(Real(file), args...);
}

// The methods of a file, in the version of the system layer's file: SQLite
// asks for the shared-memory and fetch methods by that number.
constexpr sqlite3_io_methods MethodsOfVersion(int version) {
    using M = sqlite3_io_methods;
    return {version,
            Close,
            AfterHeld<&M::xRead, void*, int, sqlite3_int64>,
            Write,
            AfterHeld<&M::xTruncate, sqlite3_int64>,
            AfterHeld<&M::xSync, int>,
            AfterHeld<&M::xFileSize, sqlite3_int64*>,
            AfterHeld<&M::xLock, int>,
            AfterHeld<&M::xUnlock, int>,
            AfterHeld<&M::xCheckReservedLock, int*>,
            AfterHeld<&M::xFileControl, int, void*>,
            AfterHeldLater<&M::xSectorSize>,
            AfterHeldLater<&M::xDeviceCharacteristics>,
            AfterHeld<&M::xShmMap, int, int, int, void volatile**>,
            AfterHeld<&M::xShmLock, int, int, int>,
            AfterHeldLater<&M::xShmBarrier>,
            AfterHeld<&M::xShmUnmap, int>,
            AfterHeld<&M::xFetch, sqlite3_int64, int, void**>,
            AfterHeld<&M::xUnfetch, sqlite3_int64, void*>};
}

constexpr sqlite3_io_methods kMethods[] = {MethodsOfVersion(1), MethodsOfVersion(2), MethodsOfVersion(3)};

sqlite3_vfs* Base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FrameFile* own = Own(file);
    std::memset(own, 0, sizeof *own);
    own->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + kRealOffset);
    own->log = (flags & SQLITE_OPEN_WAL) != 0;
    sqlite3_vfs* base = Base(vfs);
    const int rc = base->xOpen(base, name, own->real, flags, outFlags);
    const sqlite3_io_methods* real = own->real->pMethods;
    if (real == nullptr) {
        own->base.pMethods = nullptr;
        return rc;
    }
    const int version = real->iVersion < 1 ? 1 : real->iVersion > 3 ? 3 : real->iVersion;
    own->base.pMethods = &kMethods[version - 1];
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncFolder) { return Base(vfs)->xDelete(Base(vfs), name, syncFolder); }

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return Base(vfs)->xAccess(Base(vfs), name, flags, result);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Base(vfs)->xFullPathname(Base(vfs), name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xDlOpen(Base(vfs), name); }

void DlError(sqlite3_vfs* vfs, int size, char* message) { Base(vfs)->xDlError(Base(vfs), size, message); }

void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return Base(vfs)->xDlSym(Base(vfs), library, symbol);
}

void DlClose(sqlite3_vfs* vfs, void* library) { Base(vfs)->xDlClose(Base(vfs), library); }

int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xRandomness(Base(vfs), size, out); }

int SleepFor(sqlite3_vfs* vfs, int microseconds) { return Base(vfs)->xSleep(Base(vfs), microseconds); }

int CurrentTime(sqlite3_vfs* vfs, double* now) { return Base(vfs)->xCurrentTime(Base(vfs), now); }

int GetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return Base(vfs)->xGetLastError(Base(vfs), size, message);
}

int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return Base(vfs)->xCurrentTimeInt64(Base(vfs), now);
}

sqlite3_vfs* RegisteredVfs() {
    static sqlite3_vfs vfs{};
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (base == nullptr || base->iVersion < 2 || base->xCurrentTimeInt64 == nullptr) return nullptr;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(kRealOffset) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = "ozmar-frame-writes";
    vfs.pAppData = base;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = SleepFor;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

const char* FrameWritingVfsName() {
    static sqlite3_vfs* const vfs = RegisteredVfs();
    return vfs != nullptr ? vfs->zName : nullptr;
}

}  // namespace platform::ado
