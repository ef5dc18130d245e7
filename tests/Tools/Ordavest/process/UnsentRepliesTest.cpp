// A client that sends requests and never reads its replies: once more than
// 32 MiB of its replies wait unsent, the server closes that connection with
// a trace line and releases its objects; the other clients go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Platform/process/Process.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "tests/Tools/Ordavest/process/ServerLoopThread.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/process/WireTestClient.h"
#include "tests/support/TempFolder.h"

namespace {

using ordavest::ServerLoop;
using ordavesttest::Eventually;
using ordavesttest::kAddInstance;
using ordavesttest::Locks;
using ordavesttest::WireTestClient;
namespace wire = ordavest::protocol;

constexpr uint16_t kCreateDatabase = 8;  // IADOEngine
constexpr uint16_t kAddTable = 8;        // IADODatabase
constexpr uint16_t kCreateSQLQuery = 10; // IADOTable
constexpr uint16_t kFirst = 12;          // IADOQuery
constexpr uint16_t kGetStringData = 26;  // IADOQuery

// The text of a reply of 4 MiB.
constexpr std::size_t kReplyText = 4u * 1024 * 1024;

// The waits of this test: the server fills 32 MiB of replies first, which
// takes long under the thread sanitizer on a loaded machine.
constexpr std::chrono::seconds kWait(90);

uint32_t HandleOf(const std::optional<wire::Reply>& reply) {
    if (!reply || reply->header.hr != S_OK || reply->outs.size() != 1) return 0;
    return std::get<wire::ObjectHandle>(reply->outs[0]).handle;
}

class UnsentRepliesTest : public ordavesttest::ServerLoopThreadTest {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        StartLoop();
    }
};

TEST_F(UnsentRepliesTest, TheConnectionBeyondTheLimitIsClosedTheOthersGoOn) {
    auto other = Connect();
    const uint32_t otherEngine = other->Create(wire::kEngine);
    ASSERT_NE(otherEngine, 0u);

    // A query whose one record holds a text of 4 MiB.
    auto greedy = Connect();
    const uint32_t engine = greedy->Create(wire::kEngine);
    const std::string database = environment_.folder() / "Unsent.db";
    const uint32_t db = HandleOf(greedy->Call(engine, wire::kEngine, kCreateDatabase, {database}));
    ASSERT_NE(db, 0u);
    const uint32_t table = HandleOf(greedy->Call(db, wire::kDatabase, kAddTable, {std::string("T")}));
    ASSERT_NE(table, 0u);
    const std::string sql = "SELECT hex(zeroblob(" + std::to_string(kReplyText / 2) + ")) AS Big";
    const uint32_t query = HandleOf(greedy->Call(table, wire::kTable, kCreateSQLQuery, {sql}));
    ASSERT_NE(query, 0u);
    const auto first = greedy->Call(query, wire::kQuery, kFirst);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->header.hr, S_OK);
    const auto once = greedy->Call(query, wire::kQuery, kGetStringData, {std::string("Big")});
    ASSERT_TRUE(once);
    ASSERT_EQ(once->header.hr, S_OK);
    ASSERT_EQ(std::get<std::string>(once->outs.at(0)).size(), kReplyText);

    // Twice the limit asked for, nothing read.
    const std::size_t requests = 2 * ServerLoop::kMaxUnsent / kReplyText;
    for (std::size_t i = 0; i < requests; ++i) {
        if (!greedy->Send(query, wire::kQuery, kGetStringData, {std::string("Big")})) break;  // closed already
    }
    ASSERT_TRUE(Eventually([this] { return loop_->ConnectionCount() == 1; }, kWait));
    EXPECT_NE(testsupport::ReadFile(TraceLog::LogFileName()).find(
                  "Ordavest: closing a connection: more unsent replies than allowed"),
              std::string::npos);
    EXPECT_TRUE(greedy->ClosedByServer());
    EXPECT_TRUE(Eventually([this] { return Locks() == baseLocks_ + 1; }, kWait)) << "its objects are released";

    const auto reply = other->Call(otherEngine, wire::kEngine, kAddInstance);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.hr, S_OK);
}

}  // namespace
