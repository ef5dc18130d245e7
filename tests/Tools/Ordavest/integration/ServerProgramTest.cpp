// The server program itself: registration from the command line, serving
// until its clients are gone, the exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/ServerMain.h"
#include "Tools/Ordavest/process/ServerModule.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/process/FakeServerClock.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/process/WireTestClient.h"

namespace {

using ordavesttest::kEngineKey;
using ordavesttest::ServerProcess;
using ordavesttest::ServerTestEnvironment;
using ordavesttest::WireTestClient;
namespace wire = ordavest::protocol;

// Both spellings run in one environment, so the second registration writes over the entries of the
// first, and the single removal afterwards has to clear what the two left.
TEST(ServerProgram, RegistersAndUnregistersFromTheCommandLineWithoutServing) {
    ServerTestEnvironment environment;
    for (const char* token : {"/RegServer", "-regserver"}) {
        ServerProcess server({token});
        // Wait gives an empty optional when the time runs out, which is unequal to 0, so a program
        // that hangs fails here just as one with another exit code does.
        EXPECT_EQ(server.Wait(), 0) << token;
        std::string value;
        ASSERT_TRUE(ServerTestEnvironment::ReadClassesValue("Ordavest.ADOEngine\\CurVer", "", value)) << token;
        EXPECT_EQ(value, "Ordavest.ADOEngine.1");
        ASSERT_TRUE(ServerTestEnvironment::ReadClassesValue(std::string(kEngineKey) + "\\LocalServer32", "", value));
        EXPECT_EQ(std::filesystem::path(value), std::filesystem::path(ordavesttest::ServerProgramPath()));
        EXPECT_TRUE(ServerTestEnvironment::ReadClassesValue("AppID\\Ordavest.EXE", "AppID", value));
        EXPECT_FALSE(std::filesystem::exists(wire::SocketPath()));
    }
    ServerProcess removal({"/UnregServer"});
    EXPECT_EQ(removal.Wait(), 0);
    EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists("Ordavest.ADOEngine"));
    EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists(kEngineKey));
    EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists("AppID\\Ordavest.EXE"));
    // Removal may take only the server's own entries: CLSID and AppID are parents shared with
    // other classes and have to stay.
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists("CLSID"));
    EXPECT_TRUE(ServerTestEnvironment::ClassesKeyExists("AppID"));
}

// Runs a server with the arguments, takes an engine, counts two instances
// down, and lets it go; the server ends a quiet second later with 0.
void ServeOneEngine(const std::vector<std::string>& arguments) {
    // The environment comes before the server because the spawned program inherits the variables
    // as they are at that moment. Destruction runs in reverse, so the process is gone before its
    // environment is.
    ServerTestEnvironment environment;
    ServerProcess server(arguments);
    // The spawn returns before the program has got anywhere; the socket's file is the sign that a
    // client can try to connect.
    ASSERT_TRUE(ordavesttest::WaitForFile(wire::SocketPath()));
    {
        WireTestClient client(wire::SocketPath());
        ASSERT_TRUE(client.Hello());
        const uint32_t engine = client.Create(wire::kEngine);
        ASSERT_NE(engine, 0u);
        // Two calls of 13 are matched by two of 14. The first 14 answers with an empty value, the
        // second with the process id, which must be that of the process spawned here.
        client.Call(engine, wire::kEngine, 13);
        client.Call(engine, wire::kEngine, 13);
        auto reply = client.Call(engine, wire::kEngine, 14);
        ASSERT_TRUE(reply);
        EXPECT_EQ(std::get<std::optional<int32_t>>(reply->outs.at(0)), std::nullopt);
        reply = client.Call(engine, wire::kEngine, 14);
        ASSERT_TRUE(reply);
        EXPECT_EQ(std::get<std::optional<int32_t>>(reply->outs.at(0)), std::optional<int32_t>(server.pid()));
        client.Release(engine, 1);
    }
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(wire::SocketPath()));
}

// If the first switch alone decided, the program would register and end, no socket would appear,
// and the wait for it would fail after ten seconds.
TEST(ServerProgram, ASwitchFollowedByAnotherRunsTheServer) { ServeOneEngine({"/RegServer", "-Embedding"}); }

TEST(ServerProgram, WaitForMutexRunsTheServer) { ServeOneEngine({"-Embedding", "-WaitForMutex"}); }

