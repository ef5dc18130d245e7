#pragma once
// The locals of one repair run that live across its phases (the engine's
// members hold the rest): the three paths, the restart point read at the
// start, the last step's result and whether the last guarded step threw,
// what the in-place repair made of the copy, the census per table and the
// tables a damaged page cut short (for the run's totals).
// One object per RepairDatabase call, on the server's thread.
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"
#include "Sources/TraceLog.h"
#include "Sources/WyString.h"
#include "Tools/Ordavest/database/TextConversions.h"
#include "Tools/Ordavest/maintenance/RepairBackend.h"

// One trace line of the run into `log` at the log's own level; an exception
// while writing it is logged as "Exception in logging" and the run goes on.
#define REPAIR_TRACE(log, ...)                                                  \
    do {                                                                        \
        try {                                                                   \
            (log).Format(-1, __VA_ARGS__);                                      \
        } catch (...) {                                                         \
            TraceLog::sf_LogException(__LINE__, "Tools/Ordavest/ADOEngine");    \
        }                                                                       \
    } while (0)

struct RepairRunState {
    WyString strDatabase;     // the damaged database, as the client named it
    WyString strOldCopy;      // "<db>.oldXXXXXXXX": this run's source
    WyString strNewDatabase;  // "<db>.new": the target
    int nStartTable = 0;      // restart point read from the restart file
    int nStartRecord = 0;
    HRESULT hr = S_OK;        // result of the last step that reports one
    bool bException = false;  // the last guarded step threw
    // The in-place repair of the copy, when it ran and succeeded.
    bool bRepairedInPlace = false;
    RepairedFile repaired;
    // Why the in-place repair could not rebuild the copy (its first record).
    std::string sourceProblem;
    // The records of each table of the list in the source, by table number
    // from 1 (-1: not in the source), as the census counted them.
    std::vector<long long> census;
    // The quanta count of the restart file, as the rebuild keeps it.
    int nQuantaCount = -1;
    // The tables (by number) whose read a damaged page ended.
    std::vector<int> tablesCutShort;

    // "EXCEPTION" or "ERROR", for the failure texts.
    const char* Kind() const { return bException ? "EXCEPTION" : "ERROR"; }
};

// The largest restart record a run resumes after: the record after it must
// still be countable.
constexpr int kRepairLastRestartRecord = 2147483646;

// Records written into the staging table before they are moved into the
// target table together.
constexpr int kRepairQuantumSize = 128;
// The rebuild asks whether the target needs compaction every this many
// records of a table (16 quanta).
constexpr int kRepairCompactionCheck = 16 * kRepairQuantumSize;
