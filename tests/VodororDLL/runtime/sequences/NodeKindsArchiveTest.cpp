// Archive forms of the structure, picture and action nodes: field order,
// old versions, round trips in both archive forms, and refusals of damaged
// archives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/SequenceNodeParts.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::ReadOwned;
using testsupport::Stored;

// The Node part of a node without sons, factor 1, with and without its
// version word (written once per archive).
const std::string kNodePart = Bytes({5, 0, 0, 0, 0, 0, 0, 0, 1, 0});
const std::string kNodePartAgain = Bytes({0, 0, 0, 0, 0, 0, 1, 0});

using testing_sequences::InPlace;
using testing_sequences::Name;

std::string Write(const std::function<void(CArchive&)>& write) {
    SerialInit::ResetVersion();
    return Stored(write);
}

// A base object with a picture "p1", a frame control "Target" and a path
// "P", and a frame control "Main" whose tree holds every kind with every
// field set.  Archived as picture, target, path, main.
struct ArchivedTree {
    std::unique_ptr<BaseObject> owner = std::make_unique<BaseObject>("Object");
    ObjectPicture* picture = nullptr;
    FrameCtrl* target = nullptr;
    IPath* path = nullptr;
    std::unique_ptr<FrameCtrl> main;

    static ArchivedTree Make() {
        ArchivedTree tree;
        tree.picture = new ObjectPicture(nullptr, "p1", nullptr, nullptr);
        tree.owner->AddPicture(tree.picture);
        tree.target = new FrameCtrl(CObString("Target"));
        tree.target->AddNode(new SeqNode, -1);
        tree.owner->AddFrameCtrl(tree.target);
        tree.path = new LinearIPath;
        tree.path->SetName("P");
        tree.owner->AddPath(tree.path);

        auto* random = new RandNode;
        random->SetFactor(4);
        auto* mirrored = new PicMNode(tree.picture, nullptr);
        mirrored->SetFactor(2);
        random->AddChild(mirrored);
        random->AddChild(new PicNode(nullptr, nullptr));
        auto* timed = new RepNode(new TimerConditionControl(new Value(300)));
        timed->AddChild(new PicNode(tree.picture, new Value(40)));
        auto* waits = new RepNode(new WaitConditionControl);
        waits->AddChild(new PathNode(Name("P")));
        auto* follows = new RepNode(new PathConditionControl);
        follows->AddChild(new SetNode(Name("Target"), new PathNode(Name("P"))));
        auto* root = new SeqNode;
        for (Node* node : {static_cast<Node*>(timed), static_cast<Node*>(random), static_cast<Node*>(waits),
                           static_cast<Node*>(follows)}) {
            root->AddChild(node);
        }
        root->AddChild(new SelfSetNode(InPlace(new GravIPath)));
        root->AddChild(new StartNode(Name("Target"), new PathNode(Name("P"))));
        root->AddChild(new UnchainNode(Name("Target")));
        tree.main = std::make_unique<FrameCtrl>(CObString("Main"));
        tree.main->AddNode(root, -1);
        tree.main->SetFrameCtrls(tree.owner.get());
        return tree;
    }

    std::string Write() const {
        return ::Write([&](CArchive& ar) {
            ar.WriteObject(picture);
            ar.WriteObject(target);
            ar.WriteObject(path);
            ar.WriteObject(main.get());
        });
    }

    static ArchivedTree Read(const std::string& bytes) {
        SerialInit::ResetVersion();
        Loading in(bytes);
        ArchivedTree tree;
        tree.picture = ReadOwned<ObjectPicture>(in.ar()).release();
        tree.owner->AddPicture(tree.picture);
        tree.target = ReadOwned<FrameCtrl>(in.ar()).release();
        tree.owner->AddFrameCtrl(tree.target);
        tree.path = ReadOwned<IPath>(in.ar()).release();
        tree.owner->AddPath(tree.path);
        tree.main = ReadOwned<FrameCtrl>(in.ar());
        return tree;
    }

