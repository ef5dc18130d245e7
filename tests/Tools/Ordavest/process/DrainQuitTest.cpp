// A quit message that a drain takes off the thread's queue (a long call
// keeps the server answering through drains) still ends the server: the
// loop keeps it and ends after the call; without a loop the drain posts it
// again for the thread's own message loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/process/Process.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "tests/Tools/Ordavest/process/FakeServerClock.h"
#include "tests/Tools/Ordavest/process/ServerLoopThread.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/process/WireTestClient.h"

namespace {

using ordavest::ServerLoop;
using ordavest::ServerModule;
using ordavesttest::Eventually;
namespace wire = ordavest::protocol;

std::atomic<int> g_drains{0};

// Work on the server's thread that drains its queue while a quit arrives, as
// a long call does between two steps.
void QuitDuringADrain(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
    ordavest::DrainServerQueue();
    ++g_drains;
}

TEST(ServerLoopDrainQuit, AQuitTakenByADrainEndsTheLoop) {
    g_drains = 0;
    ordavesttest::ServerTestEnvironment environment;
    ordavesttest::FakeServerClock clock;  // the monitor never ends the loop here
    ServerModule module;
    module.SetClock(&clock);
    ServerLoop loop(module);
    ASSERT_TRUE(loop.Listen(wire::SocketPath()));
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ended{false};
    std::thread thread([&] {
        threadId = GetCurrentThreadId();
        loop.Run();
        ended = true;
    });
    // The loop's queue exists once it runs; the timer message runs the
    // procedure when the loop dispatches it.
    ASSERT_TRUE(Eventually([&] {
        return threadId != 0 && PostThreadMessageA(threadId, WM_TIMER, 1, reinterpret_cast<LPARAM>(&QuitDuringADrain));
    }));
    ASSERT_TRUE(Eventually([] { return g_drains.load() == 1; }));
    const bool endedByTheQuit = Eventually([&] { return ended.load(); }, std::chrono::seconds(30));
    EXPECT_TRUE(endedByTheQuit) << "the quit taken by the drain was lost";
    if (!endedByTheQuit) PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    thread.join();
    loop.Close();
}

TEST(ServerLoopDrainQuit, WithoutALoopTheQuitGoesBackToTheQueue) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0));
    PostQuitMessage(3);
    ordavest::DrainServerQueue();
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
