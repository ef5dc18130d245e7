// A server killed with SIGKILL is replaced by the next activation at once:
// the library's start of a new server must not trip over what the killed
// one left (its socket file, its locks, a connection it never answered).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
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
        ASSERT_EQ(NewEngine(engine), S_OK) << "round " << round;
        const int32_t pid = ordavesttest::ServerPidOf(engine);
        ASSERT_GT(pid, 0) << "round " << round;
        EXPECT_NE(pid, last);
        last = pid;
        // No wait for the kill to take effect: the next round starts at once.
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        engine->Release();
    }
    // No new server waited out a killed one's run-once mutex until it asked
    // the person whether to go on waiting (which its log says).
    const std::filesystem::path logs = std::filesystem::path(environment_.folder().path()) / "state" / "ozmar" / "logs";
    ASSERT_TRUE(std::filesystem::is_directory(logs)) << logs;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        const std::string log = testsupport::ReadFile(entry.path().string());
        EXPECT_EQ(log.find("asking whether to wait"), std::string::npos) << entry.path() << ":\n" << log;
    }
}

}  // namespace
