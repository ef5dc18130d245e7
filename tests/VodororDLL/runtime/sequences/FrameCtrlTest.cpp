// Frame controls: roots by direction, their enumeration, name resolution,
// and the archive forms of frame controls and node trees.
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::ReadOwned;
using testsupport::Stored;

// Bit d stands for direction d, and both ends are included: Mask(3, 6) is 8 + 16 + 32 + 64 = 120.
// Mask(0, 31) would be -1, the value that AddNode takes as a single root for all directions.
LONG Mask(int from, int to) {
    DWORD mask = 0;
    // The shift is done on an unsigned value so that bit 31 can be set; the result then becomes a
    // negative LONG.
    for (int d = from; d <= to; ++d) mask |= DWORD{1} << d;
    return static_cast<LONG>(mask);
}

TEST(FrameCtrl, RootsByDirectionAndTheirEnumeration) {
    FrameCtrl frames(CObString("Walk"));
    auto* right = new Node;
    auto* left = new Node;
    frames.AddNode(right, Mask(0, 15));
    frames.AddNode(left, Mask(16, 31));

    EXPECT_EQ(frames.GetNode(15), right);
    // Directions wrap at 32: 47 - 32 = 15, which belongs to the right root.
    EXPECT_EQ(frames.GetNode(47), right);
    EXPECT_EQ(frames.GetNode(16), left);
    // The list holds each root once, however many directions share it.
    EXPECT_EQ(frames.GetNodeList()->GetCount(), 2);

    // The variable is passed by reference and moved on by each call: 0 goes to 16, where the root
    // changes, and then to 32, which marks the end.
    int direction = 0;
    EXPECT_EQ(frames.GetNode(direction), right);
    EXPECT_EQ(frames.GetNextUniqueDirection(direction), 16);
    EXPECT_EQ(frames.GetNode(direction), left);
    EXPECT_EQ(frames.GetNextUniqueDirection(direction), 32);
    EXPECT_EQ(direction, 32);
}

TEST(FrameCtrl, SparseTablesAndSingleRoots) {
    FrameCtrl sparse(CObString("Sparse"));
    // Only directions 0 and 8 get a root; 1 to 7 and 9 to 31 stay null.
    sparse.AddNode(new Node, 1 << 0);
    sparse.AddNode(new Node, 1 << 8);
    EXPECT_EQ(sparse.GetNode(4), nullptr);
    EXPECT_EQ(sparse.GetNodeList()->GetCount(), 2);
    int direction = 0;
    EXPECT_EQ(sparse.GetNextUniqueDirection(direction), 1);  // the null entries count as one root
    // After direction 8 the enumeration jumps to 32 and does not stop at 9, because the null
    // entries from 9 on were already met at direction 1.
    EXPECT_EQ(sparse.GetNextUniqueDirection(direction), 8);
    EXPECT_EQ(sparse.GetNextUniqueDirection(direction), 32);

    // One root given in two calls is listed (and deleted) once.
    FrameCtrl twice(CObString("Twice"));
    auto* shared = new Node;
    twice.AddNode(shared, 1 << 1);
    twice.AddNode(shared, 1 << 2);
    EXPECT_EQ(twice.GetNodeList()->GetCount(), 1);

    FrameCtrl single(CObString(""));
    auto* root = new Node;
    // With -1 the frame control has one root and no table by direction, so every direction asked
    // for gives that root.
    single.AddNode(root, -1);
    EXPECT_EQ(single.GetNode(5), root);
    EXPECT_EQ(single.GetName(), "");
    direction = 0;
    // A single root has no second direction to offer, so the first call goes straight to the end
    // at 32. Calling again from there answers 0, the start of a new round.
    EXPECT_EQ(single.GetNextUniqueDirection(direction), 32);
    EXPECT_EQ(single.GetNextUniqueDirection(direction), 0);
}

TEST(FrameCtrl, ADirectionUsedTwiceIsRefused) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);

    FrameCtrl frames(CObString("Jump"));
    frames.AddNode(new Node, 1 << 5);
    // Directions 3 and 4 of the refused call stay set; its root belongs to
    // the frame control.
    auto* late = new Node;
    // The directions are filled upwards: 3 and 4 are set, 5 is already taken and ends the call,
    // and 6 is never reached.
    EXPECT_THROW(frames.AddNode(late, Mask(3, 6)), CUserException);
    EXPECT_EQ(frames.GetNode(3), late);
    EXPECT_EQ(frames.GetNode(4), late);
    EXPECT_EQ(frames.GetNode(6), nullptr);
    // The refused root is in the list beside the first one. The test must not delete it, since the
    // frame control does.
    EXPECT_EQ(frames.GetNodeList()->GetCount(), 2);
    // A refused single root stays its caller's.
    auto* refused = new Node;
    // A single root is refused before anything is stored, in a frame control that already has
    // directions as well as in one that has a single root. The caller therefore still has to
    // delete it.
    EXPECT_THROW(frames.AddNode(refused, -1), CUserException);
    delete refused;

    FrameCtrl single(CObString(""));
    single.AddNode(new Node, -1);
    auto* second = new Node;
    EXPECT_THROW(single.AddNode(second, -1), CUserException);
    delete second;

    const auto shown = boxes.Shown();
    // One box for each of the three refused calls. The text quotes the frame control's name, which
    // is empty in the last one.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "\"Jump\"->FrameCtrl::AddNode - Direction already used\n");
    EXPECT_EQ(shown[2].text, "\"\"->FrameCtrl::AddNode - Direction already used\n");
}

