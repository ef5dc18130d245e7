#pragma once
// One compaction of a database file in place: a compacted copy
// ("<db>-comp.mdb") by the first backend, else by the second, each only
// while the database's exclusive compaction lock is held (taken without
// waiting per attempt); a failed second attempt is shown in a box, with a
// retry where waiting can help.  A checked copy then takes the database's
// name while the database keeps a second name ("<db>.safe") until the swap
// is durable, so the name always holds a whole database.  Every trace line
// is guarded on its own.  Server thread; one object per call.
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

private:
    int Before(CompactionStep step);
    // The first attempt; true when it left a usable copy.
    bool FirstAttempt();
    // The second attempt: its result; sets the error text and the retry offer.
    HRESULT SecondAttempt(bool& retryOffered);
    // Takes the exclusive lock unless held: S_OK, DB_E_OBJECTOPEN or E_FAIL.
    HRESULT Lock();
    // S_OK when the copy may be swapped in, else E_FAIL with the finding.
    HRESULT CheckCopy(WyString& finding);
    HRESULT Swap(WyString& message);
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
    platform::ado::DatabaseCompactionLock m_lock;
};
