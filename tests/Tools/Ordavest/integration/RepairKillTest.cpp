// Repair runs through the real server: every run ends the server, a second
// client's repair during a run's drain is refused while the run goes on,
// and the kill table: a server killed with SIGKILL at each of the run's
// steps, and at delays from fixed seeds, is followed by runs until one
// succeeds, after which the target holds every record once, no staging
// table is left, the damaged file is unchanged and no repair is pending.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/maintenance/RepairFixture.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/support/ScopedEnv.h"

namespace {

using ordavesttest::SourceRows;
using ordavesttest::Text;

// One client of its own connection to a server it starts.
struct RepairClient {
    IADOEngine* engine = nullptr;
    HRESULT created = E_FAIL;
    RepairClient() {
        ordavest::client::ForgetCurrentConnection();
        created = CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine));
    }
    ~RepairClient() {
        if (engine != nullptr) engine->Release();
        ordavest::client::ForgetCurrentConnection();
    }
    RepairClient(const RepairClient&) = delete;
    RepairClient& operator=(const RepairClient&) = delete;
};

bool Gone(int32_t pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (kill(pid, 0) == 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string KillAt(RepairStep step, int met) { return std::to_string(static_cast<int>(step)) + ":" + std::to_string(met); }

class RepairKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test server registers itself in place of the program.
        pid_t pid = -1;
        std::string program = OZMAR_REPAIR_SERVER, argument = "/RegServer";
        char* argv[] = {program.data(), argument.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ordavest::client::InstallLocalServerActivator();
    }
    void TearDown() override { ordavest::client::ForgetCurrentConnection(); }

    // Tables of 300, 0 and `gamma` records.
    void MakeSource(int gamma = 400) {
        gamma_ = gamma;
        ASSERT_NO_FATAL_FAILURE(ordavesttest::MakeRepairSource(path_, {{"Alpha", 300}, {"Beta", 0}, {"Gamma", gamma}}));
        original_ = testsupport::ReadFile(path_);
    }

    // One run through a server of its own; its result.  The server must
    // have ended when it returns.
    HRESULT RunOnce() {
        RepairClient client;
        EXPECT_EQ(client.created, S_OK);
        if (client.created != S_OK) return client.created;
        const int32_t pid = ordavesttest::ServerPidOf(client.engine);
        const HRESULT hr = client.engine->RepairDatabase(Text(path_));
        EXPECT_TRUE(pid <= 0 || Gone(pid)) << "the server outlived its repair run";
        return hr;
    }

    // Runs until one succeeds (at most five), then checks the result.
    void RunToSuccessAndCheck(const std::string& where) {
        SCOPED_TRACE(where);
        bool succeeded = false;
        for (int run = 0; run < 5 && !succeeded; ++run) succeeded = SUCCEEDED(RunOnce());
        ASSERT_TRUE(succeeded);
        EXPECT_EQ(ordavesttest::ReadRepairRows(path_ + ".new", "Alpha"), SourceRows(1, 300));
        EXPECT_EQ(ordavesttest::ReadRepairRows(path_ + ".new", "Beta"), SourceRows(2, 0));
        EXPECT_EQ(ordavesttest::ReadRepairRows(path_ + ".new", "Gamma"), SourceRows(3, gamma_));
        for (const char* staging : {"AlphaQuant", "BetaQuant", "GammaQuant"})
            EXPECT_FALSE(ordavesttest::HasTable(path_ + ".new", staging)) << staging;
        EXPECT_EQ(testsupport::ReadFile(path_), original_);
        int table = -1, record = -1, reserved = -1;
        ReadRepairStatus(path_.c_str(), &table, &record, &reserved, nullptr);
        EXPECT_EQ(table, 0);
        EXPECT_EQ(record, 0);
        EXPECT_EQ(reserved, 0);
    }

    // A fresh source and no run's files.
    void Reset() {
        for (const auto& entry : std::filesystem::directory_iterator(environment_.folder().path()))
            if (entry.path().filename().string().rfind("Rera.mdb", 0) == 0) std::filesystem::remove(entry.path());
    }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Rera.mdb";
    std::string original_;
    int gamma_ = 0;
};

TEST_F(RepairKillTest, EveryRunEndsTheServerAndASecondRepairIsRefused) {
    MakeSource();
    // A second client (a connection of its own) asks for a repair while
    // the first one's run is in its rebuild.
    HRESULT second = S_OK;
    std::string secondText;
    {
        // The run stops after table 1's first quantum, serving its clients'
        // calls as between quanta, until the test releases it.
        const std::string release = environment_.folder() / "release";
        testsupport::ScopedEnv hold("OZMAR_REPAIR_HOLD", (KillAt(RepairStep::PointWritten, 1) + ":" + release).c_str());
        RepairClient first;
        ASSERT_EQ(first.created, S_OK);
        const int32_t pid = ordavesttest::ServerPidOf(first.engine);
        ordavest::client::ForgetCurrentConnection();
        IADOEngine* engine = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        ASSERT_EQ(ordavesttest::ServerPidOf(engine), pid);
        HRESULT firstResult = E_FAIL;
        std::thread run([&] { firstResult = first.engine->RepairDatabase(Text(path_)); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!std::filesystem::exists(release + ".held") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int table = 0, record = 0;
        ReadRepairStatus(path_.c_str(), &table, &record, nullptr, nullptr);
        EXPECT_TRUE(std::filesystem::exists(release + ".held")) << "the run did not reach its first quantum's point";
        EXPECT_EQ(table, 1);
        EXPECT_GE(record, 128);
        second = engine->RepairDatabase(Text(path_));
        BSTR text = nullptr;
        if (engine->GetErrorText(&text) == S_OK) secondText = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
        std::ofstream(release) << "go on";
        run.join();
        engine->Release();
        EXPECT_EQ(firstResult, S_OK);
        EXPECT_TRUE(Gone(pid));
    }
    EXPECT_EQ(second, E_FAIL);
    EXPECT_NE(secondText.find("another repair is running"), std::string::npos) << secondText;
    RunToSuccessAndCheck("after the first run");

    // A failing run ends the server too: the source is gone.
    std::filesystem::remove(path_);
    EXPECT_EQ(RunOnce(), E_FAIL);
}

TEST_F(RepairKillTest, KilledAtEachStepThenRunToSuccess) {
    struct Case {
        const char* where;
        std::string kill;
        const char* need;
        int gamma;
    };
    const Case cases[] = {
        {"after the copy", KillAt(RepairStep::Copied, 1), nullptr, 400},
        {"after MarkRepairPending", KillAt(RepairStep::MarkedPending, 1), nullptr, 400},
        {"between the writes of a start-over", KillAt(RepairStep::StartOver, 1), nullptr, 400},
        {"inside a quantum", KillAt(RepairStep::RecordWritten, 50), nullptr, 400},
        {"inside the first quantum of the third table", KillAt(RepairStep::RecordWritten, 330), nullptr, 400},
        {"between a quantum's commit and its point", KillAt(RepairStep::QuantumMoved, 4), nullptr, 400},
        {"after a quantum's point", KillAt(RepairStep::PointWritten, 4), nullptr, 400},
        {"at the compaction stop", KillAt(RepairStep::CompactionStop, 1), "1", 2100},
    };
    for (const Case& c : cases) {
        MakeSource(c.gamma);
        {
            testsupport::ScopedEnv kill("OZMAR_REPAIR_KILL", c.kill.c_str());
            testsupport::ScopedEnv need("OZMAR_REPAIR_NEED", c.need);
            EXPECT_TRUE(FAILED(RunOnce())) << c.where;
        }
        RunToSuccessAndCheck(std::string("killed ") + c.where);
        Reset();
    }
}

TEST_F(RepairKillTest, KilledAtDelaysFromFixedSeeds) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        MakeSource();
        std::mt19937 random(seed);
        // A run over these tables takes one or two seconds (sanitized).
        const unsigned delay = std::uniform_int_distribution<unsigned>(0, 1500000)(random);
        {
            RepairClient client;
            ASSERT_EQ(client.created, S_OK);
            const int32_t pid = ordavesttest::ServerPidOf(client.engine);
            ASSERT_GT(pid, 0);
            std::thread killer([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                kill(pid, SIGKILL);
            });
            client.engine->RepairDatabase(Text(path_));
            killer.join();
            Gone(pid);
        }
        RunToSuccessAndCheck("seed " + std::to_string(seed) + ", killed after " + std::to_string(delay) + " us");
        Reset();
    }
}

// The server ends with every run, yet its caller still reads what the run
// had to say: the totals after a success, the reason after a failure.
TEST_F(RepairKillTest, TheCallerReadsTheRunsTextAfterTheServerHasEnded) {
    MakeSource(40);
    // One run; `hold` first opens the database in the same server, so that
    // the run cannot copy it.
    auto runAndRead = [&](bool hold, std::string& text) {
        RepairClient client;
        EXPECT_EQ(client.created, S_OK);
        if (client.created != S_OK) return client.created;
        const int32_t pid = ordavesttest::ServerPidOf(client.engine);
        IADODatabase* held = nullptr;
        if (hold) {
            EXPECT_EQ(client.engine->OpenDatabase(Text(path_), &held), S_OK);
        }
        const HRESULT hr = client.engine->RepairDatabase(Text(path_));
        EXPECT_TRUE(pid <= 0 || Gone(pid)) << "the server outlived its repair run";
        BSTR answer = nullptr;
        EXPECT_EQ(client.engine->GetErrorText(&answer), S_OK);
        text = platform::com::Cp1252FromBstr(answer);
        SysFreeString(answer);
        if (held != nullptr) held->Release();
        return hr;
    };
    std::string text;
    ASSERT_EQ(runAndRead(false, text), S_OK);
    EXPECT_EQ(text.rfind("Repair of " + path_ + " into " + path_ + ".new: 340 records recovered, 0 lost. ", 0), 0u)
        << text;
    EXPECT_NE(text.find("Alpha: 300 recovered, 0 lost; Beta: 0 recovered, 0 lost; Gamma: 40 recovered, 0 lost"),
              std::string::npos)
        << text;

    EXPECT_EQ(runAndRead(true, text), E_FAIL);
    EXPECT_EQ(text.rfind("Ordavest:RepairDatabase Error: Couldn't copy " + path_ + " to " + path_ + ".old", 0), 0u)
        << text;
    EXPECT_NE(text.find("! The lock file '" + path_ + ".sem' is held: the database is open."), std::string::npos)
        << text;
}

}  // namespace
