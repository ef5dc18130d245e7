#include "Sources/TraceLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Io.h"
#include "Platform/kernel/Process.h"
#include "Platform/kernel/Sync.h"
#include "Platform/kernel/Time.h"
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

std::atomic<DWORD> dwCurrentTime{0};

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

std::string StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;  // relative values are not valid
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
            home = found->pw_dir;
    }
    return home + "/.local/state";
}

// The user's own log folder, $XDG_STATE_HOME/ozmar/logs (by default
// ~/.local/state/ozmar/logs), made private when it is created; as the
// system's text with a trailing separator.
WyString PrivateLogFolder() {
    const std::string state = StateHome();
    makedirs(platform::SystemPath(state).c_str());
    const std::string product = state + "/ozmar";
    const std::string logs = product + "/logs";
    for (const std::string& folder : {product, logs}) ::mkdir(folder.c_str(), 0700);
    return WyString(platform::SystemPath(logs + "/").c_str());
}

// Opens (or creates) the log file for appending; -1 when that fails or the
// name is not a regular file.  A symbolic link is never followed.
int OpenLogFile(const char* name) {
    const std::string path = platform::NativePath(name);
    const int fd =
        platform::OpenDescriptor(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The line prefix for the current time, thread and process.
std::size_t FormatPrefix(char (&prefix)[64]) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int length =
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d.%03d  %4x %4x :%4x\t", now.wHour, now.wMinute,
                      now.wSecond, now.wMilliseconds, 0u, static_cast<unsigned>(GetCurrentProcessId()),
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
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        ::unlink(path.c_str());
}

}  // namespace

void TraceLog::ReplaceLogFile(int fd) {
    // Under the mutex, so that no line is being written to the old file.
    LogLock lock(sm_hLogLockingMutex.load());
    const int old = sm_hLogFile.exchange(fd);
    if (old >= 0) ::close(old);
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

    SYSTEMTIME today;
    GetLocalTime(&today);
    int keepYear = today.wYear;
    int keepMonth = today.wMonth - 1;
    if (keepMonth == 0) {
        keepMonth = 12;
        --keepYear;
    }
    TrimLogfiles(keepYear, keepMonth, today.wDay);

    const int nameLength = std::snprintf(sm_acLogFileName, sizeof sm_acLogFileName,
                                         "%s%s(%04d-%02d-%02d).log", static_cast<const char*>(sm_strLogDir),
                                         sm_acFile, today.wYear, today.wMonth, today.wDay);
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
    platform::WriteFully(fd, line.data(), line.size());  // a failure has nowhere to go
    if (level < kFlushBelow) ::fdatasync(fd);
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
    const std::string native = platform::NativePath(path);
    const int source = platform::OpenDescriptor(native.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (source < 0) return false;
    const int fd = sm_hLogFile;
    char piece[kAppendPiece];
    // A failing write drops the rest of the piece: there is nowhere to report it.
    for (;;) {
        const ssize_t n = platform::ReadFully(source, piece, sizeof piece);
        if (n > 0 && fd >= 0) platform::WriteFully(fd, piece, static_cast<std::size_t>(n));
        if (n < static_cast<ssize_t>(sizeof piece)) break;
    }
    ::close(source);
    Format(0, "%s", kSeparatorLine);
    Format(0, "%s", kSeparatorLine);
    return true;
}

void TraceLog::SetLogLevel(int level) { sm_LogLevel = level; }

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
