// Action nodes on a real node sequence: paths for the own object and for
// child sequences, starting and unchaining children, and the resolution of
// their names and path nodes after compiling.
#include "VodororDLL/runtime/sequences/ActionNodes.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "tests/VodororDLL/runtime/sequences/SequenceScene.h"
#include "tests/VodororDLL/support/SequenceNodeParts.h"

namespace {


// The description the object follows; null without an IPath path.
IPath* Following(ActiveObject* object) {
    // A missing object is allowed, and an object without a path gives null as well, because a
    // dynamic_cast of null is null. Callers can therefore compare the result with nullptr
    // directly.
    auto* driven = object ? dynamic_cast<ActIPath*>(object->GetPath()) : nullptr;
    return driven ? driven->GetIPath() : nullptr;
}

using testing_sequences::InPlace;
using testing_sequences::Name;

// The scene's base object has the paths "Walk" and "Run" and the frame
// controls "Child" and "Other".
class ActionNodesTest : public ::testing::Test, protected sequence_scene::Scene {
protected:
    // The names are set before the paths are added, and the nodes below look them up by exactly
    // these names. Both frame controls show picture 0, while the tests' own sequences end in
    // picture 1, so a picture tells which of them is playing.
    ActionNodesTest() {
        walk->SetName("Walk");
        run->SetName("Run");
        base.AddPath(walk);
        base.AddPath(run);
        child = Frames("Child", Pic(0));
        other = Frames("Other", Pic(0));
    }

    // The child objects on the screen, besides the scene's object.
    std::vector<ActiveObject*> Children() {
        // The objects are copied into a list, so a test may delete one of them without disturbing
        // a walk over the screen's own container.
        std::vector<ActiveObject*> found;
        for (const auto& [z, each] : screen.GetObjects())
            if (each != &object) found.push_back(each);
        return found;
    }

