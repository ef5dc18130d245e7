#include "Sources/SystemHelpers.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/kernel/Handle.h"
#include "Platform/process/Process.h"
#include "Platform/time/Time.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"

namespace {

// How many AlertsToTraceLog the thread holds.
thread_local int t_alertsToTraceLog = 0;

}  // namespace

AlertsToTraceLog::AlertsToTraceLog() { ++t_alertsToTraceLog; }

AlertsToTraceLog::~AlertsToTraceLog() { --t_alertsToTraceLog; }

int VuzMessageBox(const char* text, unsigned type, unsigned /*helpId*/) {
    if (t_alertsToTraceLog > 0) {
        TraceLog{1}.Format(1, "Alert: %s", text != nullptr ? text : "");
        return platform::MessageBoxDefaultButton(type);
    }
    return MessageBoxA(GetActiveWindow(), text, "Alert", type);
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_directory(platform::NativePath(name), error);
}

}  // namespace

int checkdir(const char* base, const char* rest) {
    while (IsSeparator(*rest)) ++rest;
    if (*rest == '\0') return 0;
    const char* end = rest;
    while (*end != '\0' && !IsSeparator(*end)) ++end;

    std::string level(base);
    // Behind a bare drive prefix ("C:") the path stays relative.
    if (!level.empty() && !IsSeparator(level.back()) && level.back() != ':') level += '\\';
    level.append(rest, end);
    // An existing level (in any letter case) is used as it is; a missing one
    // is created.  A level that is a file, or that cannot be created, fails.
    if (!IsDirectory(level) && _mkdir(level.c_str()) != 0 && !IsDirectory(level)) return 1;
    return checkdir(level.c_str(), end);
}

int makedirs(const char* path) {
    if (path == nullptr || *path == '\0') return 1;
    if (_access(path, 0) == 0) return 0;

    // A drive prefix stays in front of every level (the file layer drops
    // it); a colon anywhere else is no valid name.  An absolute path starts
    // at the root of its drive.
    std::size_t prefix = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' ? 2 : 0;
    if (std::strchr(path + prefix, ':') != nullptr) return 1;
    if (IsSeparator(path[prefix])) ++prefix;
    return checkdir(std::string(path, prefix).c_str(), path + prefix);
}

Mutex::Mutex() : m_hMutex(CreateMutexA(nullptr, FALSE, nullptr)) {}

Mutex::~Mutex() {
    if (m_hMutex != nullptr) CloseHandle(m_hMutex);
}

void Mutex::LockWait() { WaitForSingleObject(m_hMutex, INFINITE); }

void Mutex::Unlock() { ReleaseMutex(m_hMutex); }

CSimpleLock::CSimpleLock() : m_dwThreadId(0), m_nCount(0) { InitializeCriticalSection(&m_cs); }

CSimpleLock::~CSimpleLock() { DeleteCriticalSection(&m_cs); }

void CSimpleLock::Entered() {
    ++m_nCount;
    m_dwThreadId = GetCurrentThreadId();
}

void CSimpleLock::Enter() {
    EnterCriticalSection(&m_cs);
    Entered();
}

void CSimpleLock::Leave() {
    --m_nCount;
    LeaveCriticalSection(&m_cs);
}

bool CSimpleLock::TryEnter() {
    if (!TryEnterCriticalSection(&m_cs)) return false;
    Entered();
    return true;
}

CStackLock::CStackLock(CSimpleLock& lock, bool alreadyHeld) : m_lock(lock), m_bHolding(true) {
    if (alreadyHeld) {
        // The caller's entry, already counted, becomes this holder's.
        m_lock.m_dwThreadId = GetCurrentThreadId();
    } else {
        m_lock.Enter();
    }
}

CStackLock::~CStackLock() {
    if (m_bHolding) m_lock.Leave();
}

void CStackLock::Enter() {
    if (m_bHolding) return;
    m_lock.Enter();
    m_bHolding = true;
}

void utilSleep(unsigned long ms) { Sleep(static_cast<DWORD>(ms)); }

namespace {

// The client size of the window's parent, or the screen size.
SIZE DisplaySize(HWND window) {
    HWND parent = window != nullptr ? GetParent(window) : nullptr;
    RECT client{};
    if (parent != nullptr && GetClientRect(parent, &client)) {
        return SIZE{client.right - client.left, client.bottom - client.top};
    }
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

int GetDisplaySizeX(HWND window) { return DisplaySize(window).cx; }

int GetDisplaySizeY(HWND window) { return DisplaySize(window).cy; }
