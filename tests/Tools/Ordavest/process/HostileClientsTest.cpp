// The server loop against clients that cost the others: one that ends while
// it holds many objects (they are released a slice at a time, and another
// client is answered between two slices), ones that stream a frame without
// end (each turn reads a share of each, and another client's call is
// answered in the turn it comes), and ones that start large frames without
// finishing them (one budget shared by all of them: past it, the connection
// that passes its share is closed, one within its share goes on, and past
// the bound the largest holder is closed).
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Platform/process/Process.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "tests/Tools/Ordavest/process/FakeServerClock.h"
#include "tests/Tools/Ordavest/process/ServerLoopThread.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/process/WireTestClient.h"
#include "tests/support/TempFolder.h"

namespace {

using ordavest::ReleaseQueue;
using ordavest::ServerLoop;
using ordavest::ServerModule;
using ordavesttest::Eventually;
using ordavesttest::kAddInstance;
using ordavesttest::Locks;
using ordavesttest::WireTestClient;
namespace wire = ordavest::protocol;

constexpr uint16_t kSelectString = 9;  // IADOQuery

// The loop turned by the test itself, on the test's thread, with a clock
// that stands still: a slice then ends by its count of objects alone.
class TurnedLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_.SetClock(&clock_);
        loop_ = std::make_unique<ServerLoop>(module_);
        path_ = wire::SocketPath();
        ASSERT_TRUE(loop_->Listen(path_));
        baseLocks_ = Locks();
    }

    // Turns the loop until the client has the reply to its last request.
    std::optional<wire::Reply> Answer(WireTestClient& client, uint16_t interfaceId, uint16_t method) {
        for (int turn = 0; turn < 100; ++turn) {
            loop_->Turn();
            if (auto reply = client.Receive(interfaceId, method, std::chrono::milliseconds(20))) return reply;
        }
        return std::nullopt;
    }
    std::unique_ptr<WireTestClient> Connect() {
        auto client = std::make_unique<WireTestClient>(path_);
        EXPECT_TRUE(client->Send(0, wire::kControl, wire::kHello, {int32_t{wire::kProtocolVersion}}));
        EXPECT_TRUE(Answer(*client, wire::kControl, wire::kHello));
        return client;
    }
    // A client holding `count` engines (created in one pipelined burst).
    std::unique_ptr<WireTestClient> Holder(LONG count) {
        auto client = Connect();
        std::vector<uint8_t> burst, frame;
        for (LONG i = 0; i < count; ++i) {
            EXPECT_TRUE(wire::EncodeRequest({uint32_t(100 + i), 0, wire::kControl, wire::kCreateInstance},
                                            {{int32_t{wire::kEngine}}}, frame));
            burst.insert(burst.end(), frame.begin(), frame.end());
        }
        EXPECT_TRUE(client->SendBytes(burst));
        for (LONG turn = 0; turn < 2 * count && Locks() < baseLocks_ + count; ++turn) loop_->Turn();
        EXPECT_EQ(Locks(), baseLocks_ + count);
        return client;
    }

    ordavesttest::ServerTestEnvironment environment_;
    ordavesttest::FakeServerClock clock_;
    ServerModule module_;
    std::unique_ptr<ServerLoop> loop_;
    std::string path_;
    LONG baseLocks_ = 0;
};

using ReleaseSliceTest = TurnedLoopTest;

