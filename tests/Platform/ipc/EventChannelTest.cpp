// Events between processes of one account: frames both ways (blocks and
// plain data words), the socket's name, a peer that sends a malformed
// frame, and a connection from another account.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ipc/EventChannel.h"
#include "Platform/ipc/UnixSocket.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// What one side of a channel received.
struct Inbox {
    // Guards events and closed. Both are changed under it before a notify, so a waiter never
    // misses a change made between its check and its sleep.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<platform::ChannelEvent> events;
    bool closed = false;

    // The function returned keeps a pointer to this Inbox, so the Inbox must outlive the channel.
    // The tests declare it before the channel, which is then destroyed first.
    platform::EventChannel::ArrivalFunction Arrival() {
        return [this](platform::ChannelEvent&& event) {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(std::move(event));
            changed.notify_all();
        };
    }
    platform::EventChannel::ClosedFunction Closed() {
        return [this] {
            std::lock_guard<std::mutex> guard(lock);
            closed = true;
            changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is checked before sleeping, so events that came earlier count too. After
        // ten seconds without enough of them the answer is false, and the test fails instead of
        // hanging.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return events.size() >= count; });
    }
    bool WaitClosed() {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return closed; });
    }
};

class EventChannelTest : public ::testing::Test {
protected:
    EventChannelTest() { chmod(runtime_.path().c_str(), 0700); }
    // Must stay declared before env_, whose initializer reads its path. The constructor body runs
    // after both, when the folder exists.
    TempFolder runtime_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

TEST_F(EventChannelTest, CarriesBlocksAndDataWordsBothWays) {
    Inbox server, client;
    auto listener = platform::EventChannel::Listen("Setup Status/1", server.Arrival());
    ASSERT_NE(listener, nullptr) << errno;
    // The space becomes %20 and the slash %2F. An unescaped slash would make "1" a file in a
    // further folder.
    EXPECT_EQ(platform::EventChannel::SocketPath("Setup Status/1"), runtime_ / "ozmar/events-Setup%20Status%2F1");
    auto connection = platform::EventChannel::Connect("Setup Status/1", client.Arrival());
    ASSERT_NE(connection, nullptr) << errno;

    // The largest block that may be sent; the third Send below, one byte longer, is refused.
    std::vector<unsigned char> block(platform::kMaxEventData);
    // The low byte of i * 7 takes 256 different values before it repeats, so a lost or shifted
    // piece of the block shows in the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(connection->Send(57512, block.data(), static_cast<uint32_t>(block.size()), 0));
    // No block, only the data word. A negative value shows that the sign survives the trip.
    EXPECT_TRUE(connection->Send(57514, nullptr, 0, -5));
    EXPECT_FALSE(connection->Send(57512, block.data(), platform::kMaxEventData + 1, 0));
    ASSERT_TRUE(server.WaitFor(2));
    EXPECT_EQ(server.events[0].message, 57512u);
    EXPECT_EQ(server.events[0].data, block);
    EXPECT_EQ(server.events[1].message, 57514u);
    EXPECT_TRUE(server.events[1].data.empty());
    EXPECT_EQ(server.events[1].dataWord, -5);

    // The two events received prove that the listener has taken the connection, so there is a peer
    // to send to.
    EXPECT_TRUE(listener->Send(57513, nullptr, 0, 1));
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_EQ(client.events[0].dataWord, 1);
}

TEST_F(EventChannelTest, NobodyListeningAndAGoneListener) {
    errno = 0;
    EXPECT_EQ(platform::EventChannel::Connect("nobody", {}), nullptr);
    Inbox client;
    auto listener = platform::EventChannel::Listen("gone", {});
    ASSERT_NE(listener, nullptr);
    auto connection = platform::EventChannel::Connect("gone", client.Arrival(), client.Closed());
    ASSERT_NE(connection, nullptr);
    listener.reset();
    // Waiting for the close first keeps the two checks below from running before the connection
    // has noticed it.
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_FALSE(connection->Send(1, nullptr, 0, 0));
}

// A raw connection to a channel's socket.
int RawConnection(const std::string& path) {
    // The caller owns the descriptor returned and closes it; a failed connect gives -1.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size - 1 bytes are copied into a zeroed address, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(EventChannelTest, AMalformedFrameCutsThePeerOff) {
    Inbox server;
    auto listener = platform::EventChannel::Listen("strict", server.Arrival(), server.Closed());
    ASSERT_NE(listener, nullptr);
    const int fd = RawConnection(platform::EventChannel::SocketPath("strict"));
    ASSERT_GE(fd, 0);
    // A frame length that disagrees with its data length.
    const uint32_t frame[] = {20, 57512, 4, 0x41414141};
    // Four words are 16 bytes, fewer than the 20 the first word announces. The listener has to act
    // on the disagreement, not wait for the rest.
    ASSERT_EQ(::write(fd, frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    EXPECT_TRUE(server.WaitClosed());
    char byte;
    // Zero is the end of the stream, so the listener has closed its side.
    EXPECT_EQ(::read(fd, &byte, 1), 0);
    EXPECT_TRUE(server.events.empty());
    ::close(fd);
}

TEST_F(EventChannelTest, AConnectionFromAnotherAccountIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another account";
    Inbox server;
    auto listener = platform::EventChannel::Listen("private", server.Arrival());
    ASSERT_NE(listener, nullptr);
    const std::string path = platform::EventChannel::SocketPath("private");
    // Let the other account reach the socket file at all.
    chmod(runtime_.path().c_str(), 0711);
    // Mode 0711 lets others pass through a folder without listing it, and connecting needs write
    // permission on the socket file. With both granted, a refusal can only come from the channel.
    chmod((runtime_ / "ozmar").c_str(), 0711);
    chmod(path.c_str(), 0666);
    // The child leaves through _exit on each path, so it never runs the destructors of its copies
    // of the folder and listener. Its exit code names the step that failed: 3, 4 or 5.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = RawConnection(path);
        if (fd < 0) ::_exit(4);
        // Unlike the frame in the test above, this one is consistent: 12 is the number of bytes
        // after the first word. A listener that read it would record an event.
        const uint32_t frame[] = {12, 57513, 0, 1};
        // The listener may have closed the connection already: no SIGPIPE.
        if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof frame)) ::_exit(0);
        // Closed (or reset) by the listener; a listener that kept the
        // connection would leave the read to time out.
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char byte;
        // A Unix socket closed with data still unread gives its peer ECONNRESET instead of 0, so
        // both count as closed.
        const ssize_t got = ::read(fd, &byte, 1);
        ::_exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    chmod((runtime_ / "ozmar").c_str(), 0700);
    chmod(runtime_.path().c_str(), 0700);
    // A child killed by a signal has no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(server.events.empty());
}

}  // namespace
