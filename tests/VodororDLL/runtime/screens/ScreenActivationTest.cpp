// Screen activation: base objects loaded once per true-colour screen and
// shared between screens, the 256-colour screen's archive with its palette
// and alpha tables, failures answered as non-zero, and back buffers handed
// on only between screens of one depth and size.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using ScreenFileBytes = testing_screens::Bytes;

// Gives each test a temporary data folder known to the project, and a base object "Things" with
// one sprite, reachable through the list. The archives are written by the tests themselves, so
// each decides whether loading succeeds.
class ScreenActivationTest : public testing::Test {
protected:
    ScreenActivationTest() {
        std::filesystem::create_directory(folder / "data");
        project->AddFilePath(folder.SystemName("data").c_str());
        things.SetFileName(&fileName);
        things.AddPicture(sprite);
        list.AddTail(&things);
    }
    void Write(const std::string& name, const ScreenFileBytes& bytes) {
        testing_screens::WriteBytes(folder / ("data/" + name), bytes);
    }
    // The sprite is a single pixel and its record holds three bytes. The damaged case writes the
    // same archive with one byte fewer.
    void WriteGoodPictures() { Write("things.WYC", testing_screens::PictureArchiveFile({{1, {1, 2, 3}}})); }
    // Two alpha levels: row 0 maps i to i, row 1 to i + 7.
    static ScreenFileBytes TwoLevelArchive() {
        ScreenFileBytes index(512);
        // The second row wraps within a byte: position 256 + 3 holds 10, and position 511 holds
        // 262 - 256 = 6.
        for (int i = 0; i < 512; ++i) index[i] = static_cast<unsigned char>(i < 256 ? i : i - 256 + 7);
        return testing_screens::ScreenArchiveFile(
            testing_screens::InflatedScreenArchive({9, 9, 9}, 2, index, {1, 2, 2}));
    }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    // Declared before the base object, which is given its address, so that the name outlives it.
    CObString fileName{"things"};
    BaseObject things{"Things"};
    // Used only in the constructor body, after all members are ready, so it may be declared after
    // the object it is added to.
    ObjectPicture* sprite = [] {
        auto* picture = new ObjectPicture(nullptr, "dot", "dot.bmp", nullptr);
        picture->SetPicGeometry(1, 1, 0, 0, 1, 1);
        return picture;
    }();
    CObList list;
};

TEST_F(ScreenActivationTest, TrueColourScreensShareOneLoadOfTheirBaseObjects) {
    WriteGoodPictures();
    SoundServer* sounds = project->GetSoundServer();
    // Held by pointer so that each screen can be destroyed at a chosen moment while the other
    // lives on.
    auto first = std::make_unique<LiveScreen16M>(project.get(), 64, 64, nullptr);
    ASSERT_EQ(first->Activate(&list, "Main", sounds), 0);
    EXPECT_EQ(first->GetBitsPerPixel(), 24);
    ASSERT_NE(first->GetCurrentBitmap(), nullptr);
    EXPECT_EQ(first->GetBaseObjects()->GetCount(), 1);
    EXPECT_STREQ(first->GetArchiveName(), "Main");
    // The counter tells how many screens hold the object. Through this test it goes 1, 2, 1, 2, 1,
    // 0, and the data must stay until it reaches 0.
    EXPECT_EQ(things.GetLoadCounter(), 1);
    EXPECT_TRUE(sprite->IsLoaded());

    auto second = std::make_unique<LiveScreen16M>(project.get(), 64, 64, nullptr);
    ASSERT_EQ(second->Activate(&list, "Other", sounds), 0);
    EXPECT_EQ(things.GetLoadCounter(), 2);

    // Leaving the first page sets its objects aside; coming back reloads them.
    first->Deactivate(sounds);
    EXPECT_EQ(first->GetBaseObjects()->GetCount(), 0);
    EXPECT_EQ(things.GetLoadCounter(), 1);
    EXPECT_TRUE(things.IsDataLoaded()) << "the second screen still holds the data";
    // No earlier screen is passed, so there are no buffers to take over. The objects set aside by
    // Deactivate are loaded again.
    first->Reactivate(sounds, nullptr);
    EXPECT_EQ(first->GetBaseObjects()->GetCount(), 1);
    EXPECT_EQ(things.GetLoadCounter(), 2);

    first.reset();
    EXPECT_EQ(things.GetLoadCounter(), 1);
    // The second screen still counts, so destroying the first must leave the sprite's data alone.
    EXPECT_TRUE(sprite->IsLoaded());
    second.reset();
    EXPECT_EQ(things.GetLoadCounter(), 0);
    EXPECT_FALSE(things.IsDataLoaded());
    EXPECT_FALSE(sprite->IsLoaded());
}

