// Base objects: their archive form in every version, the lookups by name,
// and the true-colour pixel data that the screens using an object share
// through the load counter.
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Streams.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_projects::ArchiveText;
using ByteBuffer = std::vector<unsigned char>;
using testing_screens::PictureArchiveFile;
using testsupport::Loading;
using testsupport::ReadOwned;
using testsupport::Stored;

// A true-colour picture without a mask (its rows: 3 bytes a pixel) of that
// name and size.
ObjectPicture* Sprite(const char* name, int width, int height) {
    auto* sprite = new ObjectPicture(nullptr, name, "pic.bmp", nullptr);
    sprite->SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, 0, static_cast<short>(width),
                           static_cast<short>(height));
    return sprite;
}

// A base object "Things" with two pictures (1x1 and 2x1) whose data lies in
// "things.WYC" of a project's search folder.
class BaseObjectLoadTest : public testing::Test {
protected:
    BaseObjectLoadTest() {
        std::filesystem::create_directory(folder / "objects");
        project->AddFilePath(folder.SystemName("objects").c_str());
        object.SetFileName(&fileName);
        object.AddPicture(small);
        object.AddPicture(wide);
    }
    void WriteArchive(const ByteBuffer& file) {
        testsupport::WriteFile(folder / "objects/things.WYC", std::string(file.begin(), file.end()));
    }
    static ByteBuffer GoodArchive() { return PictureArchiveFile({{1, {1, 2, 3}}, {2, {4, 5, 6, 7, 8, 9}}}); }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    CObString fileName{"things"};
    BaseObject object{"Things"};
    ObjectPicture* small = Sprite("small", 1, 1);
    ObjectPicture* wide = Sprite("wide", 2, 1);
};

TEST_F(BaseObjectLoadTest, ScreensShareOneLoadAndTheLastUnloadReleasesIt) {
    WriteArchive(GoodArchive());
    platform::DebugMonitorCapture capture;
    object.Load(project.get());
    ASSERT_TRUE(object.IsDataLoaded());
    EXPECT_TRUE(small->IsLoaded());
    EXPECT_TRUE(wide->IsLoaded());

    // The second screen only counts: the file is not read again.
    WriteArchive(ByteBuffer{1, 2, 3});
    object.Load(project.get());
    EXPECT_EQ(object.GetLoadCounter(), 2);

    object.Unload();
    EXPECT_TRUE(object.IsDataLoaded());
    EXPECT_TRUE(wide->IsLoaded());
    object.Unload();
    EXPECT_EQ(object.GetLoadCounter(), 0);
    EXPECT_FALSE(object.IsDataLoaded());
    EXPECT_FALSE(small->IsLoaded());
    EXPECT_FALSE(wide->IsLoaded());

    const std::vector<platform::DebugMonitorCapture::Entry> expected = {
        {"VodororDLL_Baseobject", "BaseObject Things - Load, load counter 0"},
        {"VodororDLL_Baseobject", "BaseObject Things - Load, load counter 1"},
        {"VodororDLL_Baseobject", "BaseObject Things - Unload, load counter 2"},
        {"VodororDLL_Baseobject", "BaseObject Things - Unload, load counter 1"},
    };
    EXPECT_EQ(capture.Entries(), expected);

    // Loaded again after the release, from the file as it is now.
    WriteArchive(GoodArchive());
    object.Load(project.get());
    EXPECT_TRUE(small->IsLoaded());
    object.Unload();
}

TEST_F(BaseObjectLoadTest, UnloadWithoutALoadReleasesWhatAScreenGaveThePictures) {
    ByteBuffer rows{1, 2, 3, 4, 5, 6, 7, 8, 9};
    unsigned char* cursor = rows.data();
    object.LoadData(nullptr, 1, &cursor, rows.data() + rows.size());
    EXPECT_EQ(cursor, rows.data() + rows.size());
    ASSERT_TRUE(wide->IsLoaded());

    object.Unload();
    EXPECT_EQ(object.GetLoadCounter(), 0);
    EXPECT_FALSE(small->IsLoaded());
    EXPECT_FALSE(wide->IsLoaded());
}

TEST_F(BaseObjectLoadTest, AMissingArchiveLeavesThePicturesWithoutData) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    object.Load(project.get());
    EXPECT_EQ(object.GetLoadCounter(), 1);
    EXPECT_FALSE(object.IsDataLoaded());
    EXPECT_FALSE(small->IsLoaded());
    EXPECT_TRUE(boxes.Shown().empty());
    object.Unload();
    EXPECT_EQ(object.GetLoadCounter(), 0);
}