TEST_F(ReleaseSliceTest, AnotherClientIsAnsweredBetweenTwoSlices) {
    constexpr LONG kSlice = static_cast<LONG>(ReleaseQueue::kSliceObjects);
    constexpr LONG kHeld = 3 * kSlice;
    auto holder = Holder(kHeld);
    auto other = Connect();
    other->Send(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kEngine}});
    const auto created = Answer(*other, wire::kControl, wire::kCreateInstance);
    ASSERT_TRUE(created);
    const uint32_t engine = std::get<wire::ObjectHandle>(created->outs.at(0)).handle;

    holder.reset();
    loop_->Turn();  // the end is seen and the first slice released
    EXPECT_EQ(loop_->ConnectionCount(), 1u);
    EXPECT_EQ(Locks(), baseLocks_ + 1 + kHeld - kSlice);

    ASSERT_TRUE(other->Send(engine, wire::kEngine, kAddInstance, {}));
    loop_->Turn();
    const auto reply = other->Receive(wire::kEngine, kAddInstance, std::chrono::seconds(5));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.hr, S_OK);
    EXPECT_EQ(Locks(), baseLocks_ + 1 + kHeld - 2 * kSlice) << "the answer came after one more slice only";

    for (int turn = 0; turn < 10 && loop_->PendingReleases() > 0; ++turn) loop_->Turn();
    EXPECT_EQ(loop_->PendingReleases(), 0u);
    EXPECT_EQ(Locks(), baseLocks_ + 1);
    loop_->Close();
    EXPECT_EQ(Locks(), baseLocks_);
}

TEST_F(ReleaseSliceTest, ObjectsStillWaitingAreReleasedWhenTheServerEnds) {
    auto holder = Holder(2 * static_cast<LONG>(ReleaseQueue::kSliceObjects));
    holder.reset();
    loop_->Turn();
    EXPECT_GT(loop_->PendingReleases(), 0u);
    loop_->Close();
    EXPECT_EQ(loop_->PendingReleases(), 0u);
    EXPECT_EQ(Locks(), baseLocks_);
}

// Sends what the socket takes without waiting: the length of a frame of
// 16 MiB first (when `start`), then its body, never the end of it.  The
// bytes sent.
std::size_t StreamEndlessFrame(WireTestClient& hog, bool start) {
    std::vector<uint8_t> bytes(64 * 1024, 0x01);
    if (start) {
        const uint32_t length = wire::kMaxBody;
        std::memcpy(bytes.data(), &length, sizeof length);
    }
    std::size_t sent = 0;
    for (;;) {
        const std::ptrdiff_t n = platform::SendOnSocket(hog.fd(), bytes.data(), bytes.size());
        if (n <= 0) return sent;
        sent += static_cast<std::size_t>(n);
    }
}

TEST_F(TurnedLoopTest, StreamingPeersGiveAShareATurnAndAnotherCallIsAnsweredInItsTurn) {
    constexpr std::size_t kHogs = 3;
    auto other = Connect();
    other->Send(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kEngine}});
    const auto created = Answer(*other, wire::kControl, wire::kCreateInstance);
    ASSERT_TRUE(created);
    const uint32_t engine = std::get<wire::ObjectHandle>(created->outs.at(0)).handle;
    std::vector<std::unique_ptr<WireTestClient>> hogs;
    for (std::size_t i = 0; i < kHogs; ++i) {
        hogs.push_back(Connect());
        ASSERT_TRUE(platform::SetSocketNonBlocking(hogs.back()->fd(), true));
    }
    std::vector<uint8_t> call;
    ASSERT_TRUE(wire::EncodeRequest({7, engine, wire::kEngine, kAddInstance}, {}, call));

    for (int round = 0; round < 3; ++round) {
        // Each hog's socket full: more than a turn may read of it (the
        // first fill; later ones put back what the server took).
        for (std::size_t i = 0; i < kHogs; ++i) {
            const std::size_t sent = StreamEndlessFrame(*hogs[i], round == 0);
            if (round == 0) {
                ASSERT_GT(sent, 2 * ServerLoop::kReadShare) << "hog " << i;
            }
        }
        ASSERT_TRUE(other->SendBytes(call));
        const uint64_t before = loop_->ReceivedBytes();
        loop_->Turn();
        const uint64_t read = loop_->ReceivedBytes() - before;
        EXPECT_LE(read, kHogs * ServerLoop::kReadShare + call.size()) << "round " << round;
        EXPECT_GE(read, kHogs * ServerLoop::kReadShare) << "round " << round << ": a hog was not read";
        const auto reply = other->Receive(wire::kEngine, kAddInstance, std::chrono::seconds(5));
        ASSERT_TRUE(reply) << "round " << round << ": no answer after the turn the call came in";
        EXPECT_EQ(reply->header.hr, S_OK);
    }
    EXPECT_EQ(loop_->ConnectionCount(), kHogs + 1);
}

