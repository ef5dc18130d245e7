// Local stream sockets: the listener's file and its mode, stale and live
// listeners, the peer's account, non-blocking transfers and waits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/UnixSocket.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ModeOf;
using testsupport::TempFolder;

TEST(UnixSocket, ListenerIsPrivateAndReplacesOnlyStaleSockets) {
    TempFolder folder;
    const std::string path = folder / "server";
    const int listener = platform::ListenUnixSocket(path, 4);
    ASSERT_GE(listener, 0) << errno;
    EXPECT_EQ(ModeOf(path), 0600u);

    // A live listener keeps its path.
    errno = 0;
    EXPECT_EQ(platform::ListenUnixSocket(path, 4), -1);
    EXPECT_EQ(errno, EADDRINUSE);

    // Once it is gone, its file is refused by connect and replaced by listen.
    platform::CloseSocket(listener);
    errno = 0;
    EXPECT_EQ(platform::ConnectUnixSocket(path), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    const int again = platform::ListenUnixSocket(path, 4);
    EXPECT_GE(again, 0) << errno;
    platform::CloseSocket(again);
    EXPECT_TRUE(platform::RemoveSocketFile(path));

    // A file that is no socket is never replaced.
    testsupport::WriteFile(path, "data");
    errno = 0;
    EXPECT_EQ(platform::ListenUnixSocket(path, 4), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    EXPECT_FALSE(platform::RemoveSocketFile(path));
    EXPECT_EQ(testsupport::ReadFile(path), "data");

    errno = 0;
    EXPECT_EQ(platform::ConnectUnixSocket(folder / "nobody"), -1);
    EXPECT_EQ(errno, ENOENT);
    const std::string tooLong = folder / std::string(platform::MaxSocketPathLength(), 'x');
    errno = 0;
    EXPECT_EQ(platform::ListenUnixSocket(tooLong, 4), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

// The path appears only once the socket listens: a client that connects as
// soon as it sees the file is never refused, and no other name is left in
// the folder.  `removals` is odd while a listener is being taken away; a
// refusal counts only when no removal began or ended around the attempt.
TEST(UnixSocket, APathFoundIsAListenerReady) {
    TempFolder folder;
    const std::string path = folder / "server";
    constexpr int kListeners = 300;
    std::atomic<unsigned> removals{0};
    std::atomic<int> attempts{0};
    std::atomic<int> refused{0};
    std::atomic<bool> done{false};
    std::thread client([&] {
        while (!done) {
            const unsigned before = removals;
            if (before % 2 != 0 || !std::filesystem::exists(path)) continue;
            const int fd = platform::ConnectUnixSocket(path);
            const int error = errno;
            if (removals != before) continue;
            ++attempts;
            if (fd >= 0) {
                platform::CloseSocket(fd);
            } else if (error == ECONNREFUSED) {
                ++refused;
            }
        }
    });
    for (int i = 0; i < kListeners; ++i) {
        const int listener = platform::ListenUnixSocket(path, 4);
        if (listener < 0) {
            ADD_FAILURE() << "listen: " << std::strerror(errno);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++removals;
        EXPECT_TRUE(platform::RemoveSocketFile(path));
        platform::CloseSocket(listener);
        ++removals;
    }
    done = true;
    client.join();
    EXPECT_EQ(refused.load(), 0) << "of " << attempts.load() << " connections";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a name was left in the folder";
}

TEST(UnixSocket, TransfersWaitsAndPeerCredentials) {
    TempFolder folder;
    const std::string path = folder / "server";
    const int listener = platform::ListenUnixSocket(path, 4);
    ASSERT_GE(listener, 0);
    errno = 0;
    EXPECT_EQ(platform::AcceptUnixSocket(listener), -1);
    EXPECT_EQ(errno, EAGAIN);

    const int client = platform::ConnectUnixSocket(path);
    ASSERT_GE(client, 0);
    platform::SocketWait wait{listener, platform::kSocketReadable};
    ASSERT_EQ(platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(5000)), 1);
    const int server = platform::AcceptUnixSocket(listener);
    ASSERT_GE(server, 0);

    uint32_t uid = 12345;
    int32_t pid = 0;
    ASSERT_TRUE(platform::SocketPeerUid(server, uid));
    EXPECT_EQ(uid, platform::CurrentUid());
    ASSERT_TRUE(platform::SocketPeerPid(server, pid));
    EXPECT_EQ(pid, getpid());

    // Nothing there yet: the wait times out and a receive would block.
    platform::SocketWait read{server, platform::kSocketReadable};
    EXPECT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(0)), 0);
    char buffer[16];
    errno = 0;
    EXPECT_EQ(platform::ReceiveFromSocket(server, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);

    EXPECT_EQ(platform::SendOnSocket(client, "hello", 5), 5);
    ASSERT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(5000)), 1);
    EXPECT_TRUE(read.happened & platform::kSocketReadable);
    EXPECT_EQ(platform::ReceiveFromSocket(server, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // A full non-blocking socket takes part of a large send and says so.
    std::string big(8 << 20, 'x');
    const std::ptrdiff_t taken = platform::SendOnSocket(server, big.data(), big.size());
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, static_cast<std::ptrdiff_t>(big.size()));

    // The end of the other side reads as 0 and shows as readable.
    platform::CloseSocket(server);
    platform::SocketWait end{client, platform::kSocketReadable};
    ASSERT_EQ(platform::WaitOnSockets({&end, 1}, std::chrono::milliseconds(5000)), 1);
    std::string sink(1 << 20, '\0');
    std::ptrdiff_t got;
    while ((got = platform::ReceiveFromSocket(client, sink.data(), sink.size())) > 0) {
    }
    EXPECT_EQ(got, 0);
    // Sending into a closed connection fails without a signal.
    errno = 0;
    EXPECT_EQ(platform::SendOnSocket(client, "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    platform::CloseSocket(client);
    platform::CloseSocket(listener);
}

// A few descriptors are waited on from the stack, many from the heap: in
// both, the entry that has an event is the one reported, on the entries
// given, whatever their number.
TEST(UnixSocket, WaitReportsTheRightEntryForFewAndManySockets) {
    TempFolder folder;
    const int listener = platform::ListenUnixSocket(folder / "many", 32);
    ASSERT_GE(listener, 0);
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}, std::size_t{9}, std::size_t{20}}) {
        std::vector<int> clients, servers;
        std::vector<platform::SocketWait> waits;
        for (std::size_t i = 0; i < count; ++i) {
            clients.push_back(platform::ConnectUnixSocket(folder / "many"));
            ASSERT_GE(clients.back(), 0);
            platform::SocketWait accept{listener, platform::kSocketReadable};
            ASSERT_EQ(platform::WaitOnSockets({&accept, 1}, std::chrono::milliseconds(5000)), 1);
            servers.push_back(platform::AcceptUnixSocket(listener));
            ASSERT_GE(servers.back(), 0);
            waits.push_back({servers.back(), platform::kSocketReadable, 0});
        }
        const std::size_t sender = count - 2;
        EXPECT_EQ(platform::SendOnSocket(clients[sender], "x", 1), 1);
        ASSERT_EQ(platform::WaitOnSockets(waits, std::chrono::milliseconds(5000)), 1) << count << " sockets";
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(waits[i].happened != 0, i == sender) << "entry " << i << " of " << count;
        for (std::size_t i = 0; i < count; ++i) {
            platform::CloseSocket(clients[i]);
            platform::CloseSocket(servers[i]);
        }
    }
    platform::CloseSocket(listener);
}

// A wait that spins first: it takes what comes while it spins or already
// waits, keeps to its time-out when the spin is longer, and a spin never
// turns a look (time-out 0) into a wait.
TEST(UnixSocket, SpinningWaitTakesEventsAndKeepsItsTimeOut) {
    TempFolder folder;
    const std::string path = folder / "spin";
    const int listener = platform::ListenUnixSocket(path, 4);
    ASSERT_GE(listener, 0);
    const int client = platform::ConnectUnixSocket(path);
    ASSERT_GE(client, 0);
    platform::SocketWait accept{listener, platform::kSocketReadable};
    ASSERT_EQ(platform::WaitOnSockets({&accept, 1}, std::chrono::milliseconds(5000)), 1);
    const int server = platform::AcceptUnixSocket(listener);
    ASSERT_GE(server, 0);

    using Clock = std::chrono::steady_clock;
    platform::SocketWait read{server, platform::kSocketReadable};
    const std::chrono::microseconds longSpin = std::chrono::seconds(30);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(0), longSpin), 0);
    EXPECT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(20), longSpin), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));

    // Sent while the spin runs.
    std::thread sender([client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::SendOnSocket(client, "x", 1);
    });
    start = Clock::now();
    EXPECT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(10000), longSpin), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(read.happened & platform::kSocketReadable);
    sender.join();
    char byte = 0;
    EXPECT_EQ(platform::ReceiveFromSocket(server, &byte, 1), 1);

    // Sent after a short spin is over: the wait goes on asleep.
    sender = std::thread([client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::SendOnSocket(client, "y", 1);
    });
    EXPECT_EQ(platform::WaitOnSockets({&read, 1}, std::chrono::milliseconds(10000), std::chrono::microseconds(10)), 1);
    sender.join();
    EXPECT_EQ(platform::ReceiveFromSocket(server, &byte, 1), 1);
    EXPECT_EQ(byte, 'y');

    // A spinning receive: nothing comes, it answers EAGAIN once the spin is
    // over; what is sent while it spins, it takes; the end of the stream
    // ends it at once.
    errno = 0;
    EXPECT_EQ(platform::ReceiveFromSocketSpinning(server, &byte, 1, std::chrono::microseconds(200)), -1);
    EXPECT_EQ(errno, EAGAIN);
    sender = std::thread([client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::SendOnSocket(client, "z", 1);
    });
    start = Clock::now();
    EXPECT_EQ(platform::ReceiveFromSocketSpinning(server, &byte, 1, longSpin), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(byte, 'z');
    sender.join();
    platform::ShutdownSocket(client);
    start = Clock::now();
    EXPECT_EQ(platform::ReceiveFromSocketSpinning(server, &byte, 1, longSpin), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    platform::CloseSocket(server);
    platform::CloseSocket(client);
    platform::CloseSocket(listener);
}

TEST(UnixSocket, LockFolderIsPrivate) {
    TempFolder runtime;
    chmod(runtime.path().c_str(), 0700);
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
    EXPECT_EQ(platform::AccountLockFolder(), runtime / "ozmar");
    EXPECT_EQ(ModeOf(runtime / "ozmar"), 0700u);

    EXPECT_TRUE(platform::MakePrivateFolder(runtime / "inner"));
    EXPECT_EQ(ModeOf(runtime / "inner"), 0700u);
    chmod((runtime / "inner").c_str(), 0755);
    EXPECT_FALSE(platform::MakePrivateFolder(runtime / "inner"));
}

}  // namespace
