#pragma once
// The rules by which the server ends on its own, as a timer of the server
// loop: the loop tells it the time whenever it wakes and sleeps at most until
// its deadline.
//
// Watching: waits up to 30 s for the shutdown event.  At the time-out it
// asks whether a client holds the monitor (the named mutex
// "OrdavestMonitorMutex" exists, or a client is connected): if so, the
// wait-for-monitor flag is cleared and it watches again; if not and the flag
// is set, it watches again; else it forces the shutdown.
// Quiet: after the event (or the forced shutdown) it clears the activity
// flag and waits one second, again after every further event.  After a
// quiet second: activity means watching again; a forced shutdown ends; a
// lock count above zero means watching again; otherwise it ends.
#include <functional>

#include "Tools/Ordavest/process/ServerModule.h"

namespace ordavest {

class ShutdownMonitor {
public:
    static constexpr DWORD kWatchTimeout = 30000;
    static constexpr DWORD kQuietTime = 1000;

    // monitorHeld answers whether a client holds the monitor.
    ShutdownMonitor(ServerModule& module, std::function<bool()> monitorHeld);

    // Starts watching at `now`.
    void Start(DWORD now);
    // Takes the shutdown event and the deadlines that passed by `now`;
    // true once the server is to end (closing the shutdown event).
    bool Poll(DWORD now);
    // Milliseconds from `now` to the next deadline (0 when it has passed).
    DWORD TimeToDeadline(DWORD now) const;

    bool Ended() const { return m_state == State::kEnded; }
    bool ForcedShutdown() const { return m_bForcedShutdown; }

    // Whether the named monitor mutex exists: created and closed at once.
    static bool MonitorMutexExists();

private:
    enum class State { kIdle, kWatching, kQuiet, kEnded };

    void Watch(DWORD now);
    void BeQuiet(DWORD now);
    void End();

    ServerModule& m_module;
    std::function<bool()> m_monitorHeld;
    State m_state = State::kIdle;
    DWORD m_deadline = 0;
    bool m_bForcedShutdown = false;  // never cleared once set
};

}  // namespace ordavest
