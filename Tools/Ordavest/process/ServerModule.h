#pragma once
// The server process's module: the count of live objects and class-factory
// locks, the shutdown event that the count reaching zero signals, the
// activity flag, the wait-for-monitor flag, and the time source that the
// lifetime rules and the start-up pauses use.
//
// Every server object locks the module from its construction to its
// destruction.  All objects live on the server loop's thread; the count and
// the flags are atomic all the same, so that any thread may read them.
#include <atomic>
#include <functional>

#include "Platform/win32/WinTypes.h"

namespace ordavest {

class ShutdownMonitor;

// Milliseconds and pauses, injected so that the 30-second and one-second
// rules and the run-once tries can run on a fake clock.
class ServerClock {
public:
    virtual ~ServerClock() = default;
    // A 32-bit millisecond count that wraps; compare by signed difference.
    virtual DWORD Now() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The monotonic clock and real pauses.
ServerClock& SystemServerClock();

class ServerModule {
public:
    ServerModule() = default;
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    // The module of this process.
    static ServerModule& Instance();

    // One more live object or class-factory lock; the new count.
    LONG Lock();
    // One less; when the count reaches zero, sets the activity flag and
    // signals the shutdown event.  The new count.
    LONG Unlock();
    LONG GetLockCount() const { return m_nLockCnt.load(std::memory_order_acquire); }

    // The shutdown event: auto-reset, so taking it clears it.  Signalled
    // only after CreateShutdownEvent.
    bool CreateShutdownEvent();
    bool TakeShutdownEvent() { return m_bEventSignalled.exchange(false, std::memory_order_acq_rel); }
    void CloseShutdownEvent() { m_bEventCreated.store(false, std::memory_order_release); }

    bool Activity() const { return m_bActivity.load(std::memory_order_acquire); }
    void ClearActivity() { m_bActivity.store(false, std::memory_order_release); }

    // Set by the "WaitForMutex" token and IADOEngine::WaitForMutex, cleared
    // by the monitor the first time it sees a client holding the monitor.
    bool WaitForMonitor() const { return m_bWaitForMonitor.load(std::memory_order_acquire); }
    void SetWaitForMonitor(bool wait) { m_bWaitForMonitor.store(wait, std::memory_order_release); }

    // Waits for an earlier server to go away (RunOnceWait.h), creates the
    // shutdown event and starts the monitor at the clock's time.  Whether
    // the monitor runs; `refused` tells that the user refused to wait, and
    // the server is then to end at once.
    bool StartMonitor(ShutdownMonitor& monitor, bool& refused);
    // The run-once mutex, kept open until the process ends.
    HANDLE RunOnceMutex() const { return m_hRunOnceMutex; }

    DWORD MainThreadId() const { return m_dwThreadID; }
    void SetMainThreadId(DWORD id) { m_dwThreadID = id; }

    // The clock of the lifetime rules; the system clock unless replaced.
    ServerClock& Clock() const;
    // Replaces the clock (null: the system clock again); for tests.
    void SetClock(ServerClock* clock) { m_pClock.store(clock, std::memory_order_release); }

private:
    std::atomic<LONG> m_nLockCnt{0};
    std::atomic<bool> m_bEventCreated{false};
    std::atomic<bool> m_bEventSignalled{false};
    std::atomic<bool> m_bActivity{false};
    std::atomic<bool> m_bWaitForMonitor{false};
    DWORD m_dwThreadID = 0;
    HANDLE m_hRunOnceMutex = nullptr;
    std::atomic<ServerClock*> m_pClock{nullptr};
};

// The pause between the end of the serving loop and the end of the process,
// in milliseconds: 1,000 at start.  Maintenance sets it to 0 before it asks
// the server to quit, so that the process ends right after the current call.
extern std::atomic<DWORD> dwShutdownPause;

}  // namespace ordavest
