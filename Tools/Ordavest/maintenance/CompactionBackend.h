#pragma once
// The two ways the compaction makes its compacted copy, behind one
// interface, and the seam through which tests fail a step of the
// compaction or stop the process between two steps.
//
// The backends in use are process-wide: the server's own two unless a test
// installs others (SetCompactionBackends).  Everything here runs on the
// server's one thread; the setters are for tests, before the calls.
#include <string>
#include <vector>

#include "Platform/com/Unknown.h"
#include "Sources/WyString.h"

// One error record of a failed copy: the code (an extended SQLite result
// code, an errno value for a file step, or an HRESULT) and its message.
struct CompactionRecord {
    long code = 0;
    std::string message;
};

// The description of the last failure that the database layer left for the
// thread (Windows-1252; empty when none), taken and so cleared.
std::string TakeLayerErrorDescription();

// Writes the records as the installer's error records are traced, "Rec: %d:
// %d, %x (%s)", the first eight only, each message cut to 99 characters.
// Each line is guarded on its own.
void WriteInstallerRecords(const std::vector<CompactionRecord>& records);

class CompactionBackend {
public:
    virtual ~CompactionBackend() = default;
    // Writes the compacted copy of the database `source` to the new file
    // `destination` (system names).  Called only while the compaction holds
    // the database's exclusive lock.  S_OK (or another success code) when
    // the copy is written; otherwise a failing HRESULT, with error records
    // appended for the log.  May throw; the caller takes that as a failure.
    virtual HRESULT Compact(const WyString& source, const WyString& destination,
                            std::vector<CompactionRecord>& records) = 0;
};

// The steps of one compaction call, in the order they run.
enum class CompactionStep {
    Copy,             // a backend is about to write the copy
    CheckCopy,        // the copy is written and about to be checked
    RemoveStaleSafe,  // an old safety name is about to go
    LinkSafe,         // the database is about to get the safety name too
    SyncCopy,         // the copy is about to be synced
    RenameSafe,       // without hard links: the database is about to take the safety name instead of its own
    RenameCopy,       // the copy is about to take the database's name
    SyncFolder,       // the folder is about to be synced
    RemoveSafe,       // the safety name is about to go
    Done,             // the swap is complete
};

class CompactionHooks {
public:
    // Called before each step.  For a step on a file, a non-zero errno
    // value makes the step fail with it; for the others it is ignored.
    virtual int Before(CompactionStep step) = 0;

protected:
    ~CompactionHooks() = default;
};

// The backends of the first (vacuum) and the second (backup) attempt; null
// restores the server's own.  Not owned.
void SetCompactionBackends(CompactionBackend* first, CompactionBackend* second);
CompactionBackend& FirstCompactionBackend();
CompactionBackend& SecondCompactionBackend();

// Installs hooks (null: none) and answers the previous ones.  Not owned.
CompactionHooks* SetCompactionHooks(CompactionHooks* hooks);
CompactionHooks* CurrentCompactionHooks();
