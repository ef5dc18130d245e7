/*
 * Counts what keeps the server alive and turns the count's fall to zero into a signal that the
 * shutdown monitor polls. StartMonitor first waits for an earlier server, then arms the event,
 * then starts the monitor on the module's clock. The signal is an atomic flag, not a kernel
 * object: setting it wakes no thread, so Poll has to come round and take it.
 */
#include "Tools/Ordavest/process/ServerModule.h"

#include "Platform/time/Time.h"
#include "Tools/Ordavest/process/RunOnceWait.h"
#include "Tools/Ordavest/process/ShutdownMonitor.h"

namespace ordavest {

std::atomic<DWORD> dwShutdownPause{1000};

namespace {

class SystemClock final : public ServerClock {
public:
    DWORD Now() override { return timeGetTime(); }
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

ServerClock& SystemServerClock() {
    static SystemClock clock;
    return clock;
}

ServerModule& ServerModule::Instance() {
    static ServerModule* module = new ServerModule;  // objects may outlive static destructors
    return *module;
}

LONG ServerModule::Lock() { return m_nLockCnt.fetch_add(1, std::memory_order_acq_rel) + 1; }

LONG ServerModule::Unlock() {
    const LONG count = m_nLockCnt.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // fetch_sub gives the old count, so going from 1 leaves 0 here and signals; going from 2
    // leaves 1 and does not.
    if (count == 0) {
        m_bActivity.store(true, std::memory_order_release);
        if (m_bEventCreated.load(std::memory_order_acquire)) m_bEventSignalled.store(true, std::memory_order_release);
    }
    return count;
}

bool ServerModule::CreateShutdownEvent() {
    // Drops a signal left from before, so that the monitor does not start on a stale one.
    m_bEventSignalled.store(false, std::memory_order_release);
    m_bEventCreated.store(true, std::memory_order_release);
    return true;
}

bool ServerModule::StartMonitor(ShutdownMonitor& monitor, bool& refused) {
    refused = !WaitForEarlierInstance(Clock(), m_hRunOnceMutex);
    if (refused) return false;
    if (!CreateShutdownEvent()) return false;
    monitor.Start(Clock().Now());
    return true;
}

ServerClock& ServerModule::Clock() const {
    ServerClock* clock = m_pClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : SystemServerClock();
}

}  // namespace ordavest