// Connections of one client that hold unfinished SelectString frames (on a
// query bound to no table, which the server answers at once with E_FAIL
// once whole), `kHolderKeepsBack` bytes short of whole.
struct PartialFrameHolder {
    std::unique_ptr<WireTestClient> client;
    std::vector<uint8_t> frame;
};
constexpr std::size_t kHolderKeepsBack = 100;

// The loop on a thread of its own, as the server runs it.
class PartialFrameBudgetTest : public ordavesttest::ServerLoopThreadTest {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        StartLoop(budget_);
    }
    // Whether the server has read everything the client sent.
    static bool AllRead(const WireTestClient& client) {
        int queued = 0;
        return ioctl(client.fd(), SIOCOUTQ, &queued) == 0 && queued == 0;
    }
    // A connected client that has sent all but the last bytes of a
    // SelectString frame with a text of `text` bytes, read by the server.
    PartialFrameHolder HoldPartialFrame(std::size_t text) {
        PartialFrameHolder holder{Connect(), {}};
        const uint32_t query = holder.client->Create(wire::kQuery);
        EXPECT_NE(query, 0u);
        const std::vector<wire::Value> ins{std::string(text, 'h'), std::string(), std::string(), int32_t{0}};
        EXPECT_TRUE(wire::EncodeRequest({50, query, wire::kQuery, kSelectString}, ins, holder.frame));
        EXPECT_TRUE(holder.client->SendBytes({holder.frame.begin(), holder.frame.end() - kHolderKeepsBack}));
        EXPECT_TRUE(Eventually([&] { return AllRead(*holder.client); }));
        return holder;
    }
    // Sends the rest of the holder's frame; whether it is answered (E_FAIL).
    static bool Finish(PartialFrameHolder& holder) {
        if (!holder.client->SendBytes({holder.frame.end() - kHolderKeepsBack, holder.frame.end()})) return false;
        const auto reply = holder.client->Receive(wire::kQuery, kSelectString);
        return reply && reply->header.hr == E_FAIL;
    }
    static bool Traced(const std::string& text) {
        // The server's thread writes the line: read it from the log file, not
        // from the trace log's memory, which that thread may be writing.
        return Eventually(
            [&] { return testsupport::ReadFile(TraceLog::LogFileName()).find(text) != std::string::npos; });
    }

    std::size_t budget_ = ServerLoop::kMaxPartialFrames;
};

// A budget of 1 MiB, whose bound is 1.25 MiB.
class SmallPartialFrameBudgetTest : public PartialFrameBudgetTest {
protected:
    static constexpr std::size_t kSmallBudget = 1024 * 1024;
    SmallPartialFrameBudgetTest() { budget_ = kSmallBudget; }
};

TEST_F(PartialFrameBudgetTest, AWellFormedCallIsAnsweredBesideHoldersOfTheWholeBudget) {
    // Four holders of almost 16 MiB each: together just under the budget.
    constexpr std::size_t kHolderCount = 4;
    std::vector<PartialFrameHolder> holders;
    for (std::size_t i = 0; i < kHolderCount; ++i)
        holders.push_back(HoldPartialFrame(ServerLoop::kMaxPartialFrames / kHolderCount - 1024));

    // Another client's call of 1 MiB is within its share (a fifth of the
    // budget): it is answered, and every holder stays.
    auto caller = Connect();
    const uint32_t query = caller->Create(wire::kQuery);
    ASSERT_NE(query, 0u);
    const auto reply = caller->Call(query, wire::kQuery, kSelectString,
                                    {std::string(1024 * 1024, 'c'), std::string(), std::string(), int32_t{0}});
    ASSERT_TRUE(reply) << "the call was dropped";
    EXPECT_EQ(reply->header.hr, E_FAIL);
    EXPECT_EQ(loop_->ConnectionCount(), kHolderCount + 1);
}