    IPath* walk = new LinearIPath;  // the base object's
    IPath* run = new LinearIPath;
    FrameCtrl* child = nullptr;
    FrameCtrl* other = nullptr;
};

TEST_F(ActionNodesTest, AStartNodeStartsAChildOnlyWithAPath) {
    // Without a path node the start node does nothing. The sequence still goes on to picture 1 in
    // the same call, so the missing child is not caused by a sequence that stopped early.
    NodeSequence* sequence = Start(1000, Frames("Quiet", sequence_scene::Seq({new StartNode(Name("Child"), nullptr), Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
    EXPECT_TRUE(Children().empty());

    sequence = Start(1000, Frames("Starts", sequence_scene::Seq({new StartNode(Name("Child"), new PathNode(Name("Walk"))), Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
    // The size is asserted, not just expected, because the next line takes the first element.
    ASSERT_EQ(Children().size(), 1u);
    ActiveObject* started = Children()[0];
    EXPECT_EQ(started->GetScreen(), &screen);
    EXPECT_EQ(started->GetZOrder(), 7);
    // The child follows the base object's own description, not a copy: the pointers are compared.
    EXPECT_EQ(Following(started), walk);
    auto* childSequence = dynamic_cast<NodeSequence*>(started->GetSequence());
    ASSERT_NE(childSequence, nullptr);
    EXPECT_EQ(childSequence->GetFrameCtrl(), child);
    // Father and child know each other: the child names its father, and the father finds the child
    // by the frame control it plays.
    EXPECT_EQ(childSequence->GetFather(), sequence);
    EXPECT_EQ(sequence->GetChild(child), childSequence);
}

// Start(Child, Walk), then a set node, then p1: the set node gives Run to
// the child's object only when the child plays its frame control.
TEST_F(ActionNodesTest, ASetNodeReachesOnlyAChildPlayingItsFrameControl) {
    struct Case {
        const char* target;
        bool reaches;
    };
    // The child is started with Walk in both rounds. A set node naming Child changes it to Run,
    // while one naming Other finds no child playing that frame control and leaves Walk in place.
    for (const Case& c : {Case{"Child", true}, Case{"Other", false}}) {
        SCOPED_TRACE(c.target);
        NodeSequence* sequence =
            Start(1000, Frames((std::string("Set ") + c.target).c_str(),
                               sequence_scene::Seq({new StartNode(Name("Child"), new PathNode(Name("Walk"))),
                                    new SetNode(Name(c.target), new PathNode(Name("Run"))), Pic(1)})));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
        // The lookup uses Child in both rounds, since that is the frame control started, whatever
        // the set node names.
        ActiveObject* started = sequence->GetChild(child)->GetActiveObject();
        EXPECT_EQ(Following(started), c.reaches ? run : walk);
        // The set node works on the child alone; the father's object still has no path.
        EXPECT_EQ(Following(&object), nullptr);
        // The father's sequence ends before the child's object is deleted, and the next round
        // starts with no child on the screen.
        object.SetSequence(nullptr);
        delete started;
    }
}

TEST_F(ActionNodesTest, AnUnchainedChildRunsOnWithoutItsFather) {
    for (const bool unchain : {false, true}) {
        SCOPED_TRACE(unchain);
        Node* start = new StartNode(Name("Child"), new PathNode(Name("Walk")));
        // The two trees differ only in the unchain node between the start node and the picture, so
        // any difference below comes from it.
        Node* tree = unchain ? sequence_scene::Seq({start, new UnchainNode(Name("Child")), Pic(1)}) : sequence_scene::Seq({start, Pic(1)});
        NodeSequence* sequence = Start(1000, Frames(unchain ? "Unchains" : "Keeps", tree));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
        ASSERT_EQ(Children().size(), 1u);
        auto* started = static_cast<NodeSequence*>(Children()[0]->GetSequence());
        // Unchaining cuts the link on both sides: the child has no father, and the father no
        // longer finds the child.
        EXPECT_EQ(started->GetFather(), unchain ? nullptr : sequence);
        EXPECT_EQ(sequence->GetChild(child), unchain ? nullptr : started);
        // The father ends: only a chained child ends with it.
        object.SetSequence(nullptr);
        EXPECT_EQ(started->GetKillflag() != 0, !unchain);
        // The unchained child still answers its picture 0 after the father has gone. The chained
        // one was marked as killed and answers none.
        EXPECT_EQ(started->PicAt(1000, 0), unchain ? P(0) : nullptr);
        // Ending the father does not remove the child's object from the screen. It is deleted here
        // so that the next round again counts one child.
        delete Children()[0];
    }
}

TEST_F(ActionNodesTest, PathAndSelfSetNodesGiveTheOwnObjectTheirPath) {
    auto* inPlace = new LinearIPath;
    struct Case {
        const char* what;
        Node* node;
        IPath* path;
    };
    // The order of the cases matters: the object keeps its path from one round to the next, and
    // the last case expects the path that the one before it set.
    const Case cases[] = {
        {"path node by name", new PathNode(Name("Walk")), walk},
        {"self-set by name", new SelfSetNode(new PathNode(Name("Run"))), run},
        {"self-set in place", new SelfSetNode(InPlace(inPlace)), inPlace},
        {"path node without path", new PathNode(nullptr), inPlace},  // keeps the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeSequence* sequence = Start(1000, Frames(c.what, sequence_scene::Seq({c.node, Pic(1)})));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
        EXPECT_EQ(Following(&object), c.path);
    }
}

// After compiling, the names are resolved once and the path nodes consumed:
// a path of the base object is not owned, one written in place is.
TEST_F(ActionNodesTest, ResolvingTakesThePathNodesPathsOver) {
    auto* inPlace = new LinearIPath;
    SetNode set(Name("Child"), new PathNode(Name("Walk")));
    StartNode start(Name("Other"), InPlace(inPlace));
    SelfSetNode self(new PathNode(Name("Run")));
    UnchainNode unchain(Name("Other"));
    // The nodes are resolved directly, without a frame control around them, so each result below
    // comes from the node's own SetFrameCtrls.
    for (Node* node : std::initializer_list<Node*>{&set, &start, &self, &unchain}) node->SetFrameCtrls(&base, nullptr);

    EXPECT_EQ(set.GetFrameCtrl(), child);
    EXPECT_EQ(set.GetPath(), walk);
    EXPECT_EQ(set.IsPathOwned(), 0);
    EXPECT_EQ(start.GetFrameCtrl(), other);
    EXPECT_EQ(start.GetPath(), inPlace);
    // The start node now owns the path written in place, so the test does not delete it, unlike
    // the one held further down.
    EXPECT_EQ(start.IsPathOwned(), 1);
    EXPECT_EQ(self.GetPath(), run);
    EXPECT_EQ(unchain.GetFrameCtrl(), other);

    // Replacing follows only the element the node uses.
    set.ReplacePath(run, inPlace);
    // The set node holds Walk, so a request to replace Run passes it by.
    EXPECT_EQ(set.GetPath(), walk);
    self.ReplacePath(run, walk);
    EXPECT_EQ(self.GetPath(), walk);
    start.ReplaceFrameCtrl(other, child);
    // The node refers to Other, so a request about Child changes nothing, even with null as the
    // replacement.
    unchain.ReplaceFrameCtrl(child, nullptr);
    EXPECT_EQ(start.GetFrameCtrl(), child);
    EXPECT_EQ(unchain.GetFrameCtrl(), other);

    // A path node hands its path over once.
    auto* held = new LinearIPath;
    PathNode node(nullptr);
    node.SetIPath(held);
    short owned = 0;
    // The first call gives the path away together with its ownership. The second finds nothing
    // left and also resets the flag to 0, so a caller cannot take an old 1 for a new path.
    EXPECT_EQ(node.GetIPath(owned), held);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(node.GetIPath(owned), nullptr);
    EXPECT_EQ(owned, 0);
    // The flag came back as 1, so the path belongs to the caller, here the test.
    delete held;
}

TEST_F(ActionNodesTest, ANewPathConditionTakesItsPathNodesPathOnce) {
    auto* inPlace = new LinearIPath;
    NewPathConditionControl byName(new PathNode(Name("Walk")));
    NewPathConditionControl written(InPlace(inPlace));
    // The first round takes the path and drops the path node. The second finds no path node and
    // has to leave both the path and the ownership flag as they are.
    for (int i = 0; i < 2; ++i) {
        byName.SetFrameCtrls(&base, nullptr);
        written.SetFrameCtrls(&base, nullptr);
        EXPECT_EQ(byName.GetPathNode(), nullptr);
        EXPECT_EQ(byName.GetPath(), walk);
        EXPECT_EQ(byName.GetOwnsPath(), 0);
        EXPECT_EQ(written.GetPath(), inPlace);
        EXPECT_EQ(written.GetOwnsPath(), 1);
    }
}

TEST_F(ActionNodesTest, UnknownNamesStopTheCompilation) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    struct Case {
        Node* node;
        const char* message;
    };
    // Paths and frame controls are looked up separately: Walk exists as a path but is unknown as a
    // frame control. In the case after it Child is found, so the message is about the path.
    const Case cases[] = {
        {new PathNode(Name("Nowhere")), "IPath Nowhere not found!\n"},
        {new SelfSetNode(new PathNode(Name("Nowhere"))), "IPath Nowhere not found!\n"},
        {new SetNode(Name("Walk"), new PathNode(Name("Walk"))), "FrameCtrl Walk not found!\n"},
        {new SetNode(Name("Child"), new PathNode(Name("Nowhere"))), "IPath Nowhere not found!\n"},
        {new StartNode(Name("Nowhere"), nullptr), "FrameCtrl Nowhere not found!\n"},
        {new UnchainNode(Name("Nowhere")), "FrameCtrl Nowhere not found!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::unique_ptr<Node> node(c.node);
        // The boxes add up over the rounds, so each round compares with the count before it and
        // expects exactly one more.
        const size_t before = boxes.Shown().size();
        EXPECT_THROW(node->SetFrameCtrls(&base, nullptr), CUserException);
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.message);
    }
    // The condition is not a node of the table above, but its path node fails with the same text
    // and the exception passes through it.
    NewPathConditionControl control(new PathNode(Name("Nowhere")));
    EXPECT_THROW(control.SetFrameCtrls(&base, nullptr), CUserException);
    EXPECT_EQ(boxes.Shown().back().text, "IPath Nowhere not found!\n");
}

}  // namespace