    std::string PathText(IPath* used, short owned) const {
        std::string out = used == path ? " P"
                          : used       ? std::string(" ") + used->GetRuntimeClass()->m_lpszClassName
                                       : " -";
        return out + (owned ? " owned" : "");
    }
    std::string FrameText(FrameCtrl* used) const { return used == target ? " ->Target" : " ->?"; }

    // What a reader of the tree sees, as text.
    std::string Describe() const {
        std::string out;
        for (Node* node = main->GetNode(0); node; node = node->GetNextNode()) {
            out += node->GetRuntimeClass()->m_lpszClassName;
            out += " x" + std::to_string(node->GetFactor()) + " sons " + std::to_string(node->GetSons());
            if (auto* pic = dynamic_cast<PicNode*>(node)) {
                out += pic->GetObjectPicture() == picture ? " p1" : pic->GetObjectPicture() ? " ?" : " -";
                if (pic->GetDuration()) out += " for " + std::to_string(pic->GetDuration()->GetValue(nullptr));
            }
            if (auto* rep = dynamic_cast<RepNode*>(node)) {
                out += std::string(" ") + rep->GetConditionControl()->GetRuntimeClass()->m_lpszClassName;
                if (auto* timer = dynamic_cast<TimerConditionControl*>(rep->GetConditionControl()))
                    out += " " + std::to_string(timer->GetDuration()->GetValue(nullptr));
            }
            if (auto* each = dynamic_cast<PathNode*>(node)) out += PathText(each->PeekIPath(), each->IsPathOwned());
            if (auto* each = dynamic_cast<SetNode*>(node))
                out += FrameText(each->GetFrameCtrl()) + PathText(each->GetPath(), each->IsPathOwned());
            if (auto* each = dynamic_cast<SelfSetNode*>(node)) out += PathText(each->GetPath(), each->IsPathOwned());
            if (auto* each = dynamic_cast<StartNode*>(node))
                out += FrameText(each->GetFrameCtrl()) + PathText(each->GetPath(), each->IsPathOwned());
            if (auto* each = dynamic_cast<UnchainNode*>(node)) out += FrameText(each->GetFrameCtrl());
            out += "\n";
        }
        return out;
    }
};

TEST(NodeKindsArchive, TreesReadBackAsWrittenInBothForms) {
    const ArchivedTree written = ArchivedTree::Make();
    const std::string expected = written.Describe();
    EXPECT_EQ(expected,
              "SeqNode x1 sons 7\n"
              "RepNode x1 sons 1 TimerConditionControl 300\n"
              "PicNode x1 sons 0 p1 for 40\n"
              "RandNode x4 sons 2\n"
              "PicMNode x2 sons 0 p1\n"
              "PicNode x1 sons 0 -\n"
              "RepNode x1 sons 1 WaitConditionControl\n"
              "PathNode x1 sons 0 P\n"
              "RepNode x1 sons 1 PathConditionControl\n"
              "SetNode x1 sons 0 ->Target P\n"
              "SelfSetNode x1 sons 0 GravIPath owned\n"
              "StartNode x1 sons 0 ->Target P\n"
              "UnchainNode x1 sons 0 ->Target\n");

    const std::string bytes = written.Write();
    const ArchivedTree read = ArchivedTree::Read(bytes);
    EXPECT_EQ(read.Describe(), expected);
    EXPECT_EQ(read.Write(), bytes);

    // The compact form: names through the project's string pool.
    const std::string pooled = testing_projects::CompactRoundTrip(
        [&] { return written.Write(); },
        [&](const std::string& compact) { EXPECT_EQ(ArchivedTree::Read(compact).Describe(), expected); });
    EXPECT_NE(pooled, bytes);
}

