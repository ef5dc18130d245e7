// A server killed with SIGKILL is replaced by the next activation at once:
// the library's start of a new server must not trip over what the killed
// one left (its socket file, its locks, a connection it never answered).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"

namespace {

using ordavesttest::ServerTestEnvironment;

class ServerRestartTest : public ordavesttest::RegisteredServerTest {
protected:
    static HRESULT NewEngine(IADOEngine*& engine) {
        engine = nullptr;
        return CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                reinterpret_cast<void**>(&engine));
    }

    ServerTestEnvironment environment_;
};

TEST_F(ServerRestartTest, EveryActivationRightAfterAKillStartsANewServer) {
    int32_t last = -1;
    for (int round = 0; round < 50; ++round) {
        ordavest::client::ForgetCurrentConnection();
        IADOEngine* engine = nullptr;
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(NewEngine(engine), S_OK) << "round " << round;
        const int32_t pid = ordavesttest::ServerPidOf(engine);
        ASSERT_GT(pid, 0) << "round " << round;
        EXPECT_NE(pid, last);
        last = pid;
        // No wait for the kill to take effect: the next round starts at once.
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        engine->Release();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10)) << "round " << round;
    }
}

}  // namespace
