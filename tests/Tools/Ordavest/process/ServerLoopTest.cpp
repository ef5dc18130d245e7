// The server loop over a real socket, run on a thread of the test: limits
// and broken frames close only their connection, a connection's end
// releases its objects, the drain, and the peer check.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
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

using ordavest::ServerModule;
using ordavesttest::Eventually;
using ordavesttest::Locks;
using ordavesttest::WireTestClient;
namespace wire = ordavest::protocol;

class ServerLoopTest : public ordavesttest::ServerLoopThreadTest {
protected:
    void SetUp() override {
        module_.SetClock(&clock_);
        StartLoop();
    }
};

TEST_F(ServerLoopTest, ABrokenFrameClosesOnlyItsConnectionAndReleasesItsObjects) {
    auto good = Connect();
    const uint32_t engine = good->Create(wire::kEngine);
    ASSERT_NE(engine, 0u);

    // A length of 16 MiB + 1.
    auto big = Connect();
    ASSERT_NE(big->Create(wire::kEngine), 0u);
    ASSERT_NE(big->Create(wire::kEngine), 0u);
    EXPECT_TRUE(big->SendBytes({0x01, 0x00, 0x00, 0x01}));
    EXPECT_TRUE(big->ClosedByServer());

    // A request one byte longer than its signature (AddInstance has no ins).
    auto longer = Connect();
    ASSERT_NE(longer->Create(wire::kEngine), 0u);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(wire::EncodeRequest({7, engine, wire::kEngine, 13}, {}, frame));
    frame.push_back(0);
    frame[0] += 1;
    EXPECT_TRUE(longer->SendBytes(frame));
    EXPECT_TRUE(longer->ClosedByServer());

    EXPECT_TRUE(Eventually([this] { return Locks() == baseLocks_ + 1; }));
    const auto reply = good->Call(engine, wire::kEngine, 13);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.hr, S_OK);
}

TEST_F(ServerLoopTest, AClientThatGoesAwayLeavesNoObjects) {
    {
        auto client = Connect();
        ASSERT_NE(client->Create(wire::kEngine), 0u);
        ASSERT_NE(client->Create(wire::kQuery), 0u);
        EXPECT_EQ(Locks(), baseLocks_ + 2);
    }
    EXPECT_TRUE(Eventually([this] { return Locks() == baseLocks_; }));
    EXPECT_TRUE(Eventually([this] { return loop_->ConnectionCount() == 0; }));
}

TEST_F(ServerLoopTest, ReleasedHandlesAreForeignAfterwards) {
    auto client = Connect();
    const uint32_t engine = client->Create(wire::kEngine);
    ASSERT_TRUE(client->Release(engine, 1));
    const auto reply = client->Call(engine, wire::kEngine, 13);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.hr, E_INVALIDARG);
    EXPECT_EQ(Locks(), baseLocks_);
}

TEST_F(ServerLoopTest, PipelinedRequestsAreAnsweredInOrder) {
    auto client = Connect();
    const uint32_t engine = client->Create(wire::kEngine);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client->Send(engine, wire::kEngine, 13, {}));  // AddInstance
    ASSERT_TRUE(client->Send(engine, wire::kEngine, 14, {}));                              // ReleaseInstance: 3 -> 2
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client->Receive(wire::kEngine, 13)->header.hr, S_OK);
    const auto reply = client->Receive(wire::kEngine, 14);
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::get<std::optional<int32_t>>(reply->outs.at(0)), std::nullopt);
}

TEST_F(ServerLoopTest, ConnectionsBeyondTheLimitAreClosed) {
    std::vector<std::unique_ptr<WireTestClient>> clients;
    for (std::size_t i = 0; i < ordavest::ServerLoop::kMaxConnections; ++i) clients.push_back(Connect());
    WireTestClient extra(path_);
    EXPECT_TRUE(extra.ClosedByServer());
    clients.pop_back();
    EXPECT_TRUE(Eventually([this] { return loop_->ConnectionCount() < ordavest::ServerLoop::kMaxConnections; }));
    auto late = Connect();
    EXPECT_NE(late->Create(wire::kEngine), 0u);
}

