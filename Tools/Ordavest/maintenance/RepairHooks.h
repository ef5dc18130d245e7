#pragma once
// The seam through which tests fail a step of a repair run, force the
// target's compaction need, or stop the process between two steps (the
// kill table).  No hooks are installed in the server program.
//
// Process-wide; everything runs on the server's one thread and the setter
// is for tests, before the calls.
//
// The steps, in the order a run meets them.
enum class RepairStep {
    CopyDatabase,    // the damaged file is about to be copied (non-zero: the copy fails)
    Copied,          // the old copy is made
    MarkedPending,   // the restart file marks the repair as pending
    StartOver,       // the start-over point (1, 0) is written; the old target is about to go
    MeasureCompaction,  // NeedsCompaction is asked (>0: needed, 0: measure)
    CompactionStop,  // the rebuild is about to finish its quantum for a compaction
    NextRecord,      // the source query is about to move on (non-zero: the move fails)
    CopyRecord,      // a record is about to be copied (non-zero: the copy fails)
    WriteRecord,     // a staged record is about to be written (non-zero: the write fails)
    RecordWritten,   // a record is in the staging table, its quantum not yet moved
    QuantumMoved,    // a quantum is in the target table, its restart point not yet written
    PointWritten,    // the rebuild wrote a restart point (a quantum's, a table's end, the success)
};

class RepairHooks {
public:
    // Called at each step; what a non-zero answer does is told above (for
    // the other steps it is ignored).
    virtual int At(RepairStep step) = 0;

protected:
    ~RepairHooks() = default;
};

// Installs hooks (null: none) and answers the previous ones.  Not owned.
RepairHooks* SetRepairHooks(RepairHooks* hooks);
// The hooks' answer at a step; 0 without hooks.
int RepairHookAt(RepairStep step);