TEST(FrameCtrl, NamesAreResolvedOnceAndReplacedFrameControlsFollow) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    BaseObject base("Object");  // owns target and other
    auto* target = new FrameCtrl(CObString("Target"));
    auto* other = new FrameCtrl(CObString("Target"));  // takes the name over
    // Only the first of the two frame controls with this name is added for now, so the names below
    // can resolve to nothing else.
    base.AddFrameCtrl(target);

    FrameCtrl frames(CObString("Main"));
    auto* root = new Node;
    auto* jump = new GotoNode(CObString("Target"));
    auto* call = new GosubNode(CObString("Target"));
    auto* poke = new ChildContinueNode(CObString("Target"));
    // The three nodes are sons of the root, not roots themselves, so the resolution has to go down
    // the tree to reach them.
    root->AddChild(jump);
    root->AddChild(call);
    root->AddChild(poke);
    frames.AddNode(root, -1);
    frames.SetFrameCtrls(&base);
    EXPECT_TRUE(frames.IsResolved());
    EXPECT_EQ(jump->GetFrameCtrl(), target);
    EXPECT_EQ(call->GetFrameCtrl(), target);
    EXPECT_EQ(poke->GetChildFrameCtrl(), target);

    // A second resolution does nothing.
    base.AddFrameCtrl(other);
    // A fresh lookup of the name would now find the other frame control. The jump keeps its first
    // target, which shows that the second call does not look names up again.
    frames.SetFrameCtrls(&base);
    EXPECT_EQ(jump->GetFrameCtrl(), target);

    // No node refers to this frame control, so the replacement leaves the jump alone. The next
    // call names the real target and reaches all three nodes.
    frames.ReplaceFrameCtrl(&frames, other);
    EXPECT_EQ(jump->GetFrameCtrl(), target);
    frames.ReplaceFrameCtrl(target, other);
    EXPECT_EQ(jump->GetFrameCtrl(), other);
    EXPECT_EQ(call->GetFrameCtrl(), other);
    EXPECT_EQ(poke->GetChildFrameCtrl(), other);
    // Nothing has been reported so far, so the boxes counted below come from the broken frame
    // controls alone.
    EXPECT_TRUE(boxes.Shown().empty());

    platform::DebugMonitorCapture capture;
    // The casts give both nodes the common type that the list in the loop needs.
    for (Node* missing : {static_cast<Node*>(new GotoNode(CObString("Nowhere"))),
                          static_cast<Node*>(new ChildContinueNode(CObString("Nowhere")))}) {
        FrameCtrl broken(CObString("Broken"));
        // The frame control takes the node over, so it is freed at the end of the round although
        // the resolution throws.
        broken.AddNode(missing, -1);
        EXPECT_THROW(broken.SetFrameCtrls(&base), CUserException);
    }
    const auto shown = boxes.Shown();
    // Each node kind reports its missing name in its own wording, in the order of the loop. Only
    // one of the two failures also writes to the debug monitor.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "FrameCtrl Nowhere not found!\n");
    EXPECT_EQ(shown[1].text, "ccntnode: FrameCtrl Nowhere not found!");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].first, "VodororDLL_Error");
}

// A frame control whose roots hold every archived node kind, and a second
// one that the jumps name; both written to one archive and read back.
struct ArchivedPair {
    // The base object owns the target, as a project's base object would.
    std::unique_ptr<BaseObject> owner = std::make_unique<BaseObject>("Object");
    // This is a plain pointer because the owner holds the object. It stays valid when the pair is
    // moved, since the object itself lives on the heap. Members are destroyed in reverse order, so
    // the main frame control goes before the target its jumps point to.
    FrameCtrl* target = nullptr;
    std::unique_ptr<FrameCtrl> main = std::make_unique<FrameCtrl>(CObString("Main"));