TEST_F(ServerLoopTest, AQuitEndsTheLoopAndRemovesTheSocket) {
    auto client = Connect();
    ASSERT_NE(client->Create(wire::kEngine), 0u);
    Stop();
    EXPECT_TRUE(client->ClosedByServer());
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(Locks(), baseLocks_);
}

// A child that connects under another account: root keeps only the right to
// pass the private folders, so the connection reaches the server with the
// other uid.
TEST_F(ServerLoopTest, ConnectionsOfAnotherAccountAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another account";
    std::vector<uint8_t> hello;
    ASSERT_TRUE(wire::EncodeRequest({1, 0, wire::kControl, wire::kHello}, {{int32_t{1}}}, hello));
    const std::string path = path_;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const unsigned kept = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        data[0].effective = kept;
        data[0].permitted = kept;
        if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0 || syscall(SYS_capset, &header, data) != 0) {
            _exit(3);
        }
        const int fd = platform::ConnectUnixSocket(path);
        if (fd < 0) _exit(4);
        if (platform::SendOnSocket(fd, hello.data(), hello.size()) != static_cast<std::ptrdiff_t>(hello.size())) {
            _exit(0);  // already closed
        }
        char byte = 0;
        _exit(platform::ReceiveFromSocket(fd, &byte, 1) <= 0 ? 0 : 1);  // closed (or reset)
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot change the account here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the server answered another account";
    auto own = Connect();  // the server goes on for its own account
    EXPECT_NE(own->Create(wire::kEngine), 0u);
}

// The loop is turned by the test, so that it looks at the fake clock at each
// time the test moves it to, however slowly the machine runs.
TEST(ServerLoopLifetime, AConnectedClientHoldsTheServerAtTheThirtySecondCheck) {
    ordavesttest::ServerTestEnvironment environment;
    ordavesttest::FakeServerClock clock;
    ServerModule module;
    module.SetClock(&clock);
    module.Lock();  // an object that lives on: only the check can end the server
    ordavest::ServerLoop loop(module);
    ASSERT_TRUE(loop.Listen(wire::SocketPath()));
    module.CreateShutdownEvent();
    loop.Monitor().Start(clock.Now());
    bool ended = false;
    // Turns the loop until the condition holds (a turn waits 100 ms at most).
    const auto turnUntil = [&](auto condition) {
        for (int turn = 0; turn < 600 && !condition(); ++turn) ended = ended || loop.Turn();
        return condition();
    };
    auto client = std::make_unique<WireTestClient>(wire::SocketPath());
    ASSERT_TRUE(client->Send(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}}));
    std::optional<wire::Reply> hello;
    ASSERT_TRUE(turnUntil([&] {
        if (!hello) hello = client->Receive(wire::kControl, wire::kHello, std::chrono::milliseconds(20));
        return hello.has_value();
    }));
    EXPECT_EQ(hello->header.hr, S_OK);
    clock.Advance(30000);
    ended = ended || loop.Turn();
    clock.Advance(1000);
    ended = ended || loop.Turn();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(loop.Monitor().ForcedShutdown());

    client.reset();
    ASSERT_TRUE(turnUntil([&loop] { return loop.ConnectionCount() == 0; }));
    EXPECT_FALSE(ended);
    clock.Advance(30000);
    EXPECT_FALSE(loop.Turn()) << "the check forces the end after a quiet second";
    EXPECT_TRUE(loop.Monitor().ForcedShutdown());
    clock.Advance(1000);
    EXPECT_TRUE(loop.Turn());
    loop.Close();
    module.Unlock();
}

