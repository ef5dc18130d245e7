#include "Sources/TraceLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/kernel/Handle.h"
#include "Platform/fs/Io.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Sync.h"
#include "Platform/time/Time.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/QVRegistry.h"
#include "Sources/SystemHelpers.h"

std::atomic<int> TraceLog::sm_LogLevel{5};
HMODULE TraceLog::smTheModule = reinterpret_cast<HMODULE>(static_cast<intptr_t>(0xFFFF));
std::atomic<int> TraceLog::sm_hLogFile{-1};
std::atomic<HANDLE> TraceLog::sm_hLogLockingMutex{nullptr};
char TraceLog::sm_acFile[256] = "";
WyString TraceLog::sm_strLogDir;
char TraceLog::sm_acLogFileName[4096] = "";
char TraceLog::sm_acLastLog[4048] = "";
std::atomic<bool> TraceLog::s_bHadMessageBox{false};

namespace {

constexpr int kDefaultLevel = 5;
// Lines below this level are flushed to disk at once.
constexpr int kFlushBelow = 4;
constexpr DWORD kLockTimeout = 10000;
// The longest formatted line; longer ones are cut and marked.
constexpr int kFormatLength = 4095;
constexpr char kOverflowMarker[] = "xxx Buffer Overflow xxx ";
constexpr char kFormatError[] = "Error in formatting Parameters for Log!!!!";
constexpr char kSeparatorLine[] = "---------------------------------------------------------------";
static_assert(sizeof kSeparatorLine - 1 == 63);
constexpr std::size_t kAppendPiece = 4096;

// The longest a line of levels 0 to 3 waits for its sync inside a group.
constexpr std::chrono::milliseconds kGroupSyncDelay{100};

// This thread's sync groups: how many are open, and whether a line written
// meanwhile is not yet durable (since when).
thread_local int t_syncGroups = 0;
thread_local bool t_syncPending = false;
thread_local std::chrono::steady_clock::time_point t_pendingSince;

std::atomic<DWORD> dwCurrentTime{0};
// The day a test fixed as today, as year << 16 | month << 8 | day; 0: none.
std::atomic<std::uint32_t> g_fixedToday{0};

// Holds the log's mutex for its lifetime, when it can be taken within the
// time-out.  A mutex whose holder died is taken all the same.
class LogLock {
public:
    explicit LogLock(HANDLE mutex) : m_hMutex(mutex) {
        if (m_hMutex == nullptr) return;
        const DWORD result = WaitForSingleObject(m_hMutex, kLockTimeout);
        m_bHeld = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }
    ~LogLock() {
        if (m_bHeld) ReleaseMutex(m_hMutex);
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    bool Held() const { return m_bHeld; }

private:
    HANDLE m_hMutex;
    bool m_bHeld = false;
};

bool EqualsNoCase(const char* a, const char* b) { return WyString(a).CompareNoCase(b) == 0; }

// The first four characters of a module's file name without folder and
// extension.
std::string ModuleStem(HMODULE module) {
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return {};
    std::string_view name(path, length);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name.substr(0, 4));
}

// The log folder named by the machine settings ("Locations"/"Log" of the
// active data path), or an empty text.
WyString ConfiguredLogFolder() {
    QVRegistry machine("VOVuzarev", nullptr);
    QVIRegistry& settings = machine;
    int activePath = 0;
    settings.GetMachineKey("Datapaths", "ActivePath", 0, &activePath);
    char key[32];
    std::snprintf(key, sizeof key, "Path%d", activePath);
    WyString dataPath;
    settings.GetMachineKey("Datapaths", key, "VOVuzarev", dataPath);

    QVRegistry located("VOVuzarev", dataPath);
    QVIRegistry& locations = located;
    WyString folder;
    if (locations.GetMachineKey("Locations", "Log", folder) != QVREG_OK) folder.Empty();
    return folder;
}

// The user's own log folder, $XDG_STATE_HOME/ozmar/logs (by default
// ~/.local/state/ozmar/logs), made private when it is created; as the
// system's text with a trailing separator.
WyString PrivateLogFolder() {
    const std::string state = platform::UserStateFolder();
    makedirs(platform::SystemPath(state).c_str());
    const std::string product = state + "/ozmar";
    const std::string logs = product + "/logs";
    for (const std::string& folder : {product, logs}) platform::MakeFolder(folder, 0700);
    return WyString(platform::SystemPath(logs + "/").c_str());
}

// Opens (or creates) the log file for appending; -1 when that fails or the
// name is not a regular file.  A symbolic link is never followed.
int OpenLogFile(const char* name) {
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::ReadWrite;
    options.share = platform::FileShare::DenyNone;
    options.creation = platform::FileCreation::OpenAlways;
    options.mode = 0600;
    options.append = true;
    options.noFollow = true;
    platform::File file;
    if (file.Open(platform::NativePath(name), options) != 0) return -1;
    platform::FileStatus status;
    if (file.Status(status) != 0 || status.kind != platform::FileKind::Regular) return -1;
    return file.Release();
}

// Appends bytes to the log with the mutex held.  When the file takes only
// part of them (a full disk), that part is cut off again, so that the file
// holds whole lines only; nobody else writes while the mutex is held.
bool AppendWhole(platform::File& log, const char* data, std::size_t size) {
    std::size_t done = 0;
    if (log.Write(data, size, done) == 0) return true;
    std::uint64_t length = 0;
    if (done != 0 && log.Length(length) == 0 && length >= done) log.SetLength(length - done);
    return false;
}

// Today, or the day a test fixed.
SYSTEMTIME Today() {
    SYSTEMTIME today;
    GetLocalTime(&today);
    if (const std::uint32_t fixed = g_fixedToday.load()) {
        today.wYear = static_cast<WORD>(fixed >> 16);
        today.wMonth = static_cast<WORD>((fixed >> 8) & 0xFF);
        today.wDay = static_cast<WORD>(fixed & 0xFF);
    }
    return today;
}

// The line prefix for the current time, thread and process.
std::size_t FormatPrefix(char (&prefix)[64]) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int length =
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d.%03d  %4x %4x :%4x\t", now.wHour, now.wMinute, now.wSecond,
                      now.wMilliseconds, 0u, static_cast<unsigned>(GetCurrentProcessId()),
                      static_cast<unsigned>(GetCurrentThreadId()));
    return static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof prefix) - 1));
}

