// The repair dialogue with the installer's own gallery library and the real
// database server: a pending repair, agreed to, runs in the server, and the
// rebuilt database then is the one under the database's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "Vistolade/RepairDialogue.h"
#include "Vistolade/SetupStatusClient.h"
#include "Vistolade/norvadex/NorvadexLibrary.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/maintenance/RepairFixture.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Vistolade/RecordingGalleryLibrary.h"

#ifdef OZMAR_ORDAVEST_PROGRAM
namespace {

TEST(RepairThroughServer, TheRebuiltDatabaseIsInUseAfterTheDialogue) {
    ordavesttest::ServerTestEnvironment environment;
    ordavesttest::ServerProcess registration({"/RegServer"});
    ASSERT_EQ(registration.Wait(), 0);
    const std::string path = environment.folder() / "gallery.mdb";
    ASSERT_NO_FATAL_FAILURE(ordavesttest::MakeRepairSource(path, {{"Alpha", 300}, {"Beta", 20}}));
    const std::string damaged = testsupport::ReadFile(path);
    WriteRepairStatus(path.c_str(), 1, 0, 0, -1);

    NorvadexLibrary library;
    SetupStatusClient client;
    CallLog events;
    {
        InProcessStatus status(events, {0, 0});  // repair now: yes; the restart notice
        RepairDialogue dialogue(library, client);
        EXPECT_TRUE(dialogue.Run(path, true, false));
        EXPECT_EQ(dialogue.Failure(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_NE(testsupport::ReadFile(path), damaged);
    EXPECT_EQ(ordavesttest::ReadRepairRows(path, "Alpha"), ordavesttest::SourceRows(1, 300));
    EXPECT_EQ(ordavesttest::ReadRepairRows(path, "Beta"), ordavesttest::SourceRows(2, 20));
    EXPECT_EQ(ReadRepairStatus(path.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    // And it opens, as the run's last check does.
    EXPECT_TRUE(library.OpenDatabase(path.c_str(), 0, true)) << library.GetLastErrorText();
    ordavest::client::ForgetCurrentConnection();
}

}  // namespace
#endif
