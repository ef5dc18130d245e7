// The files of one compile: written under temporaries, put in place in an
// order that never leaves a project archive beside companions of another
// compile, or removed with the last good files left as they were; the
// temporaries a killed compile left; the destination folder made or
// refused.  And the notes a compile counts instead of showing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "VodororDLL/compiler/CompileNotes.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a recorder in place of real message boxes. The recorder is
// declared before the backend that points to it and so outlives it.
class CompileOutputsFiles : public testing::Test {
protected:
    // Writes `text` to the file as a writer of the compile does.
    std::string WriteThrough(const std::string& name, const std::string& text) {
        // WriteName is static: the file is taken in by a CompileOutputs object that the test has
        // created beforehand. It receives the final name and returns the temporary one, which is
        // where the text goes.
        const std::string written(CompileOutputs::WriteName(folder.SystemName(name).c_str()));
        testsupport::WriteFile(platform::NativePath(written), text);
        return written;
    }
    // The names in the folder `sub` of the test folder.
    std::vector<std::string> Names(const std::string& sub = "out") const {
        // A directory iterator promises no order, so the names are sorted. The sort goes by
        // character code, which puts "p.WYC" before "p.car".
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / sub))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder folder;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
};

// Four files are written in the order car, WYC, cas, dep and must appear in another: the
// companions WYC and dep first, then car and cas. If a commit broke off between the two groups,
// the old project archive would still be in place.
TEST_F(CompileOutputsFiles, FilesTakeTheirNamesAtTheCommitProjectArchivesLast) {
    fs::create_directories(folder / "out");
    testsupport::WriteFile(folder / "out/p.car", "old car");
    CompileOutputs outputs(false);
    const std::string car = WriteThrough("out/p.car", "new car");
    WriteThrough("out/p.WYC", "pictures");
    WriteThrough("out/p.cas", "new cas");
    WriteThrough("out/p.dep", "fragment");
    // Beside the file: its name, six characters and ".compiling".
    EXPECT_EQ(car.rfind(platform::SystemPath(folder / "out/p.car") + ".", 0), 0u) << car;
    // 17 is the dot, the six characters and the ten of ".compiling".
    EXPECT_EQ(car.size(), platform::SystemPath(folder / "out/p.car").size() + 17) << car;
    EXPECT_EQ(car.substr(car.size() - 10), ".compiling");
    EXPECT_EQ(std::string(CompileOutputs::ReadName(folder.SystemName("out/p.car").c_str())), car)
        << "the compile reads back what it wrote";
    EXPECT_EQ(std::string(CompileOutputs::WriteName(folder.SystemName("out/P.CAR").c_str())), car)
        << "the same file, in any letter case";
    EXPECT_EQ(testsupport::ReadFile(folder / "out/p.car"), "old car") << "in place only at the commit";

    std::string failure;
    ASSERT_TRUE(outputs.Commit(failure)) << failure;
    const std::string out = platform::SystemPath(folder / "out") + "/";
    // Within each of the two groups the files keep the order in which they were written.
    EXPECT_EQ(outputs.Committed(),
              (std::vector<std::string>{out + "p.WYC", out + "p.dep", out + "p.car", out + "p.cas"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.WYC", "p.car", "p.cas", "p.dep"})) << "no temporary left";
    EXPECT_EQ(testsupport::ReadFile(folder / "out/p.car"), "new car");
    // The folder "out" was there before the compile, so it does not count as made.
    EXPECT_TRUE(outputs.MadeFolders().empty());
}

// First a plain failure, which must leave no trace, then one that keeps its fragment.
TEST_F(CompileOutputsFiles, AFailedCompileLeavesTheOldFilesAndTakesBackTheFolderItMade) {
    fs::create_directories(folder / "out");
    testsupport::WriteFile(folder / "out/p.car", "old car");
    {
        // The block ends the first compile before the second object is created further down.
        CompileOutputs outputs(false);
        WriteThrough("out/p.car", "half a car");
        WriteThrough("new/deeper/p.WYC", "pictures");
        // Only the deepest folder is listed, with a slash at its end, yet "new" above it is taken
        // back too, as the check after the block shows.
        EXPECT_EQ(outputs.MadeFolders(), (std::vector<std::string>{platform::SystemPath(folder / "new/deeper") + "/"}));
        outputs.Abandon();
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.car"}));
    EXPECT_EQ(testsupport::ReadFile(folder / "out/p.car"), "old car");
    EXPECT_FALSE(fs::exists(folder / "new")) << "made by the failed compile, and empty";

    // A compile that stops for missing base objects keeps its fragment, the
    // make tool's way to build them.
    CompileOutputs outputs(false);
    WriteThrough("out/p.car", "half a car");
    WriteThrough("out/p.dep", "fragment");
    // Has to come before Abandon. The fragment then gets its final name, while the half-written
    // archive is dropped and the old one stays.
    outputs.KeepFragmentsOnFailure();
    outputs.Abandon();
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.car", "p.dep"}));
    EXPECT_EQ(testsupport::ReadFile(folder / "out/p.car"), "old car");
}

// Two compiles of the same file are alive at once. The lock separates a temporary in use from one
// left over; the name alone could not.
TEST_F(CompileOutputsFiles, TemporariesOfAKilledCompileGoButNotThoseOfOneThatRuns) {
    fs::create_directories(folder / "out");
    // Left by a compile that was killed: nobody holds its lock.
    testsupport::WriteFile(folder / "out/p.car.Ab12Cd.compiling", "stale");
    // Begins like a temporary of p.car but lacks the ".compiling" ending, so the clean-up has to
    // pass it by.
    testsupport::WriteFile(folder / "out/p.car.backup", "a person's own file");
    CompileOutputs running(false);
    const std::string held = WriteThrough("out/p.car", "running");
    {
        // Neither committed nor abandoned: its temporary is gone once the block ends, as the list
        // of names at the end shows.
        CompileOutputs next(false);
        WriteThrough("out/p.car", "next");
        EXPECT_FALSE(fs::exists(folder / "out/p.car.Ab12Cd.compiling"));
        EXPECT_TRUE(fs::exists(platform::NativePath(held))) << "the running compile's temporary stays";
        EXPECT_TRUE(fs::exists(folder / "out/p.car.backup"));
    }
    std::string failure;
    ASSERT_TRUE(running.Commit(failure)) << failure;
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.car", "p.car.backup"}));
}

TEST_F(CompileOutputsFiles, AFolderThatCannotBeMadeIsReportedOnceAndStopsTheCompile) {
    testsupport::WriteFile(folder / "out", "a file, not a folder");
    // The report goes to standard output in console mode and to a message box in dialog mode,
    // never to both.
    for (bool dialogMode : {false, true}) {
        // The recorder belongs to the fixture and would carry its boxes into the next round.
        boxes.Clear();
        CompileOutputs outputs(dialogMode);
        testing::internal::CaptureStdout();
        EXPECT_THROW(WriteThrough("out/p.WYC", "pictures"), CUserException);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string report = "Can't make the folder " + platform::SystemPath(folder / "out") +
                                   "/ for the compiled files: a file of that name is in the way";
        // The whole output is compared, so a second report would fail the test. Only the printed
        // form ends with a line break.
        EXPECT_EQ(dialogMode ? boxes.Shown().at(0).text : printed, dialogMode ? report : report + "\n");
        EXPECT_EQ(boxes.Shown().size(), dialogMode ? 1u : 0u);
    }
}

// The static calls find the tally that is alive at the time. Its constructor argument says whether
// boxes are wanted, the second argument of the call whether this note would be a box.
TEST(CompileNotesTally, EachPictureIsCountedOnceAndItsBoxShownWhereAsked) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
    {
        CompileNotes notes(false);
        EXPECT_EQ(notes.Summary(), "");
        testing::internal::CaptureStdout();
        // Two different names in three calls; together with c.png that makes the 3 expected below.
        for (const char* picture : {"a.png", "b.png", "a.png"}) CompileNotes::AlphaChannel(picture, false);
        CompileNotes::AlphaChannel("c.png", true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "counted, not printed";
        EXPECT_TRUE(boxes.Shown().empty()) << "no note boxes asked for";
        EXPECT_EQ(notes.AlphaChannelPictures(), 3u);
        EXPECT_EQ(notes.Summary(), "3 pictures have an alpha channel");
    }
    {
        CompileNotes notes(true);
        CompileNotes::AlphaChannel("a.png", true);
        CompileNotes::AlphaChannel("a.png", true);
        // Repeated notes are merged in the count but not in the boxes: two calls give two boxes
        // and one picture.
        EXPECT_EQ(boxes.Shown().size(), 2u) << "the box each time, as before";
        EXPECT_EQ(notes.Summary(), "1 picture has an alpha channel");
    }
    // Without a tally: the box, or the printed line.
    testing::internal::CaptureStdout();
    // No CompileNotes object is alive here, so nothing is counted and the text goes straight out.
    CompileNotes::AlphaChannel("a.png", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hey, we have a Alpha Channel!!\n");
}

}  // namespace