// A decimal number at a position of a name, as atoi reads it, kept within int.
int NumberAt(const std::string& name, std::size_t position) {
    const long value = std::strtol(name.c_str() + position, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Deletes a file of the log folder when it is a regular file of this user;
// links and other users' files are left alone.
void DeleteOwnLogFile(const std::string& name) {
    const std::string path = platform::NativePath(name);
    platform::FileStatus status;
    if (platform::LinkStatus(path, status) == 0 && status.kind == platform::FileKind::Regular && status.ownedByUser)
        platform::RemoveFile(path);
}

}  // namespace

void TraceLog::ReplaceLogFile(int fd) {
    // Under the mutex, so that no line is being written to the old file.
    LogLock lock(sm_hLogLockingMutex.load());
    const int old = sm_hLogFile.exchange(fd);
    if (old < 0) return;
    platform::File file = platform::File::Adopt(old);
    // Lines a sync group left pending are made durable before the file goes.
    file.DataSync();
    file.Close();
}

void TraceLog::sf_InitTrace(HMODULE module, bool startLine) {
    sm_LogLevel = kDefaultLevel;
    const std::string program = ModuleStem(nullptr);
    std::snprintf(sm_acFile, sizeof sm_acFile, "%s", program.c_str());
    smTheModule = module;
    if (EqualsNoCase(sm_acFile, "qvgu") || EqualsNoCase(sm_acFile, "qvun")) return;

    sm_strLogDir = ConfiguredLogFolder();
    const bool temporary = EqualsNoCase(sm_acFile, "zepr") || EqualsNoCase(sm_acFile, "zeps");
    if (temporary) {
        if (!EqualsNoCase(ModuleStem(module).c_str(), "ZODO")) return;
        std::snprintf(sm_acFile, sizeof sm_acFile, "ZODO");
    }
    if (temporary || sm_strLogDir.IsEmpty()) sm_strLogDir = PrivateLogFolder();

    const SYSTEMTIME today = Today();
    int keepYear = today.wYear;
    int keepMonth = today.wMonth - 1;
    if (keepMonth == 0) {
        keepMonth = 12;
        --keepYear;
    }
    TrimLogfiles(keepYear, keepMonth, today.wDay);

    const int nameLength =
        std::snprintf(sm_acLogFileName, sizeof sm_acLogFileName, "%s%s(%04d-%02d-%02d).log",
                      static_cast<const char*>(sm_strLogDir), sm_acFile, today.wYear, today.wMonth, today.wDay);
    int fd = -1;
    if (nameLength > 0 && static_cast<std::size_t>(nameLength) < sizeof sm_acLogFileName) {
        makedirs(sm_strLogDir);
        fd = OpenLogFile(sm_acLogFileName);
    }
    if (fd < 0 && !s_bHadMessageBox.exchange(true)) {
        WyString text;
        text.Format("Error creating or opening the log file %s\nLogging is disabled", sm_acLogFileName);
        MessageBoxA(nullptr, text, "Log Error", MB_OK | MB_ICONERROR);
    }
    ReplaceLogFile(fd);

    // The old handle goes first: a process started by fork must not keep
    // sharing its parent's lock, so it opens the name afresh.
    if (HANDLE old = sm_hLogLockingMutex.exchange(nullptr)) CloseHandle(old);
    const WyString mutexName = WyString(sm_acFile) + "_LogLockingMutex";
    sm_hLogLockingMutex = CreateMutexA(nullptr, FALSE, mutexName);

    if (startLine) {
        char path[PATH_MAX] = "";
        GetModuleFileNameA(module, path, sizeof path);
        TraceLog(0).Format(0, "\nStarting Program/DLL \"%s\"\r\n%s", path, "");
    }
}

void TraceLog::Write(int level, const char* text, bool withPrefix) {
    HANDLE mutex = sm_hLogLockingMutex;
    if (mutex == nullptr) return;
    LogLock lock(mutex);
    if (lock.Held()) WriteLocked(level, text, withPrefix);
}

void TraceLog::WriteLocked(int level, const char* text, bool withPrefix) {
    if (level == -1) level = m_nLevel;
    const int fd = sm_hLogFile;
    if (level >= sm_LogLevel || fd < 0) return;
    if (text == nullptr) text = "";

    char prefix[64];
    const std::size_t prefixLength = withPrefix ? FormatPrefix(prefix) : 0;
    const std::size_t textLength = std::strlen(text);
    std::string line;
    line.reserve(prefixLength + textLength + 2);
    line.append(prefix, prefixLength).append(text, textLength);

    const std::size_t kept = std::min(line.size(), sizeof sm_acLastLog - 1);
    std::memcpy(sm_acLastLog, line.data(), kept);
    sm_acLastLog[kept] = '\0';

    line.append("\r\n");
    OutputDebugStringA(line.c_str());
    platform::File log = platform::File::Wrap(fd);
    AppendWhole(log, line.data(), line.size());  // a lost line has nowhere to be reported
    if (level >= kFlushBelow) return;
    if (t_syncGroups > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!t_syncPending) {
            t_syncPending = true;
            t_pendingSince = now;
            return;
        }
        if (now - t_pendingSince < kGroupSyncDelay) return;
    }
    log.DataSync();
    t_syncPending = false;
}