// Clients that connect as fast as the server takes them (or closes them)
// cannot hold a turn: each takes at most its bound of new connections from
// the listening socket's backlog and serves the calls that wait; the rest
// come in at the next turns' waits.  The loop is turned by the test.
TEST(ServerLoopAccepts, ATurnTakesAtMostItsBoundOfNewConnections) {
    ordavesttest::ServerTestEnvironment environment;
    ServerModule module;
    ordavest::ServerLoop loop(module);
    ASSERT_TRUE(loop.Listen(wire::SocketPath()));
    constexpr std::size_t kBound = ordavest::ServerLoop::kAcceptsPerTurn;
    WireTestClient caller(wire::SocketPath());
    ASSERT_TRUE(caller.Send(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}}));
    loop.Turn();
    ASSERT_TRUE(caller.Receive(wire::kControl, wire::kHello, std::chrono::seconds(10)));
    ASSERT_EQ(loop.ConnectionCount(), 1u);
    // A turn with nothing to serve: after an answer, the wait looks first
    // for the sole client's next call alone, and takes new connections only
    // in the turn after that call.
    loop.Turn();

    // More than a turn's bound wait in the backlog, and the caller's call
    // waits: one turn takes the bound and answers the call.
    std::vector<std::unique_ptr<WireTestClient>> arriving;
    const auto arrive = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            arriving.push_back(std::make_unique<WireTestClient>(wire::SocketPath()));
            ASSERT_TRUE(arriving.back()->connected());
        }
    };
    arrive(kBound + kBound / 2);
    ASSERT_TRUE(caller.Send(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}}));
    loop.Turn();
    EXPECT_EQ(loop.ConnectionCount(), 1 + kBound);
    EXPECT_TRUE(caller.Receive(wire::kControl, wire::kHello, std::chrono::seconds(10)));

    // Connections keep arriving: each turn takes its bound again, and the
    // backlog empties once fewer arrive than a turn takes.
    arrive(kBound);
    loop.Turn();
    EXPECT_EQ(loop.ConnectionCount(), 1 + 2 * kBound);
    loop.Turn();
    EXPECT_EQ(loop.ConnectionCount(), 1 + arriving.size());
    loop.Turn();
    EXPECT_EQ(loop.ConnectionCount(), 1 + arriving.size());

    // The last one taken is served like the first.
    ASSERT_TRUE(arriving.back()->Send(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}}));
    loop.Turn();
    EXPECT_TRUE(arriving.back()->Receive(wire::kControl, wire::kHello, std::chrono::seconds(10)));
    loop.Close();
}

TEST(ServerLoopDrain, ServesWaitingRequestsAndTakesTheThreadsMessages) {
    ordavesttest::ServerTestEnvironment environment;
    ServerModule module;
    ordavest::ServerLoop loop(module);
    ASSERT_TRUE(loop.Listen(wire::SocketPath()));
    WireTestClient client(wire::SocketPath());
    ASSERT_TRUE(client.Send(0, wire::kControl, wire::kHello, {int32_t{1}}));
    ASSERT_TRUE(client.Send(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kEngine}}));
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0));
    PostQuitMessage(0);

    // The first drain accepts and serves the hello, the second the creation:
    // one request of each connection per drain.
    loop.Drain();
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));  // both messages are gone
    const auto hello = client.Receive(wire::kControl, wire::kHello, std::chrono::milliseconds(1000));
    ASSERT_TRUE(hello);
    loop.Drain();
    const auto created = client.Receive(wire::kControl, wire::kCreateInstance, std::chrono::milliseconds(1000));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->header.hr, S_OK);
    loop.Close();
    EXPECT_TRUE(client.ClosedByServer());
}

TEST(ServerLoopDrain, EachConnectionGetsOneRequestServedInTurn) {
    ordavesttest::ServerTestEnvironment environment;
    ServerModule module;
    ordavest::ServerLoop loop(module);
    ASSERT_TRUE(loop.Listen(wire::SocketPath()));
    WireTestClient first(wire::SocketPath());
    WireTestClient second(wire::SocketPath());
    for (WireTestClient* client : {&first, &second}) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(client->Send(0, wire::kControl, wire::kHello, {int32_t{1}}));
    }
    const auto quick = std::chrono::milliseconds(200);
    loop.Drain();
    EXPECT_TRUE(first.Receive(wire::kControl, wire::kHello, quick));
    EXPECT_TRUE(second.Receive(wire::kControl, wire::kHello, quick));
    EXPECT_FALSE(first.Receive(wire::kControl, wire::kHello, quick));  // one per drain
    for (int drain = 2; drain <= 3; ++drain) {
        loop.Drain();
        EXPECT_TRUE(first.Receive(wire::kControl, wire::kHello, quick)) << drain;
        EXPECT_TRUE(second.Receive(wire::kControl, wire::kHello, quick)) << drain;
        EXPECT_FALSE(second.Receive(wire::kControl, wire::kHello, quick)) << drain;
    }
    loop.Close();
}

}  // namespace
