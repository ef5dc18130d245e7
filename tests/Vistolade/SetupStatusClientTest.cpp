/*
 * Runs SetupStatusClient against a scripted peer process, against an object in this process, or
 * with nobody answering, and checks what is sent, what comes back and how long the wait lasts. A
 * peer must be ready before the client asks. It takes its replies from the script and writes each
 * event to a record, which Received() reads back as message, length and hexadecimal data. The last
 * tests need no peer: their events stay on the dispatcher inside this process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/testing/TestTime.h"
#include "Vistolade/SetupStatusClient.h"
#include "Vistolade/norvadex/COProcDispatcher.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/Vistolade/StatusPeer.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Field;
using testsupport::Peer;

class SetupStatusClientTest : public ::testing::Test {
protected:
    // Holds the peer's record and its ready marker, so no test reads the events of another.
    testsupport::TempFolder temp_;
};

// The length is the sum of the fields: 576 for the text and 3 times 32 for the choices make 672.
// The null third choice still takes its place, as 32 zero bytes.
TEST_F(SetupStatusClientTest, AQuestionTravelsAsItsBlockAndTheAnswerComesBack) {
    Peer peer(temp_.path(), {"2"});
    ASSERT_TRUE(peer.Ready());
    SetupStatusClient client;
    EXPECT_EQ(client.Ask("DBREP_REPAIR_NOW", "COMMON_YES", "COMMON_NO", nullptr), 2);
    const auto events = peer.Received();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0], "57512");
    EXPECT_EQ(events[0][1], "672");
    EXPECT_EQ(events[0][2], Field("DBREP_REPAIR_NOW", 576) + Field("COMMON_YES", 32) + Field("COMMON_NO", 32) +
                                Field("", 32));
}

TEST_F(SetupStatusClientTest, AMessageCarriesItsFullAndShortTextIds) {
    Peer peer(temp_.path(), {"0"});
    ASSERT_TRUE(peer.Ready());
    SetupStatusClient client;
    client.ShowMessage("DBREP_RECOVER_FAILED_REPAIR_FAILED", "DBREP_RECOVER_FAILED_REPAIR_FAILED_SHORT");
    const auto events = peer.Received();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0], "57515");
    EXPECT_EQ(events[0][2], Field("DBREP_RECOVER_FAILED_REPAIR_FAILED", 576) +
                                Field("DBREP_RECOVER_FAILED_REPAIR_FAILED_SHORT", 96));
}

// Each script word serves one request, its replies parted by commas. GetAnswer() gives -1 while
// nothing has been answered, so a reply of -1 leaves the wait running and the 1 behind it ends it;
// the empty text is passed over for "Hallo" likewise.
TEST_F(SetupStatusClientTest, MinusOneAndAnEmptyTextDoNotEndTheWait) {
    Peer peer(temp_.path(), {"-1,1", "t:,t:Hallo"});
    ASSERT_TRUE(peer.Ready());
    SetupStatusClient client;
    EXPECT_EQ(client.Ask("Q", "A", nullptr, nullptr), 1);
    EXPECT_EQ(std::string(client.RequestText("SOME_TEXT")), "Hallo");
}

TEST_F(SetupStatusClientTest, AttentionSendsAPlainEventAndPauses) {
    Peer peer(temp_.path(), {});
    ASSERT_TRUE(peer.Ready());
    SetupStatusClient client;
    const auto start = Clock::now();
    client.Attention();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
    // Attention waits for no reply, so the peer may still be writing its record when the call
    // returns.
    ASSERT_TRUE(peer.WaitForEvents(1)) << "the peer recorded no event within a minute";
    const auto events = peer.Received();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<std::string>{"57514", "0", "0"}));
}

TEST_F(SetupStatusClientTest, APeerKilledDuringTheWaitDeclines) {
    Peer peer(temp_.path(), {"silent"});
    ASSERT_TRUE(peer.Ready());
    SetupStatusClient client;
    // The kill comes 700 ms later, to fall inside the wait. The thread uses the peer by reference
    // and must be joined before the peer is destroyed, since Kill() also runs in the destructor.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        peer.Kill();
    });
    EXPECT_EQ(client.Ask("DBREP_REPAIR_NOW", "COMMON_YES", "COMMON_NO", nullptr), 1);
    killer.join();
}

TEST_F(SetupStatusClientTest, WithoutAPeerAQuestionDeclinesAndATextIsEmpty) {
    SetupStatusClient client;
    EXPECT_EQ(client.Ask("DBREP_RESTORE_NOW", "COMMON_YES", "COMMON_NO", nullptr), 1);
    EXPECT_EQ(client.RequestText("SOME_TEXT").GetLength(), 0);
}

// Answers a question inside the send, as a status in this process would.
class AnswerInTheSend : public CommonObjectBase {
public:
    AnswerInTheSend() { Request(kSetupStatusDispatcher); }
    ~AnswerInTheSend() override { Unrequest(kSetupStatusDispatcher); }

protected:
    bool HandleEvent(COEvent* event) override {
        if (event->message != EVT_SETUP_ASK) return false;
        // The answer is sent before this handler returns, so the client has it by the time its own
        // send comes back.
        CommonObjectEventManager::SendSimpleEvent(CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher),
                                                  EVT_SETUP_ANSWER, 4);
        return true;
    }
};

TEST_F(SetupStatusClientTest, AnAnswerDuringTheSendEndsTheWaitWithoutAPause) {
    SetupStatusClient client;
    AnswerInTheSend status;
    // Drops the pauses recorded so far; the later call then shows those of Ask alone.
    platform::TakeSleeps();
    EXPECT_EQ(client.Ask("Q", "A", "B", "C"), 4);
    EXPECT_EQ(platform::TakeSleeps(), std::vector<DWORD>{}) << "the pauses the wait took (ms)";
}

TEST_F(SetupStatusClientTest, OwnOutgoingEventsStayUnhandledAndTheDispatcherStays) {
    LONG dispatcher = 0;
    {
        SetupStatusClient client;
        dispatcher = CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher);
        ASSERT_NE(dispatcher, 0);
        EXPECT_NE(COProcDispatcher::Find(kSetupStatusDispatcher), nullptr);
        unsigned char block[kSetupBlockSize] = {};
        for (UINT message : {EVT_SETUP_ASK, EVT_SETUP_ATTENTION, EVT_SETUP_MESSAGE, EVT_SETUP_GET_TEXT,
                             EVT_TORVEX_COMPLETED}) {
            const bool withBlock = message != EVT_SETUP_ATTENTION && message != EVT_TORVEX_COMPLETED;
            // A result of 0 means nobody handled the event: the client listens on the dispatcher
            // it sends to and must not take its own questions for answers.
            EXPECT_EQ(CommonObjectEventManager::staticSendEvent(0, dispatcher, message, withBlock ? block : nullptr,
                                                                withBlock ? kSetupBlockSize : 0, 0),
                      0)
                << message;
        }
        EXPECT_EQ(client.GetAnswer(), -1);
    }
    // The dispatcher outlives the client that asked for it, and a second client gets the same one.
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher), dispatcher);
    SetupStatusClient second;
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher), dispatcher);
}

}  // namespace
