// Starting the server: the program comes from the registry's LocalServer32,
// one client at a time starts it under the spawn lock, clients retry until
// it listens, and give up after the start time-out.  The "server" here is a
// small script that notes its arguments; the test's listener comes up once
// the script has run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>
#include <string>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/Guid.h"
#include "Platform/com/LocalServer.h"
#include "Platform/fs/FileLock.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/ipc/UnixSocket.h"
#include "Platform/registry/Registry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "tests/Tools/Ordavest/client/FakeServer.h"
#include "tests/Tools/Ordavest/client/ScriptedServerTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ordavest;
using ordavesttest::Answer;
using ordavesttest::FakeServer;
using testsupport::ReadFile;

using ClientStartTest = ordavesttest::ScriptedServerTest;

TEST_F(ClientStartTest, CoCreateInstanceStartsTheRegisteredProgram) {
    RegisterScript();
    client::InstallLocalServerActivator();
    const std::string socket = protocol::SocketPath();
    ASSERT_EQ(socket, folder_ / "ozmar/ordavest/server");

    FakeServer server(socket, [](const protocol::Request&) { return Answer{S_OK}; });
    auto created = std::async(std::launch::async, [] {
        IADOEngine* engine = nullptr;
        const HRESULT hr =
            CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine, reinterpret_cast<void**>(&engine));
        return std::make_pair(hr, engine);
    });
    ASSERT_TRUE(WaitForScript());
    EXPECT_EQ(ReadFile(script_ + ".args"), "-Embedding\n");
    ASSERT_TRUE(server.Start());
    auto [hr, engine] = created.get();
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->AddInstance(), S_OK);
    EXPECT_EQ(ReadFile(folder_ / "ozmar/ordavest/spawn.lock"), "");
    EXPECT_EQ(testsupport::ModeOf(folder_ / "ozmar/ordavest/spawn.lock"), 0600u);
    engine->Release();
}

TEST_F(ClientStartTest, ProgramMissingUntrustedOrSilent) {
    client::ClientOptions options;
    options.socketPath = folder_ / "server";
    options.spawnLockPath = folder_ / "spawn.lock";
    options.startTimeout = std::chrono::milliseconds(300);
    void* out = &out;

    // Nothing registered.
    EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IUnknown, &out, options), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    // A program that others may change is not started.
    RegisterScript();
    chmod(script_.c_str(), 0777);
    EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IUnknown, &out, options), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(ScriptRan());

    // A program that never listens: the client gives up after its time-out.
    chmod(script_.c_str(), 0700);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IUnknown, &out, options), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(WaitForScript());

    // Classes of other servers are not this library's.
    EXPECT_EQ(client::CreateServerObject(CLSID_NULL, IID_IUnknown, &out, options), REGDB_E_CLASSNOTREG);
}

TEST_F(ClientStartTest, WaitsForAnotherStarterAndRetriesFirst) {
    RegisterScript();
    client::ClientOptions options;
    options.socketPath = folder_ / "server";
    options.spawnLockPath = folder_ / "spawn.lock";

    // Another client is starting the server: it holds the spawn lock.
    platform::File other;
    platform::FileOpenOptions open;
    open.access = platform::FileAccess::ReadWrite;
    open.creation = platform::FileCreation::OpenAlways;
    open.mode = 0600;
    ASSERT_EQ(other.Open(options.spawnLockPath, open), 0);
    ASSERT_TRUE(platform::LockFileRange(other.Descriptor(), 0, 1));

    auto created = std::async(std::launch::async, [&] {
        IADOEngine* engine = nullptr;
        const HRESULT hr =
            client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine, reinterpret_cast<void**>(&engine), options);
        return std::make_pair(hr, engine);
    });
    EXPECT_EQ(created.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

    // Its server comes up and it lets go: this client connects without
    // starting a second one.
    FakeServer server(options.socketPath, [](const protocol::Request&) { return Answer{S_OK}; });
    ASSERT_TRUE(server.Start());
    other.Close();
    auto [hr, engine] = created.get();
    ASSERT_EQ(hr, S_OK);
    engine->Release();
    EXPECT_FALSE(ScriptRan());
}

// A server killed a moment ago still takes connections until its process
// is torn down, then drops them unanswered; the client waits for it to go,
// starts the program, and connects to the new server.
TEST_F(ClientStartTest, ListenerThatHangsUpIsReplacedByANewServer) {
    RegisterScript();
    client::ClientOptions options;
    options.socketPath = folder_ / "server";
    options.spawnLockPath = folder_ / "spawn.lock";

    int dying = platform::ListenUnixSocket(options.socketPath, 8);  // never accepts
    ASSERT_GE(dying, 0);
    auto created = std::async(std::launch::async, [&] {
        IADOEngine* engine = nullptr;
        const HRESULT hr =
            client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine, reinterpret_cast<void**>(&engine), options);
        return std::make_pair(hr, engine);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ScriptRan());
    platform::CloseSocket(dying);  // the waiting connection is reset; the socket file stays

    ASSERT_TRUE(WaitForScript());
    FakeServer server(options.socketPath, [](const protocol::Request&) { return Answer{S_OK}; });
    ASSERT_TRUE(server.Start());
    auto [hr, engine] = created.get();
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(engine->AddInstance(), S_OK);
    engine->Release();
}

// A listener that lives on but hangs up on every connection (a full server)
// fails the start after a bounded wait; no second server is started.
TEST_F(ClientStartTest, ListenerThatKeepsHangingUpFailsTheStart) {
    RegisterScript();
    client::ClientOptions options;
    options.socketPath = folder_ / "server";
    options.spawnLockPath = folder_ / "spawn.lock";
    // No time-out of its own: only the wait for a listener going away can end
    // the start (a start that waited for its time-out would not come back).
    options.startTimeout = std::chrono::hours(24);

    const int listener = platform::ListenUnixSocket(options.socketPath, 8);
    ASSERT_GE(listener, 0);
    std::atomic<bool> stop{false};
    std::thread refuser([&] {
        while (!stop) {
            platform::SocketWait wait{listener, platform::kSocketReadable};
            if (platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(10)) > 0)
                platform::CloseSocket(platform::AcceptUnixSocket(listener));
        }
    });
    void* out = &out;
    EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IUnknown, &out, options), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(ScriptRan());
    stop = true;
    refuser.join();
    platform::CloseSocket(listener);
}

}  // namespace