// The set node writes its frame control before its path, the start node
// its path before its frame control (both new objects here).
TEST(NodeKindsArchive, SetAndStartNodesOrderTheirFieldsApart) {
    BaseObject owner("Object");
    auto* frames = new FrameCtrl(CObString("F"));
    owner.AddFrameCtrl(frames);
    auto* path = new LinearIPath;
    path->SetName("P");
    owner.AddPath(path);
    SetNode set(Name("F"), new PathNode(Name("P")));
    StartNode start(Name("F"), new PathNode(Name("P")));
    set.SetFrameCtrls(&owner, nullptr);
    start.SetFrameCtrls(&owner, nullptr);

    const std::string setBytes = Write([&](CArchive& ar) { ar.WriteObject(&set); });
    EXPECT_EQ(setBytes.find(ClassRecord("SetNode") + kNodePart + Bytes({3, 0}) + ClassRecord("FrameCtrl")), 0u);
    EXPECT_LT(setBytes.find("FrameCtrl"), setBytes.find("LinearIPath"));
    const std::string startBytes = Write([&](CArchive& ar) { ar.WriteObject(&start); });
    EXPECT_EQ(startBytes.find(ClassRecord("StartNode") + kNodePart + Bytes({2, 0}) + ClassRecord("LinearIPath")), 0u);
    EXPECT_LT(startBytes.find("LinearIPath"), startBytes.find("FrameCtrl"));
}

// An archive of a frame control, a path and set nodes that refer to them.
struct SetNodes {
    BaseObject owner{"Object"};
    FrameCtrl* frames = new FrameCtrl(CObString("F"));
    IPath* path = new LinearIPath;
    SetNode first{Name("F"), new PathNode(Name("P"))};
    SetNode second{Name("F"), new PathNode(Name("P"))};

    SetNodes() {
        owner.AddFrameCtrl(frames);
        path->SetName("P");
        owner.AddPath(path);
        first.SetFrameCtrls(&owner, nullptr);
        second.SetFrameCtrls(&owner, nullptr);
    }
    std::string Archive(int nodes) {
        return Write([&](CArchive& ar) {
            ar.WriteObject(frames);
            ar.WriteObject(path);
            if (nodes > 0) ar.WriteObject(&first);
            if (nodes > 1) ar.WriteObject(&second);
        });
    }
};

// Version 2 carries its word before every set node; the fields are those of
// version 3.
TEST(NodeKindsArchive, AVersion2SetNodeReadsLikeVersion3) {
    SetNodes written;
    const std::string prefix = written.Archive(0);
    const std::string one = written.Archive(1);
    const std::string two = written.Archive(2);
    // The first node's word follows its class record and Node part; the
    // second node (a class tag and the Node part) gets a word of its own.
    const size_t firstWord = prefix.size() + ClassRecord("SetNode").size() + kNodePart.size();
    const size_t secondWord = one.size() + 2 + kNodePartAgain.size();
    ASSERT_EQ(two.substr(firstWord, 2), Bytes({3, 0}));
    std::string old = two;
    old.insert(secondWord, Bytes({2, 0}));
    old.replace(firstWord, 2, Bytes({2, 0}));

    for (const std::string& bytes : {two, old}) {
        SerialInit::ResetVersion();
        Loading in(bytes);
        auto frames = ReadOwned<FrameCtrl>(in.ar());
        auto path = ReadOwned<IPath>(in.ar());
        for (int i = 0; i < 2; ++i) {
            auto node = ReadOwned<SetNode>(in.ar());
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetFrameCtrl(), frames.get());
            EXPECT_EQ(node->GetPath(), path.get());
            EXPECT_EQ(node->IsPathOwned(), 0);
        }
    }

    for (const int version : {1, 4}) {
        SCOPED_TRACE(version);
        std::string bytes = one;
        bytes.replace(firstWord, 2, Bytes({version, 0}));
        SerialInit::ResetVersion();
        Loading in(bytes);
        auto frames = ReadOwned<FrameCtrl>(in.ar());
        auto path = ReadOwned<IPath>(in.ar());
        EXPECT_THROW(ReadOwned<SetNode>(in.ar()), CNotSupportedException);
    }
}

