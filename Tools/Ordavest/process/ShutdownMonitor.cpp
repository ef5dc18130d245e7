/*
 * Decides when the server ends by stepping a small state machine each time Poll is given the time.
 * Start must come first, since an idle monitor ignores Poll. Watching and quiet share one deadline
 * field; the shutdown event restarts the quiet second, and the module's flags and count decide
 * what follows it. Once ended, Poll keeps answering true.
 */
#include "Tools/Ordavest/process/ShutdownMonitor.h"

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"

namespace ordavest {

ShutdownMonitor::ShutdownMonitor(ServerModule& module, std::function<bool()> monitorHeld)
    : m_module(module), m_monitorHeld(std::move(monitorHeld)) {}

void ShutdownMonitor::Start(DWORD now) { Watch(now); }

void ShutdownMonitor::Watch(DWORD now) {
    m_state = State::kWatching;
    m_deadline = now + kWatchTimeout;
}

void ShutdownMonitor::BeQuiet(DWORD now) {
    m_module.ClearActivity();
    m_state = State::kQuiet;
    m_deadline = now + kQuietTime;
}

void ShutdownMonitor::End() {
    m_state = State::kEnded;
    m_module.CloseShutdownEvent();
}

bool ShutdownMonitor::Poll(DWORD now) {
    if (m_state == State::kIdle) return false;
    if (m_state == State::kEnded) return true;
    // An event that came in time counts before a deadline that passed
    // meanwhile: the loop may wake late.
    if (m_module.TakeShutdownEvent()) {
        BeQuiet(now);
        return false;
    }
    // The signed difference survives the wrap of the 32-bit clock: with now at 0xFFFFFFF0 and 1000
    // ms to go, the deadline is 984, the difference is -1000, and the time is not yet up.
    if (static_cast<LONG>(now - m_deadline) < 0) return false;
    if (m_state == State::kWatching) {
        if (m_monitorHeld && m_monitorHeld()) {
            m_module.SetWaitForMonitor(false);
            Watch(now);
        } else if (m_module.WaitForMonitor()) {
            Watch(now);
        } else {
            m_bForcedShutdown = true;
            BeQuiet(now);
        }
        return false;
    }
    // A quiet second has passed.
    if (m_module.Activity()) {
        Watch(now);
        return false;
    }
    // A forced shutdown skips the lock count, so objects still locked cannot hold the server;
    // activity in the quiet second still does.
    if (!m_bForcedShutdown && m_module.GetLockCount() != 0) {
        Watch(now);
        return false;
    }
    End();
    return true;
}

DWORD ShutdownMonitor::TimeToDeadline(DWORD now) const {
    if (m_state == State::kIdle) return INFINITE;
    if (m_state == State::kEnded) return 0;
    const LONG left = static_cast<LONG>(m_deadline - now);
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

bool ShutdownMonitor::MonitorMutexExists() {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "OrdavestMonitorMutex");
    // CreateMutexA also succeeds when the mutex exists, so only the last error tells the cases
    // apart; it is read before CloseHandle can change it.
    const bool existed = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex != nullptr) CloseHandle(mutex);
    return existed;
}

}  // namespace ordavest
