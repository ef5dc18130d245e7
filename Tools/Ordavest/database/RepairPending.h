#pragma once
// The database server's one call into the database maintenance when a
// record write or an index append fails: mark a repair of the database
// (its path) as pending, so that the next repair starts from the first
// table.  The callers ignore the result.
//
// The maintenance's restart file is not built yet: until it is, the call
// writes nothing and answers -1.  Tests watch the calls by putting a
// recorder in its place.
//
//   int MarkRepairPending(const char* databasePath);
//     0 after marking, the pending table number when one is recorded
//     already; -1 while the maintenance is not built.
int MarkRepairPending(const char* databasePath);

// Replaces the call (null restores it); returns the replaced one.
using MarkRepairPendingFunction = int (*)(const char* databasePath);
MarkRepairPendingFunction SetMarkRepairPendingFunction(MarkRepairPendingFunction function);