TEST(NodeKindsArchive, ALoadedPathNodeOwnsNoPath) {
    // Written in place, the path is a new object of the archive: the loaded
    // node does not own it, and it stays the archive's (the test's here).
    PathNode written(nullptr);
    written.SetIPath(new LinearIPath);
    const std::string bytes = Write([&](CArchive& ar) { ar.WriteObject(&written); });
    SerialInit::ResetVersion();
    Loading in(bytes);
    auto node = ReadOwned<PathNode>(in.ar());
    ASSERT_NE(node->PeekIPath(), nullptr);
    EXPECT_TRUE(node->PeekIPath()->IsKindOf(RUNTIME_CLASS(LinearIPath)));
    EXPECT_EQ(node->IsPathOwned(), 0);
    short owned = 1;
    std::unique_ptr<IPath> left(node->GetIPath(owned));
    EXPECT_EQ(owned, 0);
}

// The owned objects of the nodes: a path the flag claims that was read
// before, or a condition control read before, has another owner.
TEST(NodeKindsArchive, OwnedFieldsMustBeNewObjects) {
    auto* path = new LinearIPath;
    SelfSetNode self(InPlace(path));
    self.SetFrameCtrls(nullptr, nullptr);
    ASSERT_EQ(self.IsPathOwned(), 1);
    std::string bytes = Write([&](CArchive& ar) {
        ar.WriteObject(path);
        ar.WriteObject(&self);
    });
    {
        SerialInit::ResetVersion();
        Loading in(bytes);
        auto first = ReadOwned<IPath>(in.ar());
        try {
            ReadOwned<SelfSetNode>(in.ar());
            ADD_FAILURE() << "an owned path with two owners";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }

    WaitConditionControl control;
    RepNode repeat(nullptr);
    bytes = Write([&](CArchive& ar) { ar.WriteObject(&control); }) +
            Write([&](CArchive& ar) { ar.WriteObject(&repeat); }).substr(0, ClassRecord("RepNode").size() + 12) +
            Bytes({2, 0});  // the control: object 2 (after its class), read before
    SerialInit::ResetVersion();
    Loading in(bytes);
    auto first = ReadOwned<ConditionControl>(in.ar());
    EXPECT_THROW(ReadOwned<RepNode>(in.ar()), CArchiveException);
}

// A node's father is stored as a reference to the node whose sons are being
// read; a new node in its place would belong to nobody and is refused.
TEST(NodeKindsArchive, ANewNodeWhereTheFatherStandsIsRefused) {
    SeqNode written;
    const std::string alone = Write([&](CArchive& ar) { ar.WriteObject(&written); });
    const std::string seqVersion = alone.substr(ClassRecord("SeqNode").size() + kNodePart.size());
    // Node version, then as father a new SeqNode (its Node part and the
    // SeqNode version), then the rest of the outer node's Node part.
    const std::string bytes = ClassRecord("SeqNode") + Bytes({5, 0}) + Bytes({0x01, 0x80}) + kNodePartAgain +
                              seqVersion + kNodePart.substr(4);
    SerialInit::ResetVersion();
    Loading in(bytes);
    try {
        ReadOwned<Node>(in.ar());
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

// Nodes whose bytes end early leave nothing behind: the path written in
// place is deleted when the frame control or the flag after it is cut off.
TEST(NodeKindsArchive, ShortArchivesLeakNoPath) {
    BaseObject owner("Object");
    auto* frames = new FrameCtrl(CObString("F"));
    owner.AddFrameCtrl(frames);
    SetNode set(Name("F"), InPlace(new LinearIPath));
    SelfSetNode self(InPlace(new LinearIPath));
    StartNode start(Name("F"), InPlace(new LinearIPath));
    for (Node* node : std::initializer_list<Node*>{&set, &self, &start}) {
        node->SetFrameCtrls(&owner, nullptr);
        const std::string bytes = Write([&](CArchive& ar) {
            ar.WriteObject(frames);
            ar.WriteObject(node);
        });
        for (const size_t cut : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << node->GetRuntimeClass()->m_lpszClassName << " less " << cut);
            SerialInit::ResetVersion();
            Loading in(bytes.substr(0, bytes.size() - cut));
            auto read = ReadOwned<FrameCtrl>(in.ar());
            EXPECT_THROW(ReadOwned<Node>(in.ar()), CArchiveException);
        }
    }
}

}  // namespace