TEST_F(ScreenActivationTest, LoadingAndUnloadingSingleObjectsAndLists) {
    WriteGoodPictures();
    BaseObject other("Other");
    LiveScreen16M screen(project.get(), 8, 8, nullptr);
    // Activated without a list, so that the counts below come from the load and unload calls
    // alone.
    ASSERT_EQ(screen.Activate(nullptr, "Main", nullptr), 0);

    // One call may bring a single object and a list together: one from each makes two held
    // objects.
    screen.LoadBaseObjects(&other, &list, project.get(), nullptr);
    EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 2);
    EXPECT_EQ(other.GetLoadCounter(), 1);
    EXPECT_EQ(things.GetLoadCounter(), 1);

    screen.UnloadBaseObjects(nullptr, &list, nullptr);
    EXPECT_EQ(things.GetLoadCounter(), 0);
    EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 1);
    // An object the screen does not hold is left alone.
    screen.UnloadBaseObjects(&things, nullptr, nullptr);
    // The counter stays at 0. Counting down for an object not held would make it negative, or drop
    // data another screen still uses.
    EXPECT_EQ(things.GetLoadCounter(), 0);
    screen.UnloadBaseObjects(&other, nullptr, nullptr);
    EXPECT_EQ(other.GetLoadCounter(), 0);
    EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 0);
}

TEST_F(ScreenActivationTest, ADamagedPictureArchiveFailsTheActivationWithNothingHeld) {
    // The record is too short for the picture: the reader refuses it.
    Write("things.WYC", testing_screens::PictureArchiveFile({{1, {1, 2}}}));
    BaseObject plain("Plain");  // no file: loads nothing, but counts
    CObList objects;
    // Placed ahead of the damaged one, so that it is loaded and counted before the failure. The
    // activation then has to undo a load that succeeded.
    objects.AddTail(&plain);
    objects.AddTail(&things);
    // Takes any message box raised by the failure, so that the test does not wait for someone to
    // close a real one.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    auto screen = std::make_unique<LiveScreen16M>(project.get(), 8, 8, nullptr);

    EXPECT_NE(screen->Activate(&objects, "Main", project->GetSoundServer()), 0);
    EXPECT_EQ(screen->GetBaseObjects()->GetCount(), 0);
    EXPECT_EQ(plain.GetLoadCounter(), 0);
    EXPECT_EQ(things.GetLoadCounter(), 0);
    screen.reset();
    EXPECT_EQ(plain.GetLoadCounter(), 0) << "the destructor unloads nothing twice";
}

TEST_F(ScreenActivationTest, The256ColourScreenReadsPaletteAndAlphaTables) {
    Write("Main.WYA", TwoLevelArchive());
    LiveScreen256 screen(project.get(), 16, 8, nullptr);
    ASSERT_EQ(screen.Activate(nullptr, "Main", project->GetSoundServer()), 0);

    EXPECT_EQ(screen.GetBitsPerPixel(), 8);
    ASSERT_NE(dynamic_cast<WinGPicture256*>(screen.GetCurrentBitmap()), nullptr);
    EXPECT_EQ(screen.GetPaletteEntries()[5].rgbBlue, 5);
    EXPECT_EQ(screen.GetPaletteEntries()[5].rgbRed, 7);
    ASSERT_EQ(screen.GetAlphaLevelCount(), 2);
    EXPECT_EQ(screen.GetAlphaIndex()[3], 3);
    // Row 1 starts at 256, and its entry 3 is 3 + 7 = 10.
    EXPECT_EQ(screen.GetAlphaIndex()[256 + 3], 10);
    EXPECT_EQ(screen.GetAlphaAlphaTab()[2], 2);

    // Released buffers take the tables with them.
    screen.ReleaseBuffers();
    EXPECT_EQ(screen.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(screen.GetAlphaLevelCount(), 0);
    EXPECT_EQ(screen.GetAlphaIndex(), nullptr);
}

TEST_F(ScreenActivationTest, AMissingOrDamagedScreenArchiveAnswersFailure) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    {
        LiveScreen256 screen(project.get(), 16, 8, nullptr);
        // A missing archive answers -1, while the damaged ones below answer a positive number, so
        // a caller can tell the two apart.
        EXPECT_EQ(screen.Activate(&list, "Missing", nullptr), -1);
        EXPECT_EQ(screen.GetCurrentBitmap(), nullptr);
        EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 0);
    }
    // The plain, uncompressed contents, without alpha levels. One case cuts them to 500 bytes
    // before packing, and another writes them to the file unpacked.
    const ScreenFileBytes whole = testing_screens::InflatedScreenArchive({9, 9, 9}, 0, {}, {});
    const struct {
        const char* what;
        ScreenFileBytes file;
    } cases[] = {
        {"data ending early", testing_screens::ScreenArchiveFile(ScreenFileBytes(whole.begin(), whole.begin() + 500))},
        {"not compressed", whole},
        {"sprite data short of the pictures", TwoLevelArchive()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file and opens it with a new screen, so nothing carries
        // over from the case before.
        Write("Broken.WYA", c.file);
        LiveScreen256 screen(project.get(), 16, 8, nullptr);
        EXPECT_GT(screen.Activate(&list, "Broken", nullptr), 0);
        // The list is passed in each case, so an empty count shows that a failed activation keeps
        // none of its objects.
        EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 0);
        EXPECT_FALSE(sprite->IsLoaded());
    }
}