    static ArchivedPair Make() {
        ArchivedPair pair;
        pair.target = new FrameCtrl(CObString("Target"));
        pair.owner->AddFrameCtrl(pair.target);
        // The target needs a root, because Describe asks for the class of its root at direction 0.
        pair.target->AddNode(new DieNode, -1);

        auto* root = new Node;
        // The factors 3 and 2 differ from the 1 that the other nodes have, so a factor lost in the
        // archive shows in the description.
        root->SetFactor(3);
        auto* callback = new CallbackNode("tick", 9);
        callback->SetFactor(2);
        root->AddChild(callback);
        // One picture node has a second argument and the next has null there, so the archive has
        // to carry both forms. Describe does not print it; the comparison of the bytes covers it.
        root->AddChild(new NamedPicNode(new SimpString("p1"), new Value(40)));
        root->AddChild(new NamedPicMNode(new SimpString("p2"), nullptr));
        // A second level in the tree checks that the jumps come back with this node as their
        // father, and not the root.
        auto* inner = new Node;
        inner->AddChild(new GotoNode(CObString("Target")));
        inner->AddChild(new GosubNode(CObString("Target")));
        root->AddChild(inner);
        root->AddChild(new ChildContinueNode(CObString("Target")));
        root->AddChild(new FatherContinueNode);
        // The root's directions are split into two ranges, 0 to 7 and 24 to 31, which the second
        // root fills up between them. All 32 directions are in use, and the table has to keep a
        // root that returns after another one.
        pair.main->AddNode(root, Mask(0, 7) | Mask(24, 31));
        pair.main->AddNode(new DieNode, Mask(8, 23));
        // The names are resolved before writing. Read never resolves them, so jumps that reach the
        // target after reading got it from the archive.
        pair.main->SetFrameCtrls(pair.owner.get());
        return pair;
    }

    std::string Write() const {
        // The version state is static and outlives an archive, so it is reset before each writing
        // and each reading.
        SerialInit::ResetVersion();
        return Stored([&](CArchive& ar) {
            // The target goes first, so the jumps in the main frame control refer to an object
            // already in the archive. Read has to take the two in the same order.
            ar.WriteObject(target);
            ar.WriteObject(main.get());
        });
    }

    static ArchivedPair Read(const std::string& bytes) {
        SerialInit::ResetVersion();
        Loading in(bytes);
        ArchivedPair pair;
        // The pointer is released because the base object takes the target over in the next line,
        // just as in Make.
        pair.target = ReadOwned<FrameCtrl>(in.ar()).release();
        pair.owner->AddFrameCtrl(pair.target);
        // Reading from the same archive is what lets the jumps find the target read above; another
        // archive would not know the object.
        pair.main = ReadOwned<FrameCtrl>(in.ar());
        return pair;
    }

    // What a reader of the pair sees, as text.
    std::string Describe() const {
        std::string out = std::string(target->GetName()) + (target->IsDirectional() ? " by direction" : " single") +
                          ": " + target->GetNode(0)->GetRuntimeClass()->m_lpszClassName + "\n";
        out += std::string(main->GetName()) + (main->IsDirectional() ? " by direction" : " single");
        out += main->IsResolved() ? " resolved\n" : "\n";
        // One letter for each direction: a where the root is that of direction 0, b where it is
        // not. Roots are compared by address, so the text shows how they are shared.
        for (int d = 0; d < 32; ++d) out += main->GetNode(d) == main->GetNode(0) ? "a" : "b";
        out += "\n";
        // GetNextNode walks the tree from father to sons, and a node's whole subtree comes before
        // its next brother. Only the root of direction 0 is walked; the other appears just as the
        // letter b.
        for (Node* node = main->GetNode(0); node; node = node->GetNextNode()) {
            out += node->GetRuntimeClass()->m_lpszClassName;
            out += " x" + std::to_string(node->GetFactor()) + " sons " + std::to_string(node->GetSons());
            if (node->GetFather()) out += std::string(" of ") + node->GetFather()->GetRuntimeClass()->m_lpszClassName;
            if (auto* callback = dynamic_cast<CallbackNode*>(node)) {
                out += " " + std::string(callback->GetName()) + " " + std::to_string(callback->GetNumber());
            }
            // Nodes without a picture name answer null, which must not be appended to the text.
            if (node->GetPicName()) out += std::string(" ") + node->GetPicName();
            if (auto* jump = dynamic_cast<GotoNode*>(node))
                out += jump->GetFrameCtrl() == target ? " ->target" : " ->?";
            if (auto* poke = dynamic_cast<ChildContinueNode*>(node)) {
                // The addresses are compared, so a second frame control of the same name would be
                // shown as a wrong target.
                out += poke->GetChildFrameCtrl() == target ? " ->target" : " ->?";
            }
            out += "\n";
        }
        return out;
    }
};

