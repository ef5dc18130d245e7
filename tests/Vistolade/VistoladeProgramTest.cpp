// The program itself: its usage, and a run in a folder without imports or
// database, with and without a setup-status process.  The database server
// is not registered in the test's settings, so the final open fails and the
// run reports a failed compression before it completes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Vistolade/StatusPeer.h"
#include "tests/support/TempFolder.h"

#ifdef OZMAR_VISTOLADE_PROGRAM
namespace {

// Runs the program in the folder; its exit code and standard output.
std::pair<int, std::string> RunProgram(const std::string& folder, const std::string& argument) {
    const std::string command =
        "cd '" + folder + "' && '" OZMAR_VISTOLADE_PROGRAM "'" + (argument.empty() ? "" : " " + argument);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char chunk[256];
    while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
    const int status = pipe == nullptr ? -1 : ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(VistoladeProgram, PrintsItsUsage) {
    testsupport::TempFolder folder;
    const auto [code, output] = RunProgram(folder.path(), "--help");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output.rfind("usage: Vistolade ", 0), 0u) << output;
}

TEST(VistoladeProgram, ReportsToTheStatusProcessAndEndsWithZero) {
    testsupport::TempFolder folder;
    {
        testsupport::Peer peer(folder.path(), {"0"});
        ASSERT_TRUE(peer.Ready());
        EXPECT_EQ(RunProgram(folder.path(), "-x").first, 0);
        std::vector<std::string> messages;
        for (const auto& event : peer.Received()) messages.push_back(event[0]);
        EXPECT_EQ(messages, (std::vector<std::string>{"57514", "57515", "57518"}));
        ASSERT_EQ(peer.Received().size(), 3u);
        EXPECT_EQ(peer.Received()[1][2].substr(0, 36), testsupport::Field("GDB_DBCANTCOMPRESS", 18));
    }
    // Without a status process the message is declined and the run completes.
    EXPECT_EQ(RunProgram(folder.path(), "").first, 0);
}

}  // namespace
#endif
