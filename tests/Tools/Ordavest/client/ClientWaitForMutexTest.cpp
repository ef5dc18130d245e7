// A client that cannot create the monitor mutex asks the server it starts to
// wait for it: the program's command line ends with "-WaitForMutex", which
// the server reads as its wait-for-monitor token.  A client that holds the
// mutex starts the server with "-Embedding" alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>
#include <string>
#include <thread>

#include "Platform/com/Guid.h"
#include "Platform/kernel/Sync.h"
#include "Platform/registry/Registry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/process/CommandLine.h"
#include "tests/Tools/Ordavest/client/FakeServer.h"
#include "tests/Tools/Ordavest/client/ScriptedServerTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ordavest;
using ordavesttest::Answer;
using ordavesttest::FakeServer;
using testsupport::ReadFile;

class ClientWaitForMutexTest : public ordavesttest::ScriptedServerTest {
protected:
    void SetUp() override {
        ScriptedServerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(RegisterScript());
    }

    // Starts the (fake) server through the client and answers its
    // connection; the arguments the program was started with.
    std::string StartedWith() {
        client::ClientOptions options;
        options.socketPath = folder_ / "server";
        options.spawnLockPath = folder_ / "spawn.lock";
        auto created = std::async(std::launch::async, [&] {
            IADOEngine* engine = nullptr;
            const HRESULT hr =
                client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine, reinterpret_cast<void**>(&engine), options);
            if (engine != nullptr) engine->Release();
            return hr;
        });
        WaitForScript();
        FakeServer server(options.socketPath, [](const protocol::Request&) { return Answer{S_OK}; });
        EXPECT_TRUE(server.Start());
        EXPECT_EQ(created.get(), S_OK);
        std::string args = ReadFile(script_ + ".args");
        if (!args.empty() && args.back() == '\n') args.pop_back();
        return args;
    }
};

TEST_F(ClientWaitForMutexTest, AClientHoldingTheMutexStartsTheServerPlainly) {
    const std::string args = StartedWith();
    EXPECT_EQ(args, "-Embedding");
    EXPECT_EQ(ParseServerCommandLine(args), ServerCommand::kRun);
}

TEST_F(ClientWaitForMutexTest, AClientWithoutTheMutexAsksTheServerToWait) {
    // The mutex's lock file cannot be made: a folder stands in its place.
    ASSERT_EQ(mkdir((folder_ / "ozmar").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder_ / "ozmar/mutex-OrdavestMonitorMutex").c_str(), 0700), 0);
    ASSERT_EQ(CreateMutexA(nullptr, FALSE, "OrdavestMonitorMutex"), nullptr);

    const std::string args = StartedWith();
    EXPECT_EQ(args, "-Embedding -WaitForMutex");
    EXPECT_EQ(ParseServerCommandLine(args), ServerCommand::kWaitForMutex);
}

}  // namespace
