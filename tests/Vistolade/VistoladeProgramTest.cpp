// The program itself: its usage, and a run in a folder without imports or
// database, with and without a setup-status process.  The gallery library
// names no database, so the final open fails: the run reports a failed
// compression to the status process, completes, and tells the person why on
// standard error (no display) with exit code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Vistolade/StatusPeer.h"
#include "tests/support/TempFolder.h"

#ifdef OZMAR_VISTOLADE_PROGRAM
namespace {

// Runs the program in the folder without a display; its exit code and
// standard output (with standard error behind it when `withErrors`).
std::pair<int, std::string> RunProgram(const std::string& folder, const std::string& argument,
                                       bool withErrors = false) {
    const std::string command = "cd '" + folder + "' && OZMAR_WINDOW_BACKEND=headless '" OZMAR_VISTOLADE_PROGRAM "'" +
                                (argument.empty() ? "" : " " + argument) + (withErrors ? " 2>&1" : " 2>/dev/null");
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

TEST(VistoladeProgram, WithoutADatabaseItSaysWhyAndEndsWithOne) {
    const std::string said =
        "Vistolade: Database initialization failed on compression.\nYou should check your MDAC/Jet installation and "
        "contact Dorvik.\nSetting up Quorvantel did not succeed.\nNo gallery database is set up: the gallery library "
        "names no database file.\n";
    testsupport::TempFolder folder;
    {
        testsupport::Peer peer(folder.path(), {"0"});
        ASSERT_TRUE(peer.Ready());
        const auto [code, output] = RunProgram(folder.path(), "-x", true);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(output, said);
        // The last event needs no answer: the peer may record it after the
        // program has ended.
        EXPECT_TRUE(peer.WaitForEvents(3)) << "the peer recorded fewer than 3 events within a minute";
        std::vector<std::string> messages;
        for (const auto& event : peer.Received()) messages.push_back(event[0]);
        EXPECT_EQ(messages, (std::vector<std::string>{"57514", "57515", "57518"}));
        ASSERT_EQ(peer.Received().size(), 3u);
        EXPECT_EQ(peer.Received()[1][2].substr(0, 36), testsupport::Field("GDB_DBCANTCOMPRESS", 18));
    }
    // Without a status process the message is declined; the person is told all the same.
    EXPECT_EQ(RunProgram(folder.path(), "", true), std::make_pair(1, said));
}

}  // namespace
#endif