TEST_F(BaseObjectLoadTest, DamagedArchivesFailWithoutLeavingDataBehind) {
    const ByteBuffer good = GoodArchive();
    struct Case {
        const char* what;
        ByteBuffer file;
    };
    // The second record's rows are too short for the 2x1 picture.
    const Case cases[] = {
        {"truncated", ByteBuffer(good.begin(), good.end() - 6)},
        {"rows short of the pictures", PictureArchiveFile({{1, {1, 2, 3}}, {1, {4, 5, 6}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend backend(&boxes);
        WriteArchive(c.file);
        EXPECT_ANY_THROW(object.Load(project.get()));
        EXPECT_EQ(object.GetLoadCounter(), 0) << "the failed screen holds nothing";
        EXPECT_FALSE(object.IsDataLoaded());
        EXPECT_FALSE(small->IsLoaded());
        EXPECT_FALSE(wide->IsLoaded());
    }
    // A good archive afterwards loads as usual.
    WriteArchive(good);
    object.Load(project.get());
    EXPECT_TRUE(wide->IsLoaded());
    object.Unload();
}

// Two base objects written by the authoring build and read back.
TEST(BaseObjectArchive, StoredObjectsComeBackWithTheirElementsAndNames) {
    SerialInit::ResetVersion();
    BaseObject first("first");
    CObString file("pics"), script("first.seq");
    first.SetFileName(&file);
    first.SetScriptName(&script);
    first.SetJPegQuality(80);
    first.SetUndoAntialiasing(1);
    first.AddPicture(Sprite("pic", 1, 1));
    auto* frames = new FrameCtrl(CObString("walk"));
    frames->AddNode(new GotoNode(CObString("walk")), -1);
    first.AddFrameCtrl(frames);
    auto* path = new LinearIPath;
    path->SetName("line");
    first.AddPath(path);
    BaseObject second(nullptr);
    const std::string bytes = Stored([&](CArchive& ar) { ar << &first << &second; });

    SerialInit::ResetVersion();
    Loading in(bytes);
    const auto one = ReadOwned<BaseObject>(in.ar());
    const auto two = ReadOwned<BaseObject>(in.ar());
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->IsNamed("first"));
    EXPECT_FALSE(one->IsNamed("First"));
    EXPECT_STREQ(one->GetFileName(), "pics");
    EXPECT_STREQ(one->GetScriptName(), "first.seq");
    EXPECT_EQ(one->GetJPegQuality(), 80);
    EXPECT_EQ(one->GetUndoAntialiasing(), 1);
    ASSERT_NE(one->Pic("pic"), nullptr);
    ASSERT_NE(one->Frames("walk"), nullptr);
    ASSERT_NE(one->Paths("line"), nullptr);
    EXPECT_EQ(one->Pic("walk"), nullptr);
    EXPECT_EQ(one->Frames(nullptr), nullptr);
    EXPECT_EQ(two->GetName(), nullptr);
    EXPECT_FALSE(two->IsNamed(""));
    EXPECT_STREQ(two->GetFileName(), "");
    EXPECT_EQ(two->Pic("pic"), nullptr);
}

// Written by hand: a version-4 archive carries a word before every base
// object, a script name and neither a name nor a file name.
TEST(BaseObjectArchive, OldArchivesCarryAVersionWordBeforeEveryObject) {
    ArchiveText b;
    for (const char* script : {"a.seq", "b.seq"}) {
        b.Object("BaseObject");
        b.Word(4).String(script).Null().Null().Null();
    }
    SerialInit::ResetVersion();
    Loading in(b.str());
    const auto one = ReadOwned<BaseObject>(in.ar());
    const auto two = ReadOwned<BaseObject>(in.ar());
    ASSERT_TRUE(one && two);
    EXPECT_STREQ(one->GetScriptName(), "a.seq");
    EXPECT_STREQ(two->GetScriptName(), "b.seq");
    EXPECT_EQ(two->GetName(), nullptr);
    EXPECT_STREQ(two->GetFileName(), "");

    for (const unsigned version : {0u, 12u}) {
        SCOPED_TRACE(version);
        ArchiveText bad;
        bad.Object("BaseObject");
        bad.Word(version).String("").Null().Null().Null();
        SerialInit::ResetVersion();
        Loading badIn(bad.str());
        EXPECT_THROW(ReadOwned<BaseObject>(badIn.ar()), CNotSupportedException);
    }
}

TEST(BaseObjectArchive, NodesMayReferToPathsAndFrameControlsStoredAfterThem) {
    // The frame control "a" comes first: its path node refers to the base
    // object's path, which is stored after the frame controls, and its goto
    // to the frame control "b", stored after it.  The base object's lists
    // own both; the nodes refer to them.
    SerialInit::ResetVersion();
    BaseObject original("refs");
    auto* a = new FrameCtrl(CObString("a"));
    auto* root = new SeqNode;
    root->AddChild(new PathNode(new CObString("line")));
    root->AddChild(new GotoNode(CObString("b")));
    a->AddNode(root, -1);
    original.AddFrameCtrl(a);
    auto* b = new FrameCtrl(CObString("b"));
    b->AddNode(new GotoNode(CObString("a")), -1);
    original.AddFrameCtrl(b);
    auto* path = new LinearIPath;
    path->SetName("line");
    original.AddPath(path);
    original.SetFrameCtrls();
    const std::string bytes = Stored([&](CArchive& ar) { ar << &original; });

    SerialInit::ResetVersion();
    Loading in(bytes);
    const auto back = ReadOwned<BaseObject>(in.ar());
    ASSERT_TRUE(back);
    FrameCtrl* backA = back->Frames("a");
    ASSERT_TRUE(backA && back->Frames("b") && back->Paths("line"));
    Node* pathNode = backA->GetNode(0)->GetFirstSon();
    ASSERT_NE(pathNode, nullptr);
    EXPECT_EQ(static_cast<PathNode*>(pathNode)->PeekIPath(), back->Paths("line"));
    EXPECT_FALSE(static_cast<PathNode*>(pathNode)->IsPathOwned());
    EXPECT_EQ(static_cast<GotoNode*>(pathNode->GetNext())->GetFrameCtrl(), back->Frames("b"));
}

TEST(BaseObjectArchive, AnElementReadTwiceIsRefused) {
    // The second picture entry refers to the first picture's object.
    SerialInit::ResetVersion();
    BaseObject original("twice");
    original.AddPicture(Sprite("pic", 1, 1));
    std::string bytes = Stored([&](CArchive& ar) { ar << &original; });
    // Stored: ... picture, null, null, null.  Put a reference to the picture
    // (index 2: the base object is 1) in place of the first null.
    const std::string tail = testsupport::Bytes({0, 0, 0, 0, 0, 0});
    ASSERT_EQ(bytes.substr(bytes.size() - 6), tail);
    bytes.replace(bytes.size() - 6, 2, testsupport::Bytes({2, 0}));
    bytes += testsupport::Bytes({0, 0});
    SerialInit::ResetVersion();
    Loading in(bytes);
    EXPECT_THROW(ReadOwned<BaseObject>(in.ar()), CArchiveException);
}

TEST(BaseObjectEditing, ReplacedElementsLeaveNoOldEntryAndPicturesGoToTheCompilers) {
    BaseObject object("edit");
    auto* walk = new FrameCtrl(CObString("walk"));
    auto* caller = new FrameCtrl(CObString("caller"));
    auto* jump = new GotoNode(CObString("walk"));
    caller->AddNode(jump, -1);
    object.AddFrameCtrl(walk);
    object.AddFrameCtrl(caller);
    object.SetFrameCtrls();
    ASSERT_EQ(jump->GetFrameCtrl(), walk);

    auto* run = new FrameCtrl(CObString("run"));
    object.ReplaceFrameCtrl(walk, run);
    EXPECT_EQ(jump->GetFrameCtrl(), run);
    EXPECT_EQ(object.Frames("run"), run);
    EXPECT_EQ(object.Frames("walk"), nullptr);

    auto* line = new LinearIPath;
    line->SetName("line");
    object.AddPath(line);
    auto* other = new ImmedIPath;
    other->SetName("jump");
    object.ReplacePath(line, other);
    EXPECT_EQ(object.Paths("jump"), other);
    EXPECT_EQ(object.Paths("line"), nullptr);

    // The quick compile gets the pictures in order: its geometry cache
    // holds their records in that order.
    // (Pictures without files, whose geometry is known: nothing to look for.)
    auto* first = new ObjectPicture(nullptr, "first", nullptr, nullptr);
    auto* second = new ObjectPicture(nullptr, "second", nullptr, nullptr);
    first->SetPicGeometry(1, 1, 0, 0, 1, 1);
    second->SetPicGeometry(1, 1, 0, 0, 1, 1);
    object.AddPicture(first);
    object.AddPicture(second);
    {
        testsupport::TempFolder folder;
        BetaAnim beta{nullptr};
        object.Add2BetaAnim(&beta);
        beta.QuickCompile1((folder.SystemName("cache")).c_str());
        const std::string cache = testsupport::ReadFile(folder / "cache.PIN");
        EXPECT_EQ(cache.find("first"), 2u);
        EXPECT_EQ(cache.find("second"), 2u + 6 + 20 + 2);
    }

    object.KillAllFrameCtrls();
    object.KillAllPaths();
    EXPECT_EQ(object.Frames("run"), nullptr);
    EXPECT_EQ(object.Paths("jump"), nullptr);
}

}  // namespace
