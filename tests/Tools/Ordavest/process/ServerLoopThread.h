#pragma once
// The server loop over a real socket in a fresh server environment, run on a
// thread of the test as the server runs it, and wire clients connected to
// it; with the waits and the object count the loop's tests look at.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "Platform/process/Process.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "tests/Tools/Ordavest/process/FakeServerClock.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/process/WireTestClient.h"

namespace ordavesttest {

// Waits until the condition holds, at most the limit.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The server's count of objects and locks.
inline LONG Locks() { return ordavest::ServerModule::Instance().GetLockCount(); }

class ServerLoopThreadTest : public ::testing::Test {
protected:
    // Makes the loop, listens on the socket of the environment, notes the
    // object count and runs the loop on its thread.  A test that wants the
    // fake clock sets it on the module first; one that wants a smaller
    // budget of partial frames passes it.
    void StartLoop(std::size_t partialFrameBudget = ordavest::ServerLoop::kMaxPartialFrames) {
        loop_ = std::make_unique<ordavest::ServerLoop>(module_);
        loop_->SetPartialFrameBudget(partialFrameBudget);
        path_ = ordavest::protocol::SocketPath();
        ASSERT_TRUE(loop_->Listen(path_));
        baseLocks_ = Locks();
        thread_ = std::thread([this] {
            threadId_ = GetCurrentThreadId();
            loop_->Run();
        });
    }
    void TearDown() override {
        if (thread_.joinable()) Stop();
        loop_.reset();
    }
    // Ends the loop with a quit message and closes it.
    void Stop() {
        // The queue exists once the loop runs.
        ASSERT_TRUE(Eventually([this] { return threadId_ != 0 && PostThreadMessageA(threadId_, WM_QUIT, 0, 0); }));
        thread_.join();
        loop_->Close();
    }
    // A client that has said hello.
    std::unique_ptr<WireTestClient> Connect() {
        auto client = std::make_unique<WireTestClient>(path_);
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(client->Hello());
        return client;
    }

    ServerTestEnvironment environment_;
    FakeServerClock clock_;
    ordavest::ServerModule module_;
    std::unique_ptr<ordavest::ServerLoop> loop_;
    std::string path_;
    LONG baseLocks_ = 0;
    std::atomic<DWORD> threadId_{0};
    std::thread thread_;
};

}  // namespace ordavesttest
