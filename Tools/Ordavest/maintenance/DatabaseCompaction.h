#pragma once
// One compaction of a database file in place: a compacted copy
// ("<db>-comp.mdb") by the first backend, else by the second, each only
// while the database's exclusive compaction lock is held (taken without
// waiting per attempt); a failed second attempt is shown in a box, with a
// retry where waiting can help.  A copy that passes its check (sound, the
// database's tables with as many records) then takes the database's name
// while the database keeps a second name ("<db>.safe") until the swap is
// durable; a copy that fails it is removed.  Where the file system has no
// hard links the database moves to the safety name first, and a swap killed
// between the two renames is undone by the next open or compaction
// (RestoreInterruptedSwap): the name always holds a whole database, or gets
// it back before anything else happens to it.  Every trace line is guarded
// on its own.  Server thread; one object per call.
#include <string>

#include "Platform/ado/AdoCompaction.h"
#include "Sources/TraceLog.h"
#include "Sources/WyString.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

class DatabaseCompaction {
public:
    DatabaseCompaction(CompactionBackend& first, CompactionBackend& second, CompactionHooks* hooks)
        : m_first(first), m_second(second), m_hooks(hooks) {}

    // Compacts the database `source` (its system name).  S_OK when the
    // compacted copy has taken the name; E_FAIL otherwise, with the reason
    // in `lastError`.
    HRESULT Run(const WyString& source, WyString& lastError);

    // Gives the database `database` (its system name) its content back when a
    // swap without hard links was stopped between its two renames: the name
    // missing, "<db>.safe" present.  Done under the compaction lock (one
    // try), so a compaction running in another process is left alone; the
    // compacted copy stays, for the next compaction to remove.  S_OK when
    // the name holds the database or there is nothing to give back; E_FAIL
    // with the reason in `message` otherwise.  Nothing is ever removed here.
    static HRESULT RestoreInterruptedSwap(const WyString& database, WyString& message);

private:
    int Before(CompactionStep step);
    // The first attempt; true when it left a usable copy.
    bool FirstAttempt();
    // The second attempt: its result; sets the error text and the retry offer.
    HRESULT SecondAttempt(bool& retryOffered);
    // Takes the exclusive lock unless held: S_OK, DB_E_OBJECTOPEN or E_FAIL.
    HRESULT Lock();
    // S_OK when the copy may be swapped in, else E_FAIL with the finding
    // (the copy is removed then).
    HRESULT CheckCopy(WyString& finding);
    HRESULT Swap(WyString& message);
    // Removes the copy, but only while the database has its name: without
    // it the copy may be all that is left of it.
    void RemoveCopy();

    CompactionBackend& m_first;
    CompactionBackend& m_second;
    CompactionHooks* m_hooks;

    WyString m_source;
    WyString m_destination;
    WyString m_errorText;
    std::string m_lockPath;
    // The Windows error of the failing step, whose text ends the last error
    // text (0: none known).
    unsigned long m_failingError = 0;
    // The errno value of a failing step on a file, and the step with its
    // file ("renaming '<copy>' to '<db>'"), for the reason in words.
    int m_failingErrno = 0;
    std::string m_failingStep;
    // The attempt's text ends with the layer's reason already.
    bool m_reasonGiven = false;
    platform::ado::DatabaseCompactionLock m_lock;
};