TraceLog::SyncGroup::SyncGroup() { ++t_syncGroups; }

TraceLog::SyncGroup::~SyncGroup() {
    --t_syncGroups;
    sf_SyncPending();
}

void TraceLog::sf_SyncPending() {
    if (!t_syncPending) return;
    t_syncPending = false;
    HANDLE mutex = sm_hLogLockingMutex;
    if (mutex == nullptr) return;
    LogLock lock(mutex);
    const int fd = sm_hLogFile;
    if (lock.Held() && fd >= 0) platform::File::Wrap(fd).DataSync();
}

void TraceLog::Write(const char* text, bool withPrefix) { Write(-1, text, withPrefix); }

TraceLog& TraceLog::operator<<(const char* text) {
    Write(-1, text, true);
    return *this;
}

void TraceLog::Format(int level, const char* format, ...) {
    if (level == -1) level = m_nLevel;
    // Nothing would be written: spare the formatting.
    if (sm_hLogLockingMutex.load() == nullptr || sm_hLogFile < 0 || level >= sm_LogLevel) return;

    char buffer[kFormatLength + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        // The arguments do not fit their conversions (a wide text that has
        // no narrow form, for one).
        Write(0, kFormatError, true);
        return;
    }
    if (length > kFormatLength) std::memcpy(buffer, kOverflowMarker, sizeof kOverflowMarker - 1);
    Write(level, buffer, true);
}

