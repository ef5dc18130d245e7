// The server's lifetime rules on a fake clock: a quiet second after the last
// object, the 30-second check for a monitor holder, the wait-for-monitor
// flag and the forced shutdown.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "Tools/Ordavest/process/ServerModule.h"
#include "Tools/Ordavest/process/ShutdownMonitor.h"

namespace {

using ordavest::ServerModule;
using ordavest::ShutdownMonitor;

// Runs a monitor in steps of 100 ms from time 0 with the module's count at
// `initialLocks`, doing each scripted action when its time comes; the time
// at which the monitor ended, or nothing within `limit`.
struct Timeline {
    LONG initialLocks = 1;
    bool waitFlag = false;
    std::map<DWORD, std::function<void(ServerModule&, bool& held)>> actions;

    std::optional<DWORD> Run(DWORD limit = 200000) {
        ServerModule module;
        bool held = false;
        for (LONG i = 0; i < initialLocks; ++i) module.Lock();
        module.SetWaitForMonitor(waitFlag);
        ShutdownMonitor monitor(module, [&held] { return held; });
        module.CreateShutdownEvent();
        monitor.Start(0);
        for (DWORD now = 0; now <= limit; now += 100) {
            if (auto it = actions.find(now); it != actions.end()) it->second(module, held);
            if (monitor.Poll(now)) return now;
        }
        return std::nullopt;
    }
};

void Release(ServerModule& module, bool&) { module.Unlock(); }
void LockAgain(ServerModule& module, bool&) { module.Lock(); }
void Bounce(ServerModule& module, bool&) {
    module.Lock();
    module.Unlock();
}
void Hold(ServerModule&, bool& held) { held = true; }
void LetGo(ServerModule&, bool& held) { held = false; }

TEST(ShutdownMonitor, QuitsAfterAQuietSecondOnceTheLastObjectIsGone) {
    Timeline t;
    t.actions = {{0, Hold}, {5000, Release}};
    EXPECT_EQ(t.Run(), 6000u);
}

TEST(ShutdownMonitor, ANewZeroWithinTheQuietSecondStartsItAgain) {
    Timeline t;
    t.actions = {{0, Hold}, {5000, Release}, {5500, Bounce}};
    EXPECT_EQ(t.Run(), 6500u);
}

TEST(ShutdownMonitor, AnObjectMadeDuringTheQuietSecondKeepsTheServer) {
    // The count is 1 again after the quiet second: the server watches on
    // and, with nobody holding the monitor, is forced down at the next check.
    Timeline t;
    t.actions = {{5000, Release}, {5500, LockAgain}};
    EXPECT_EQ(t.Run(), 5000u + 1000u + 30000u + 1000u);
}

TEST(ShutdownMonitor, WithoutMonitorHolderOrFlagQuitsAtTheFirstCheckDespiteObjects) {
    Timeline t;
    EXPECT_EQ(t.Run(), 31000u);
}

TEST(ShutdownMonitor, TheForcedShutdownEndsEvenWhenObjectsAreMadeInItsQuietSecond) {
    Timeline t;
    t.actions = {{30500, LockAgain}};
    EXPECT_EQ(t.Run(), 31000u);
}

TEST(ShutdownMonitor, AMonitorHolderKeepsTheServerAsLongAsObjectsLive) {
    Timeline t;
    t.actions = {{0, Hold}};
    EXPECT_EQ(t.Run(), std::nullopt);
    t.actions = {{0, Hold}, {95000, Release}};
    EXPECT_EQ(t.Run(), 96000u);
}

TEST(ShutdownMonitor, WithTheFlagAndNoHolderOnlyTheCountReachingZeroEndsIt) {
    Timeline t;
    t.waitFlag = true;
    EXPECT_EQ(t.Run(), std::nullopt);
    t.actions = {{70000, Release}};
    EXPECT_EQ(t.Run(), 71000u);
    // Started with nothing to release: it never ends by itself.
    t.initialLocks = 0;
    t.actions = {};
    EXPECT_EQ(t.Run(), std::nullopt);
}

TEST(ShutdownMonitor, TheFirstHolderSeenClearsTheFlag) {
    // Held at the 30 s check, gone at the 60 s check: no flag any more.
    Timeline t;
    t.waitFlag = true;
    t.actions = {{0, Hold}, {45000, LetGo}};
    EXPECT_EQ(t.Run(), 61000u);
}

TEST(ShutdownMonitor, DeadlinesFollowTheLoopThatWakesLate) {
    ServerModule module;
    module.Lock();
    ShutdownMonitor monitor(module, [] { return false; });
    module.CreateShutdownEvent();
    monitor.Start(0xFFFFF000u);  // the 32-bit clock wraps meanwhile
    EXPECT_EQ(monitor.TimeToDeadline(0xFFFFF000u), 30000u);
    EXPECT_FALSE(monitor.Poll(0xFFFFF000u + 29999u));
    EXPECT_FALSE(monitor.Poll(0xFFFFF000u + 45000u));  // late: the check is made now
    EXPECT_TRUE(monitor.ForcedShutdown());
    EXPECT_EQ(monitor.TimeToDeadline(0xFFFFF000u + 45000u), 1000u);
    EXPECT_TRUE(monitor.Poll(0xFFFFF000u + 46000u));
    EXPECT_TRUE(monitor.Ended());
}

TEST(ServerModule, UnlockToZeroSetsActivityAndSignalsTheEventOnce) {
    ServerModule module;
    EXPECT_EQ(module.Lock(), 1);
    EXPECT_EQ(module.Unlock(), 0);
    EXPECT_TRUE(module.Activity());
    EXPECT_FALSE(module.TakeShutdownEvent());  // no event made yet
    module.CreateShutdownEvent();
    module.Lock();
    module.Lock();
    EXPECT_EQ(module.Unlock(), 1);
    EXPECT_FALSE(module.TakeShutdownEvent());
    EXPECT_EQ(module.Unlock(), 0);
    EXPECT_TRUE(module.TakeShutdownEvent());
    EXPECT_FALSE(module.TakeShutdownEvent());  // auto-reset
}

}  // namespace