TEST(FrameCtrlArchive, FrameControlsAndNodeTreesReadBackAsWritten) {
    const ArchivedPair written = ArchivedPair::Make();
    const std::string expected = written.Describe();
    // The written pair is first checked against a fixed text. Otherwise a mistake in building the
    // pair would appear on both sides of the later comparison and go unnoticed.
    EXPECT_EQ(expected,
              "Target single: DieNode\n"
              "Main by direction resolved\n"
              "aaaaaaaabbbbbbbbbbbbbbbbaaaaaaaa\n"
              "Node x3 sons 6\n"
              "CallbackNode x2 sons 0 of Node tick 9\n"
              "NamedPicNode x1 sons 0 of Node p1\n"
              "NamedPicMNode x1 sons 0 of Node p2\n"
              "Node x1 sons 2 of Node\n"
              "GotoNode x1 sons 0 of Node ->target\n"
              "GosubNode x1 sons 0 of Node ->target\n"
              "ChildContinueNode x1 sons 0 of Node ->target\n"
              "FatherContinueNode x1 sons 0 of Node\n");

    const std::string bytes = written.Write();
    const ArchivedPair read = ArchivedPair::Read(bytes);
    EXPECT_EQ(read.Describe(), expected);
    // The 32 directions share two roots, and reading has to list each of them once, with that of
    // direction 0 at the head.
    EXPECT_EQ(read.main->GetNodeList()->GetCount(), 2);
    EXPECT_EQ(read.main->GetNodeList()->GetHead(), read.main->GetNode(0));
    // Written again, the same bytes.
    EXPECT_EQ(read.Write(), bytes);

    // The compact form: names through the project's string pool.
    const std::string pooled = testing_projects::CompactRoundTrip(
        [&] { return written.Write(); },
        [&](const std::string& compact) { EXPECT_EQ(ArchivedPair::Read(compact).Describe(), expected); });
    // Different bytes show that the pooled form was really used and did not fall back to the plain
    // one.
    EXPECT_NE(pooled, bytes);
}

TEST(FrameCtrlArchive, DamagedOrForeignArchivesAreRefused) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);

    // A node that another owner read first, named again as a root: the
    // archive of a node and a frame control whose (last) root is a new
    // node, with that root's bytes replaced by a reference to the first node.
    for (const LONG directions : {LONG{-1}, static_cast<LONG>(0x80000000u)}) {
        // The two values cover both layouts: -1 gives a single root, the other only direction 31.
        // In either case the root's record comes last in the archive, so it can be cut off at the
        // end.
        SCOPED_TRACE(directions);
        Node first;
        FrameCtrl frames(CObString("F"));
        frames.AddNode(new Node, directions);
        SerialInit::ResetVersion();
        // Classes and objects are numbered together in an archive: the class of the first node is
        // 1 and the node itself 2. The last root's record is five fields of two bytes, hence the
        // 10 bytes that are cut off.
        std::string bytes = Stored([&](CArchive& ar) {
            ar.WriteObject(&first);
            ar.WriteObject(&frames);
        });
        // The last root: its class tag, father, end of sons, count, factor.
        bytes = bytes.substr(0, bytes.size() - 10) + Bytes({2, 0});  // object 2: `first`
        SerialInit::ResetVersion();
        Loading in(bytes);
        // The test owns this node. If the frame control accepted it as a root too, both would
        // delete it.
        auto node = ReadOwned<Node>(in.ar());
        // The exception is caught by hand because its cause is checked as well as its type.
        try {
            ReadOwned<FrameCtrl>(in.ar());
            ADD_FAILURE() << "took a node of another owner as a root";
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }

    // An abstract continue node, a frame control of an unknown version, and
    // a node of an old version with its obsolete name.
    const std::string nodePart = Bytes({5, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    {
        SerialInit::ResetVersion();
        Loading in(ClassRecord("ContinueNode") + nodePart);
        EXPECT_THROW(ReadOwned<Node>(in.ar()), CUserException);
        // Exactly one box: the refused archives of the loop above threw without reporting
        // anything.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Object of pure virtual class ContinueNode in archive");
    }
    {
        SerialInit::ResetVersion();
        Loading in(ClassRecord("FrameCtrl") + Bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_THROW(ReadOwned<FrameCtrl>(in.ar()), CNotSupportedException);
    }
    {
        SerialInit::ResetVersion();
        // The class record is followed by the old version and a name stored as an object of its
        // own, here three letters long. The name has to be read past for the fields after it to be
        // found.
        Loading in(ClassRecord("Node") + Bytes({4, 0}) + ClassRecord("CObString") +
                   Bytes({2, 0, 3, 'o', 'l', 'd', 0, 0, 0, 0, 9, 0, 4, 0}));
        auto node = ReadOwned<Node>(in.ar());
        ASSERT_NE(node, nullptr);
        // The record ends in a count of 9 and a factor of 4. The factor is taken over, while the
        // count of sons comes from the sons really read, and there are none.
        EXPECT_EQ(node->GetFactor(), 4);
        EXPECT_EQ(node->GetSons(), 0);  // counted, not taken from the archive
    }
}

}  // namespace