bool TraceLog::AppendFileToLog(const char* path) {
    if (sm_hLogLockingMutex.load() == nullptr || path == nullptr) return false;
    Format(0, "%s", kSeparatorLine);
    Format(0, "Appending File %s", path);
    Format(0, "%s", kSeparatorLine);
    Format(0, "%s", kSeparatorLine);

    LogLock lock(sm_hLogLockingMutex.load());
    if (!lock.Held()) return false;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Read;
    options.share = platform::FileShare::DenyNone;
    options.creation = platform::FileCreation::OpenAlways;
    options.mode = 0600;
    platform::File source;
    if (source.Open(platform::NativePath(path), options) != 0) return false;
    platform::File log = platform::File::Wrap(sm_hLogFile);
    char piece[kAppendPiece];
    // A failing read or write ends the copy (there is nowhere to report it);
    // the pieces copied before stay.
    for (;;) {
        std::size_t got = 0;
        const int readError = source.Read(piece, sizeof piece, got);
        if (got > 0 && log.IsOpen() && !AppendWhole(log, piece, got)) break;
        if (readError != 0 || got < sizeof piece) break;
    }
    source.Close();
    Format(0, "%s", kSeparatorLine);
    Format(0, "%s", kSeparatorLine);
    return true;
}

void TraceLog::SetLogLevel(int level) { sm_LogLevel = level; }

void TraceLog::sf_SetToday(const SYSTEMTIME* today) {
    g_fixedToday = today == nullptr ? 0
                                    : static_cast<std::uint32_t>(today->wYear) << 16 |
                                          static_cast<std::uint32_t>(today->wMonth & 0xFF) << 8 |
                                          static_cast<std::uint32_t>(today->wDay & 0xFF);
}

void TraceLog::StopLogging(bool deleteFile) {
    ReplaceLogFile(-1);
    if (deleteFile && sm_acLogFileName[0] != '\0') DeleteOwnLogFile(sm_acLogFileName);
}

void TraceLog::TrimLogfiles(int year, int month, int day) {
    struct Pattern {
        const char* wildcard;
        std::size_t length;  // the least length, or the exact one
        bool exactLength;
        std::size_t yearAt, monthAt, dayAt;
        bool parenthesisAt4;
    };
    static constexpr Pattern kPatterns[] = {
        {"*.log", 20, false, 5, 10, 13, true},
        {"logs*.zip", 20, false, 5, 10, 13, true},
        {"QVG_FTP(*.log", 23, true, 8, 13, 16, false},
    };
    const std::string folder(static_cast<const char*>(sm_strLogDir));
    for (const Pattern& p : kPatterns) {
        const std::string pattern = folder + p.wildcard;
        // FindFiles lists the folder of the pattern's last component.
        const std::size_t slash = pattern.find_last_of("\\/");
        const std::string listed = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
        for (const platform::FoundFile& file : platform::FindFiles(pattern.c_str())) {
            const std::string& name = file.name;
            if (file.isDirectory) continue;
            if (p.exactLength ? name.size() != p.length : name.size() < p.length) continue;
            if (p.parenthesisAt4 && name[4] != '(') continue;
            const auto dated =
                std::make_tuple(NumberAt(name, p.yearAt), NumberAt(name, p.monthAt), NumberAt(name, p.dayAt));
            if (dated < std::make_tuple(year, month, day)) DeleteOwnLogFile(listed + name);
        }
    }
}

const char* TraceLog::GetLastLogEntry() { return sm_acLastLog; }

const char* TraceLog::LogFileName() { return sm_acLogFileName; }

void TraceLog::sf_LogException(int line, const char* file) {
    TraceLog(0).Format(0, "Exception in logging %d,%s", line, file != nullptr ? file : "");
}

DWORD animTimeGetTime() {
    const DWORD fixed = dwCurrentTime;
    return fixed != 0 ? fixed : timeGetTime();
}

void animSetTime(DWORD milliseconds) { dwCurrentTime = milliseconds; }