TEST(ServerProgram, HelpPrintsTheUsageAndAnUnknownArgumentIsRefusedByName) {
    ServerTestEnvironment environment;
    // out and error are fragments to be found in the stream; an empty one demands that the stream
    // stays empty. For '--hepl' stdout must be empty and stderr must contain the quoted argument.
    const struct {
        std::vector<const char*> argv;
        int exitCode;
        const char* out;
        const char* error;
    } cases[] = {
        {{"Ordavest", "--help"}, ordavest::kExitOk, "usage: Ordavest [-Embedding] [-WaitForMutex]", ""},
        {{"Ordavest", "-h"}, ordavest::kExitOk, "/RegServer", ""},
        {{"Ordavest", "/RegServer", "/Quiet"}, ordavest::kExitUnknownArgument, "",
         "Ordavest: unknown argument '/Quiet'"},
        {{"Ordavest", "--hepl"}, ordavest::kExitUnknownArgument, "", "'--hepl'"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The array has no null after its last entry, so the count alone bounds it.
        const int exitCode = ordavest::OrdavestMain(static_cast<int>(c.argv.size()), c.argv.data());
        // Both captures end before the first expectation, since a failure message printed during a
        // capture would be swallowed by it.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string error = testing::internal::GetCapturedStderr();
        const std::string line = c.argv[1];
        EXPECT_EQ(exitCode, c.exitCode) << line;
        if (*c.out) EXPECT_NE(out.find(c.out), std::string::npos) << line << ": " << out;
        else EXPECT_EQ(out, "") << line;
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << line << ": " << error;
        else EXPECT_EQ(error, "") << line;
        // Nothing was started or registered.
        EXPECT_FALSE(std::filesystem::exists(wire::SocketPath())) << line;
        EXPECT_FALSE(ServerTestEnvironment::ClassesKeyExists("Ordavest.ADOEngine")) << line;
    }
}

// SIGKILL runs no destructors, so the client sends no releases and the server has to let the
// objects go on its own.
TEST(ServerProgram, AClientKilledHoldingObjectsLeavesTheServerToEnd) {
    ServerTestEnvironment environment;
    ServerProcess server({});
    ASSERT_TRUE(ordavesttest::WaitForFile(wire::SocketPath()));
    const std::string path = wire::SocketPath();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WireTestClient client(path);
        const bool held = client.Hello() && client.Create(wire::kEngine) != 0 && client.Create(wire::kQuery) != 0;
        // The flag is written only after both creates were tried, so the parent cannot kill the
        // child too early; 0 tells it that a step failed.
        const char flag = held ? 1 : 0;
        [[maybe_unused]] const ssize_t written = write(ready[1], &flag, 1);
        pause();
        // _exit skips the destructors of the objects copied by fork; the copied ServerProcess
        // would otherwise kill the parent's server.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before writing makes the read return 0
    // instead of blocking forever.
    close(ready[1]);
    char flag = 0;
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    close(ready[0]);
    EXPECT_EQ(flag, 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerProgram, WithoutAPrivateLockFolderItCannotListen) {
    ServerTestEnvironment environment;
    const std::string open = environment.folder() / "open";
    std::filesystem::create_directory(open);
    // The mode is set explicitly because the one given at creation depends on the umask; 0755 lets
    // group and others read and enter the folder.
    chmod(open.c_str(), 0755);
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", open.c_str());
    ServerProcess server({});
    EXPECT_EQ(server.Wait(), ordavest::kExitCannotListen);
}

TEST(ServerProgram, ASecondServerThatMayNotWaitEndsWithoutListening) {
    ServerTestEnvironment environment;
    // The mutex is created without being owned, so its name existing is what stands for the other
    // server; the handle stays open until the checks are done.
    HANDLE first = CreateMutexA(nullptr, FALSE, "OrdavestRunOnceMutex");  // the running server
    ASSERT_NE(first, nullptr);
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    // The answer is queued before the run, because OrdavestMain asks its question before it
    // returns.
    boxes.QueueAnswer(IDNO);
    ordavesttest::FakeServerClock clock;
    ordavest::ServerModule::Instance().SetClock(&clock);

    const char* argv[] = {"Ordavest"};
    EXPECT_EQ(ordavest::OrdavestMain(1, argv), ordavest::kExitRefusedToWait);
    EXPECT_NE(std::string(TraceLog::GetLastLogEntry()).find("Terminating ORDAVESTSERVER"), std::string::npos);
    // The module instance outlives this test while the clock is a local, so the pointer must be
    // taken back before the clock goes. The checks above do not return on failure, so this line is
    // still reached.
    ordavest::ServerModule::Instance().SetClock(nullptr);
    EXPECT_EQ(clock.pauses().size(), 299u);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(wire::SocketPath()));
    CloseHandle(first);
}

}  // namespace