TEST_F(SmallPartialFrameBudgetTest, TheLargestHolderIsClosedPastTheBound) {
    // The hog holds 960 KiB, within the budget while it is alone.
    PartialFrameHolder hog = HoldPartialFrame(960 * 1024);
    // Three callers of 128 KiB each take the total past the budget, each
    // within its share (a half, a third, a quarter of the budget), and the
    // third past the bound.
    std::vector<PartialFrameHolder> callers;
    for (int i = 0; i < 2; ++i) callers.push_back(HoldPartialFrame(128 * 1024));
    EXPECT_EQ(loop_->ConnectionCount(), 3u) << "nobody is closed within the bound";
    callers.push_back(HoldPartialFrame(128 * 1024));

    EXPECT_TRUE(hog.client->ClosedByServer());
    EXPECT_TRUE(Traced("is the largest when all partial frames")) << testsupport::ReadFile(TraceLog::LogFileName());
    for (std::size_t i = 0; i < callers.size(); ++i) EXPECT_TRUE(Finish(callers[i])) << i;
    EXPECT_EQ(loop_->ConnectionCount(), callers.size());
}

TEST_F(PartialFrameBudgetTest, TheConnectionThatPassesTheBudgetIsClosedTheOthersGoOn) {
    // SelectString on a query bound to no table: a frame of 15 MiB that the
    // server answers at once (E_FAIL) once it is whole.
    constexpr std::size_t kText = 15u * 1024 * 1024;
    constexpr std::size_t kHolders = ServerLoop::kMaxPartialFrames / (kText + 1024);
    static_assert(kHolders >= 1 && (kHolders + 1) * kText > ServerLoop::kMaxPartialFrames);
    struct Holder {
        std::unique_ptr<WireTestClient> client;
        std::vector<uint8_t> frame;
    };
    std::vector<Holder> holders;
    for (std::size_t i = 0; i <= kHolders; ++i) {
        Holder holder{Connect(), {}};
        const uint32_t query = holder.client->Create(wire::kQuery);
        ASSERT_NE(query, 0u);
        const std::vector<wire::Value> ins{std::string(kText, 'a'), std::string(), std::string(), int32_t{0}};
        ASSERT_TRUE(wire::EncodeRequest({99, query, wire::kQuery, kSelectString}, ins, holder.frame));
        holders.push_back(std::move(holder));
    }
    const std::size_t kept = 100;  // the bytes each holder keeps back
    for (std::size_t i = 0; i < kHolders; ++i) {
        std::vector<uint8_t> start(holders[i].frame.begin(), holders[i].frame.end() - kept);
        ASSERT_TRUE(holders[i].client->SendBytes(start)) << i;
        ASSERT_TRUE(Eventually([&] { return AllRead(*holders[i].client); })) << i;
    }
    WireTestClient& last = *holders.back().client;
    last.SendBytes(holders.back().frame);  // fails once the server has closed it
    EXPECT_TRUE(last.ClosedByServer());
    EXPECT_TRUE(Eventually([this] { return loop_->ConnectionCount() == kHolders; }));
    // The server's thread writes the line: read it from the log file, not
    // from the trace log's memory, which that thread may be writing.
    EXPECT_TRUE(Eventually([] {
        return testsupport::ReadFile(TraceLog::LogFileName()).find("budget of all partial frames") != std::string::npos;
    })) << testsupport::ReadFile(TraceLog::LogFileName());

    for (std::size_t i = 0; i < kHolders; ++i) {
        std::vector<uint8_t> rest(holders[i].frame.end() - kept, holders[i].frame.end());
        ASSERT_TRUE(holders[i].client->SendBytes(rest)) << i;
        const auto reply = holders[i].client->Receive(wire::kQuery, kSelectString);
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->header.hr, E_FAIL) << i;
    }
    auto late = Connect();
    EXPECT_NE(late->Create(wire::kEngine), 0u);
}

}  // namespace
