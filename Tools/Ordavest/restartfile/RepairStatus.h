#pragma once
// The repair restart file "<database>.status": where the next repair of a
// database begins, whether one is pending, and how many quanta went into
// the repair target since it was last compacted.  Four decimal numbers,
// each followed by one blank: restart table (0: no repair pending), restart
// record, a reserved 0, quanta count (-1: none).  A value that cannot be
// read (no file, too few numbers, garbage) has its default 0, 0, 0, -1.
//
// A small library of its own: the database server and the design-set
// installer link it.  Plain functions; nothing is kept open or cached
// between calls, and none of them reports a failure (a file that cannot be
// written is left as it was).  A write replaces the whole file in one step
// (a new file, mode 0600, renamed over the old one), so a process killed in
// the middle leaves the old or the new point, never a mix.  The file is not
// locked: callers of one database serialise their calls (the server runs
// them all on its one thread).
//
// At the end of a run the file also holds, behind the four values, what the
// run's caller is told: after a success the totals (the records recovered
// into the target, those lost, and 1 when that loss is only a lower bound,
// else 0), and on a line of its own the run's result text (its totals per
// table, or why it failed).  Readers of the four values pass over them; the
// next write of the four values drops them.  The caller reads them there
// because the server ends with every repair run.
//
#include <string>

// `path` is the database's path as the system names it (Windows-1252, '\'
// or '/'); the restart file lies beside it.

// Reads the four values into the pointers that are not null; answers the
// restart table.
int ReadRepairStatus(const char* path, int* restartTable, int* restartRecord, int* reserved, int* quantaCount);

// Writes the four values; a quanta count of -2 keeps the stored count.
void WriteRepairStatus(const char* path, int restartTable, int restartRecord, int reserved, int quantaCount);

// Writes the four values over the existing file in place, in one write and
// without a sync: the restart point after each quantum of a running repair,
// which must not cost a synced replacement each.  A killed process leaves
// the old or the new values (one write of a few bytes); after a power loss
// the point may be an older one, which the next run resumes from (the
// target refuses the records it copies twice).  Falls back to
// WriteRepairStatus when the file cannot be opened.
void WriteRepairPoint(const char* path, int restartTable, int restartRecord, int quantaCount);

// When no repair is pending (restart table 0, or no file): stores 1, 0, 0
// and the stored count, and answers 0.  Otherwise changes nothing and
// answers the pending restart table.
int MarkRepairPending(const char* path);

// Rewrites the file with the stored first three values and the new count.
void SetRepairQuantaCount(const char* path, int quantaCount);

// Rewrites the file with the stored first three values and the count plus one.
void IncrementRepairQuantaCount(const char* path);

// The stored quanta count, -1 when there is none.
int GetRepairQuantaCount(const char* path);

// Rewrites the file with the stored four values followed by the totals and
// the result text (at most 64 KiB of it).
void WriteRepairTotals(const char* path, long long recovered, long long lost, bool lostIsLowerBound,
                       const char* result);

// Rewrites the file with the stored four values followed by the result text
// of a run that ended early (no totals).
void WriteRepairResultText(const char* path, const char* result);

// The totals behind the four values; false (both -1) when the file holds
// none.
bool ReadRepairTotals(const char* path, long long* recovered, long long* lost, bool* lostIsLowerBound = nullptr);

// The result text of the last run that ended; empty when there is none.
std::string ReadRepairResultText(const char* path);
