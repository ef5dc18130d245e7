#pragma once
// The compaction's diagnostics in the trace log: the database folder's
// "Rera*.*" entries with size and last write, and the free space there.
// Each line is written and guarded on its own; they never fail outward.
// Server thread.
#include "Sources/WyString.h"

// The bytes free to this user on the file system holding `root` (any name
// there; empty: the current folder); 0 when it cannot be measured.
double GetDiskFreeSpaceBytes(const char* root);

// Lists the folder of `path` (up to its last '\' or '/'; none: the current
// folder) and its free space.
void LogDatabaseFolder(const WyString& path);
