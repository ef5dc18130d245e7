#pragma once
// The trace log of every deliverable, and the engine clock.
//
// One log file per module name and day, "<dir><module>(yyyy-mm-dd).log",
// shared by every process that logs under that module name and guarded by
// the named mutex "<module>_LogLockingMutex"; every line also goes to the
// debugger output.  The module name is the first four characters of the
// program's file name.  A line is
//     "hh:mm:ss.mmm     0 <pid> :<tid>\t<text>\r\n"
// or, without prefix, "<text>\r\n".  A line of level L is written when L is
// below the log level (5 unless set); lines of levels 0 to 3 are also flushed
// to disk at once, or, while the writing thread holds a SyncGroup, together
// when the group ends.
//
// Statements that log go through WY_TRACE, which turns an exception raised
// while the line's arguments are evaluated into a line of its own.
#include <atomic>

#include "Platform/win32/WinTypes.h"
#include "Sources/WyString.h"

struct SYSTEMTIME;

class TraceLog {
public:
    // A writer whose own level is `level` (used where a call passes -1).
    explicit TraceLog(int level) : m_nLevel(level) {}
    virtual ~TraceLog() = default;

    // Sets up logging for the calling process: the log level back to 5, the
    // module name, the log folder from the settings, removal of logs older
    // than a month, the day's log file and the mutex.  With startLine, writes
    // a level-0 line naming the given module's file.  A second call does it
    // all again and replaces the file and the mutex.  The programs "qvgu*"
    // and "qvun*" do not log; "zepr*" and "zeps*" log only for a module
    // "ZODO*", under that name.  When the file cannot be opened, a "Log
    // Error" box is shown once per process and nothing is written.
    static void sf_InitTrace(HMODULE module, bool startLine);

    // Writes one line at `level` (-1: this writer's level), with or without
    // the time and id prefix.  Waits at most 10 s for the mutex, else drops
    // the line.
    void Write(int level, const char* text, bool withPrefix = true);
    void Write(const char* text, bool withPrefix = true);
    // Write at this writer's level, with prefix.
    TraceLog& operator<<(const char* text);

    // Writes a printf-style line with prefix.  A line longer than 4,095
    // characters is cut to 4,095, and its first 24 are replaced by
    // "xxx Buffer Overflow xxx ".  Arguments that cannot be formatted write
    // "Error in formatting Parameters for Log!!!!" at level 0 instead.
    void Format(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Copies a whole file into the log between lines of dashes, holding the
    // mutex throughout.  False when logging is not set up, the mutex cannot
    // be taken or the file cannot be opened (a missing file is created).
    bool AppendFileToLog(const char* path);

    static void SetLogLevel(int level);
    // Fixes the day that sf_InitTrace takes as today, for the file name and
    // the removal of old logs (year, month and day are used); null returns
    // to the local clock.  For tests of the date rules.
    static void sf_SetToday(const SYSTEMTIME* today);
    // Closes the log file (writes do nothing until the next sf_InitTrace);
    // with deleteFile, also deletes it.
    static void StopLogging(bool deleteFile);
    // Deletes the log files in the log folder that are dated before the
    // given day: "<4 chars>(yyyy-mm-dd)*.log", "logs(yyyy-mm-dd)*.zip" and
    // "QVG_FTP(yyyy-mm-dd).log".  Only regular files of this user go.
    static void TrimLogfiles(int year, int month, int day);
    // The last line written, prefix included when it had one.
    static const char* GetLastLogEntry();
    // The full name of the log file.
    static const char* LogFileName();

    // While a thread holds a group, its lines of levels 0 to 3 reach the file
    // at once (other processes and a later reader see them, and a process
    // that dies keeps them) but are made durable together: when the group
    // ends, or at once when the oldest line not yet durable is 100 ms old.
    // A server holds one around each call, so one sync covers the lines of
    // the call before it answers.  Groups nest; each end syncs what its
    // thread left pending.  Per thread; the object stays on its thread.
    class SyncGroup {
    public:
        SyncGroup();
        ~SyncGroup();
        SyncGroup(const SyncGroup&) = delete;
        SyncGroup& operator=(const SyncGroup&) = delete;
    };
    // Makes the lines this thread left pending durable now (a long call does
    // so between its steps).
    static void sf_SyncPending();

    // What WY_TRACE writes when a logging statement throws:
    // "Exception in logging <line>,<file>" at level 0.
    static void sf_LogException(int line, const char* file);

private:
    // Write with the mutex held; answers at once when nothing is to be written.
    void WriteLocked(int level, const char* text, bool withPrefix);
    static void ReplaceLogFile(int fd);

    int m_nLevel;

    static std::atomic<int> sm_LogLevel;
    static HMODULE smTheModule;
    static std::atomic<int> sm_hLogFile;             // -1 when no file is open
    static std::atomic<HANDLE> sm_hLogLockingMutex;  // null: never set up
    static char sm_acFile[256];                      // the module name, at most 4 characters
    static WyString sm_strLogDir;                    // put unchanged in front of the file name
    static char sm_acLogFileName[4096];
    static char sm_acLastLog[4048];
    static std::atomic<bool> s_bHadMessageBox;
};

// Logs a printf-style line at `level` through TraceLog::Format.  An exception
// thrown while the arguments are evaluated (or the line is written) is caught
// and logged as "Exception in logging <line>,<file>" at level 0.
#define WY_TRACE(level, ...)                                          \
    do {                                                              \
        try {                                                         \
            const int wyTraceLevel = (level);                         \
            TraceLog{wyTraceLevel}.Format(wyTraceLevel, __VA_ARGS__); \
        } catch (...) {                                               \
            TraceLog::sf_LogException(__LINE__, __FILE__);            \
        }                                                             \
    } while (0)

// The engine clock in milliseconds: the time set with animSetTime, or the
// multimedia timer when none is set.
DWORD animTimeGetTime();
// Sets the engine clock to a fixed time; 0 returns it to the timer.
void animSetTime(DWORD milliseconds);