TEST_F(ScreenActivationTest, BuffersPassOnlyBetweenScreensOfOneDepthAndSize) {
    Write("Main.WYA", TwoLevelArchive());
    LiveScreen16M trueColour(project.get(), 16, 8, nullptr);
    ASSERT_EQ(trueColour.Activate(nullptr, "A", nullptr), 0);
    LiveScreen256 palette(project.get(), 16, 8, nullptr);

    // Another depth: released, never taken.
    palette.GetBuffersFrom(&trueColour);
    EXPECT_EQ(trueColour.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(palette.GetCurrentBitmap(), nullptr);
    // Activated again because the call above left this screen without buffers, and the next step
    // needs some to give away.
    ASSERT_EQ(palette.Activate(nullptr, "Main", nullptr), 0);
    trueColour.GetBuffersFrom(&palette);
    EXPECT_EQ(palette.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(palette.GetAlphaIndex(), nullptr);
    EXPECT_EQ(trueColour.GetCurrentBitmap(), nullptr);

    // Same depth and size: taken over.
    ASSERT_EQ(palette.Activate(nullptr, "Main", nullptr), 0);
    // The address is kept to show that the next screen receives this very buffer and not a new one
    // of the same size.
    BitmapPicture* buffer = palette.GetCurrentBitmap();
    LiveScreen256 next(project.get(), 16, 8, nullptr);
    next.Reactivate(nullptr, &palette);
    EXPECT_EQ(next.GetCurrentBitmap(), buffer);
    EXPECT_EQ(palette.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(palette.GetAlphaIndex(), nullptr);
    EXPECT_EQ(next.GetAlphaLevelCount(), 0) << "no archive name yet: nothing read";

    ASSERT_EQ(trueColour.Activate(nullptr, "A", nullptr), 0);
    BitmapPicture* trueBuffer = trueColour.GetCurrentBitmap();
    LiveScreen16M wider(project.get(), 32, 8, nullptr);
    // The depth agrees but the widths are 16 and 32. The old buffer is released, and the
    // reactivated screen makes one of its own.
    wider.Reactivate(nullptr, &trueColour);
    EXPECT_EQ(trueColour.GetCurrentBitmap(), nullptr);
    ASSERT_NE(wider.GetCurrentBitmap(), nullptr);
    LiveScreen16M same(project.get(), 32, 8, nullptr);
    trueBuffer = wider.GetCurrentBitmap();
    // Now the sizes agree, so the buffer made for the wider screen is handed on unchanged.
    same.Reactivate(nullptr, &wider);
    EXPECT_EQ(same.GetCurrentBitmap(), trueBuffer);
}

TEST_F(ScreenActivationTest, A256ColourScreenReadsItsArchiveAgainOnReactivation) {
    Write("Main.WYA", TwoLevelArchive());
    BaseObject plain("Plain");  // no pictures to feed
    CObList objects;
    objects.AddTail(&plain);
    LiveScreen256 first(project.get(), 16, 8, nullptr);
    ASSERT_EQ(first.Activate(&objects, "Main", nullptr), 0);
    EXPECT_EQ(plain.GetLoadCounter(), 0) << "256-colour screens do not count";
    LiveScreen256 second(project.get(), 16, 8, nullptr);
    ASSERT_EQ(second.Activate(nullptr, "Main", nullptr), 0);
    // Takes the buffers away from the first screen, as moving on to another page would, so the
    // first has nothing left to come back to.
    second.GetBuffersFrom(&first);
    first.Deactivate(nullptr);
    EXPECT_EQ(first.GetBaseObjects()->GetCount(), 0);

    // The bitmap can come back from the second screen. The first already has the archive name
    // "Main" from its activation, so it can read the alpha tables again.
    first.Reactivate(nullptr, &second);
    // Deactivate set the object aside without forgetting it, so no list has to be passed again.
    EXPECT_EQ(first.GetBaseObjects()->GetCount(), 1);
    EXPECT_EQ(first.GetAlphaLevelCount(), 2);
    ASSERT_NE(first.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(second.GetCurrentBitmap(), nullptr);
}

}  // namespace
