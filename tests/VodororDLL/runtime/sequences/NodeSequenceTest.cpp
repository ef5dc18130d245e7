// Node sequences: the catch-up rhythm of picture nodes, jumps and returns,
// the repeat conditions a jump keeps, continue, callback and die nodes, and
// the life of child sequences.
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// The mirror test needs both kinds of picture, so the flag is cleared here and can be set again
// for a single picture with MakeMaskOnly.
struct ColourPicture : ObjectPicture {
    // An object picture without files counts as mask-only: this one has
    // colours.
    ColourPicture() : ObjectPicture(nullptr, nullptr, nullptr, nullptr) { m_nFlags &= ~kMaskOnly; }
    void MakeMaskOnly() { m_nFlags |= kMaskOnly; }
};

// Ties a bare page to the test's project. The fixture declares the project before the page, so the
// page is destroyed first.
struct ProjectTestPage : testing_pages::BarePage {
    explicit ProjectTestPage(Project* project) { m_pProject = project; }
};

// A picture node of p<index>, 120 ms or the given duration.
Node* Pic(int index, const LONG* duration = nullptr) {
    // The node carries a name, not a picture: "p3" is found through the project's picture pool,
    // which the fixture fills. The duration comes as a pointer so that a duration of 0 can be told
    // from none at all.
    return new NamedPicNode(new SimpString(("p" + std::to_string(index)).c_str()),
                            duration ? new Value(*duration) : nullptr);
}

// AddChild refuses a node that already has a father, so the sons passed in must be fresh nodes
// that stand in no other tree.
Node* InOrder(std::initializer_list<Node*> sons) {
    auto* node = new SeqNode;
    for (Node* son : sons) node->AddChild(son);
    return node;
}

// A repeat node of the control around the sons.
Node* Repeat(ConditionControl* control, std::initializer_list<Node*> sons) {
    auto* node = new RepNode(control);
    for (Node* son : sons) node->AddChild(son);
    return node;
}

// A project with pictures p0..p5 in its pool, a page with a screen, an
// object on it, and frame controls of one base object resolved by name.
class NodeSequenceTest : public ::testing::Test {
protected:
    NodeSequenceTest() {
        // The pool gets the addresses of the fixture's own pictures, so a picture returned by a
        // turn can be compared by pointer with P(index).
        for (int i = 0; i < 6; ++i) project->GetPicturePool()->emplace("p" + std::to_string(i), &pics[i]);
        object.ChangeZOrderWithoutSort(7);
    }
    // The sequence is let go first, while the frame controls, the page and the screen it works
    // with still exist; the members are destroyed only after this body.
    ~NodeSequenceTest() override {
        object.SetSequence(nullptr);
        ActiveObject::ClearFree();
    }

    // A frame control of that name with one root for every direction.
    FrameCtrl* Frames(const char* name, Node* root) {
        // The second argument is a mask of directions, where bit n stands for direction n; -1 sets
        // all the bits. A root for direction 8 alone is added with 1 << 8.
        auto* frameCtrl = new FrameCtrl(CObString(name));
        frameCtrl->AddNode(root, -1);
        frames.emplace_back(frameCtrl);
        base.AddFrameCtrl(frameCtrl);  // the base object owns it
        return frameCtrl;
    }
    // Gosub and goto nodes name their targets, and the names are looked up in the base object.
    // This has to run after all the frame controls of a test exist, or a jump could not find its
    // target.
    void Resolve() {
        for (auto& frameCtrl : frames) frameCtrl->SetFrameCtrls(&base);
    }
    // A call such as Start(1000, Frames(...)) builds the frame control while the argument is
    // evaluated, so Resolve already sees it. The object then holds the sequence; the returned
    // pointer is for looking at it and must not be deleted by the test.
    NodeSequence* Start(unsigned long start, FrameCtrl* frameCtrl) {
        Resolve();
        auto* sequence = new NodeSequence(start, frameCtrl, &object);
        object.SetSequence(sequence);
        return sequence;
    }
    Picture* P(int index) { return &pics[index]; }

    // The order of these members matters: the page takes the project, the screen takes the page
    // and the object takes the screen. Destruction runs the other way round, from the object back
    // to the project.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    ProjectTestPage page{project.get()};
    testing_screens::PageScreen screen{&page};
    ColourPicture pics[6];
    BaseObject base{"Object"};
    std::vector<FrameCtrl*> frames;  // owned by base
    ActiveObject object{&screen, 7};
};

TEST_F(NodeSequenceTest, PictureNodesKeepTheirRhythmWhenTurnsComeLate) {
    NodeSequence* sequence = Start(1000, Frames("Walk", InOrder({Pic(0), Pic(1), Pic(2), Pic(3), Pic(4)})));

    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    EXPECT_EQ(sequence->GetNextTime(), 1120u);
    // The page is told how long it may wait for the next change: 1120 - 1000 = 120.
    EXPECT_EQ(page.MaxWait(), 120u);

    // 400 ms after the first began: the second and third pass within this
    // turn, the fourth shows and ends 480 ms after the first began.
    EXPECT_EQ(sequence->PicAt(1400, 0), P(3));
    // Starts are counted from the end that was due, not from the time of the late turn: 1000 + 3 *
    // 120 = 1360. The picture therefore ends at 1480, and 80 ms are left at 1400.
    EXPECT_EQ(sequence->GetPicStart(), 1360u);
    EXPECT_EQ(sequence->GetNextTime(), 1480u);
    EXPECT_EQ(page.MaxWait(), 80u);
    EXPECT_EQ(object.GetKillflag(), 0);
}

TEST_F(NodeSequenceTest, TheRhythmGoesOnWhenTheClockWraps) {
    // The first picture ends at 0xFFFFFF78, the second at 0xFFFFFFF0, and the third at 0x68 after
    // the wrap. A plain comparison of the numbers would put the turn at 0x30 before the start, so
    // times have to be compared by their difference.
    NodeSequence* sequence = Start(0xFFFFFF00u, Frames("Walk", InOrder({Pic(0), Pic(1), Pic(2), Pic(3)})));
    EXPECT_EQ(sequence->PicAt(0xFFFFFF00u, 0), P(0));
    // 0x130 ms later, past the wrap: the third picture ends at 0x68.
    EXPECT_EQ(sequence->PicAt(0x30, 0), P(2));
    EXPECT_EQ(sequence->GetNextTime(), 0x68u);
    // What is left of the third picture: 0x68 - 0x30 = 0x38.
    EXPECT_EQ(page.MaxWait(), 0x38u);
}

TEST(PlainSequences, FixedAndEmptySequences) {
    int picture = 0;
    // The address of an int stands in for a picture. This works because the fixed sequence just
    // hands the pointer back; it must not be dereferenced.
    auto* shown = reinterpret_cast<Picture*>(&picture);
    FixedSequence fixed(nullptr, nullptr);
    fixed.Reinit(shown);
    EXPECT_TRUE(fixed.IsFixedSequence());
    EXPECT_EQ(fixed.PicAt(12345, 17), shown);
    EmptySequence* empty = EmptySequence::GetTheEmptySequence();
    EXPECT_EQ(empty, EmptySequence::GetTheEmptySequence());
    EXPECT_FALSE(empty->IsFixedSequence());
    EXPECT_EQ(empty->PicAt(0, 0), nullptr);
    // The answer is null, not an empty list. A node sequence without conditions does have a list,
    // so code that handles any sequence must check for null first.
    EXPECT_EQ(empty->GetRepCondList(), nullptr);
}

TEST_F(NodeSequenceTest, DurationsOfZeroOrBelowShowForOneTurn) {
    for (const LONG duration : {0, -50}) {
        SCOPED_TRACE(duration);
        NodeSequence* sequence = Start(1000, Frames("Flash", InOrder({Pic(0, &duration), Pic(1)})));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
        // A duration of -50 counts like 0: the end stays at 1000 and does not move back to 950.
        EXPECT_EQ(sequence->GetNextTime(), 1000u);
        // A second question at the same time still gets the same picture, since an end equal to
        // the turn's time has not passed yet.
        EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
        EXPECT_EQ(sequence->PicAt(1001, 0), P(1));
        // The second picture begins at 1000, the due end of the first, although the turn came at
        // 1001; hence 1000 + 120.
        EXPECT_EQ(sequence->GetNextTime(), 1120u);
    }
}

TEST_F(NodeSequenceTest, ARootEndingOutsideAnyGosubEndsTheObject) {
    NodeSequence* sequence = Start(1000, Frames("Once", Pic(0)));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    EXPECT_EQ(object.GetKillflag(), 0);
    // The picture ends at 1120, and the turn at 1121 is the first to find nothing after it. Both
    // the sequence and its object are then marked as ended.
    sequence->PicAt(1121, 0);
    EXPECT_TRUE(sequence->GetKillflag());
    EXPECT_EQ(object.GetKillflag(), 1);
    // An ended sequence starts nothing again.
    Node* last = sequence->GetCurNode();
    // The last picture remains the answer after the end, so a late turn gets p0 and not null.
    EXPECT_EQ(sequence->PicAt(5000, 0), P(0));
    EXPECT_EQ(sequence->GetCurNode(), last);
}

TEST_F(NodeSequenceTest, AGosubResumesAfterItselfWhenTheCalledRootEnds) {
    Frames("Sub", Pic(2));
    NodeSequence* sequence = Start(1000, Frames("Main", InOrder({new GosubNode(CObString("Sub")), Pic(1)})));

    EXPECT_EQ(sequence->PicAt(1000, 0), P(2));
    // The list follows the order of creation: "Sub" is 0 and "Main" is 1. During the gosub the
    // sequence reports the called frame control, and after the return the calling one.
    EXPECT_EQ(sequence->GetFrameCtrl(), frames[0]);
    EXPECT_EQ(sequence->PicAt(1121, 0), P(1));
    EXPECT_EQ(sequence->GetFrameCtrl(), frames[1]);
    // The return costs no time: p2 ends at 1120, p1 begins there and ends at 1240.
    EXPECT_EQ(sequence->GetNextTime(), 1240u);
    sequence->PicAt(1241, 0);
    EXPECT_EQ(object.GetKillflag(), 1);
}

// Outer: Rep(wait) { gosub Middle, p5 }; Middle: Rep(count 1) { gosub Inner };
// Inner: Rep(wait) { Rep(wait) { goto Last } }; Last: p0.
TEST_F(NodeSequenceTest, AGotoAfterNestedGosubsKeepsTheConditionsOfTheOuterLevels) {
    // These two pointers are kept so that the conditions left after the goto can be told apart by
    // their control; the controls themselves go to the repeat nodes.
    auto* outer = new WaitConditionControl;
    auto* middle = new CountConditionControl(new Value(1));
    Frames("Last", Pic(0));
    Frames("Inner",
           Repeat(new WaitConditionControl, {Repeat(new WaitConditionControl, {new GotoNode(CObString("Last"))})}));
    Frames("Middle", Repeat(middle, {new GosubNode(CObString("Inner"))}));
    NodeSequence* sequence = Start(1000, Frames("Outer", Repeat(outer, {new GosubNode(CObString("Middle")), Pic(5)})));

    // The goto drops the two conditions pushed since the innermost gosub.
    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    // New conditions stand at the head, so the innermost level comes first. Before the goto the
    // list held the two of "Inner", then middle, then outer.
    ConditionList* conditions = sequence->GetRepCondList();
    ASSERT_EQ(conditions->GetCount(), 2);
    EXPECT_EQ(conditions->GetHead()->m_pControl, middle);
    EXPECT_EQ(conditions->GetTail()->m_pControl, outer);

    // The goto's frame control returns into the middle level, whose
    // repetition ends and returns to the outer one.
    EXPECT_EQ(sequence->PicAt(1121, 0), P(5));
    ASSERT_EQ(conditions->GetCount(), 1);
    EXPECT_EQ(conditions->GetHead()->m_pControl, outer);
}

// Without an open gosub there is no level to return to, so the condition of the enclosing repeat
// goes as well. Inside a gosub, those of the calling levels would stay.
TEST_F(NodeSequenceTest, AGotoOutsideAnyGosubDropsEveryCondition) {
    Frames("Next", Pic(1));
    NodeSequence* sequence =
        Start(1000, Frames("First", Repeat(new WaitConditionControl, {new GotoNode(CObString("Next"))})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
    EXPECT_TRUE(sequence->GetRepCondList()->IsEmpty());
}

// Each root jumps back to its own frame control, so a turn would run forever unless the sequence
// gave up by itself. The third case puts a callback node before the jump, so that the circle also
// passes through a node that is no jump.
TEST_F(NodeSequenceTest, JumpsThatReachNoPictureEndTheSequenceWithATrace) {
    struct Case {
        const char* what;
        Node* root;
    };
    for (const Case& c :
         {Case{"goto", new GotoNode(CObString("Loop"))}, Case{"gosub", new GosubNode(CObString("Loop"))},
          Case{"goto in a tree", InOrder({new CallbackNode("tick", 1), new GotoNode(CObString("Loop"))})}}) {
        SCOPED_TRACE(c.what);
        // Only the list of pointers is emptied, which makes Resolve handle the new frame control
        // alone. The earlier ones still belong to the base object.
        frames.clear();
        // The case before left the object marked as ended; without this reset the check of the
        // flag below would pass by itself.
        object.SetKillflag(0);
        platform::DebugMonitorCapture capture;
        NodeSequence* sequence = Start(1000, Frames("Loop", c.root));

        EXPECT_EQ(sequence->PicAt(1000, 0), nullptr);
        EXPECT_TRUE(sequence->GetKillflag());
        EXPECT_EQ(object.GetKillflag(), 1);
        int errors = 0;
        // Other channels may carry text too, so only entries of the error channel are counted.
        // Exactly one is expected, however often the jump went round.
        for (const auto& [channel, text] : capture.Entries()) errors += channel == "VodororDLL_Error";
        EXPECT_EQ(errors, 1);
        object.SetSequence(nullptr);
    }
}

TEST_F(NodeSequenceTest, AJumpWithoutADisplayEndUsesTheTurnsTime) {
    Frames("Target", Pic(0));
    // The sequence starts at 0 but gets its first turn at 500. No picture has been shown whose end
    // could be the start of the next, so the target begins at 500 and ends at 500 + 120 = 620.
    NodeSequence* sequence = Start(0, Frames("Start", new GotoNode(CObString("Target"))));
    EXPECT_EQ(sequence->PicAt(500, 0), P(0));
    EXPECT_EQ(sequence->GetStartTime(), 500u);
    EXPECT_EQ(sequence->GetNextTime(), 620u);
}

TEST_F(NodeSequenceTest, AFrameControlWithoutARootForTheDirectionShowsNothingUntilItHasOne) {
    auto* frameCtrl = new FrameCtrl(CObString("Turn"));
    // Built by hand because Frames would give the root to every direction; this one serves
    // direction 8 alone.
    frameCtrl->AddNode(Pic(1), 1 << 8);
    frames.emplace_back(frameCtrl);
    base.AddFrameCtrl(frameCtrl);
    NodeSequence* sequence = Start(1000, frameCtrl);

    EXPECT_EQ(sequence->PicAt(1000, 0), nullptr);
    // No root was found for direction 0, so there is no current node, and the next turn looks for
    // a root again with its own direction.
    EXPECT_EQ(sequence->GetCurNode(), nullptr);
    EXPECT_EQ(sequence->PicAt(1010, 8), P(1));
}

TEST_F(NodeSequenceTest, PictureNodesHandTheirMirrorModeToTheObject) {
    pics[2].MakeMaskOnly();
    struct Case {
        Node* node;
        Picture* picture;
        short mirror;
    };
    // The mirror mode is 0 for a plain node and 1 for a mirrored picture with colours. It is -1
    // when the mirrored picture is mask-only or cannot be found; in the last case the turn also
    // shows nothing.
    for (const Case& c : {Case{Pic(1), P(1), 0}, Case{new NamedPicMNode(new SimpString("p1"), nullptr), P(1), 1},
                          Case{new NamedPicMNode(new SimpString("p2"), nullptr), P(2), -1},
                          Case{new NamedPicMNode(new SimpString("missing"), nullptr), nullptr, -1}}) {
        NodeSequence* sequence = Start(1000, Frames("Show", c.node));
        EXPECT_EQ(sequence->PicAt(1000, 0), c.picture);
        EXPECT_EQ(object.GetMirrorMode(), c.mirror);
    }
    // The list is not cleared between the cases, so entry 1 belongs to the second case, the
    // mirrored p1.
    EXPECT_STREQ(frames[1]->GetNode(0)->GetPicName(), "p1");
}

TEST_F(NodeSequenceTest, CallbackNodesCallThePageWithTheirNameAndNumber) {
    std::vector<std::pair<std::string, short>> calls;
    struct Named {
        std::vector<std::pair<std::string, short>>* calls;
        const char* name;
    };
    // The lambda captures nothing; what it needs comes through the data pointer given at
    // registration. The Named objects must therefore live as long as turns can call it.
    auto record = [](void* data, short number) {
        auto* named = static_cast<Named*>(data);
        named->calls->emplace_back(named->name, number);
    };
    Named unnamed{&calls, ""};
    Named go{&calls, "go"};
    // A callback node without a name (nullptr) is answered by the callback registered under the
    // empty name.
    page.SetNodeCallback("", record, &unnamed);
    page.SetNodeCallback("go", record, &go);
    NodeSequence* sequence =
        Start(1000, Frames("Calls", InOrder({new CallbackNode(nullptr, 3), new CallbackNode("go", 4), Pic(0)})));
    // Callback nodes take no time: both are called, in tree order, within the same turn that
    // reaches the picture.
    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(std::string(""), short{3}));
    EXPECT_EQ(calls[1], std::make_pair(std::string("go"), short{4}));
}

TEST_F(NodeSequenceTest, ADieNodeEndsTheSequence) {
    NodeSequence* sequence = Start(1000, Frames("Die", InOrder({new DieNode, Pic(0)})));
    // The picture after the die node is not reached, so this turn has nothing to show.
    EXPECT_EQ(sequence->PicAt(1000, 0), nullptr);
    EXPECT_TRUE(sequence->GetKillflag());
    EXPECT_EQ(sequence->GetCurNode(), nullptr);
    EXPECT_EQ(object.GetKillflag(), 1);
}

// A father with conditions [not waiting, waiting, waiting] and a child
// started from it; continue nodes release the first waiting one of the
// other sequence, from the head.
TEST_F(NodeSequenceTest, ContinueNodesReleaseTheFirstWaitingConditionOfTheOtherSequence) {
    FrameCtrl* childFrames = Frames("Child", InOrder({new FatherContinueNode, Pic(0)}));
    NodeSequence* father = Start(1000, Frames("Father", InOrder({new ChildContinueNode(CObString("Child")), Pic(1)})));
    // Puts a condition on the list directly, without a repeat node or a control. Adding at the
    // tail keeps the order of the calls, so the one that does not wait stands at the head and has
    // to be skipped.
    const auto push = [](NodeSequence* sequence, short waits) {
        auto* condition = new Condition(sequence, 0, nullptr);
        condition->m_bWaitContinue = waits;
        sequence->GetRepCondList()->AddTail(condition);
        return condition;
    };
    Condition* none = push(father, 0);
    Condition* first = push(father, 1);
    Condition* second = push(father, 1);

    LinearIPath path;
    // Without a path no child is started, and the caller gets null.
    EXPECT_EQ(father->AddChild(childFrames, nullptr), nullptr);
    NodeSequence* child = father->AddChild(childFrames, &path);
    ASSERT_NE(child, nullptr);
    // The child comes with an active object of its own, which the test has to delete. It is
    // declared after the path it uses, so it is gone before the path.
    std::unique_ptr<ActiveObject> childObject(child->GetActiveObject());
    EXPECT_EQ(childObject->GetScreen(), &screen);
    auto* driven = dynamic_cast<ActIPath*>(childObject->GetPath());
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->GetIPath(), &path);
    EXPECT_EQ(childObject->GetSequence(), child);
    EXPECT_EQ(child->GetFather(), father);
    EXPECT_EQ(father->GetChild(childFrames), child);

    // The child's first node continues its father. One call releases one condition: the second
    // waiting one stays until the next Continue.
    EXPECT_EQ(child->PicAt(1000, 0), P(0));
    EXPECT_EQ(none->m_bWaitContinue, 0);
    EXPECT_EQ(first->m_bWaitContinue, 0);
    EXPECT_EQ(second->m_bWaitContinue, 1);
    father->Continue();
    EXPECT_EQ(second->m_bWaitContinue, 0);

    Condition* childWaits = push(child, 1);
    // This is the father's first turn. Its continue node finds the child by the frame control
    // "Child" and releases the condition waiting there, then p1 shows.
    EXPECT_EQ(father->PicAt(1000, 0), P(1));
    EXPECT_EQ(childWaits->m_bWaitContinue, 0);

    // Unchained, the child runs on alone.
    child->Unchain();
    EXPECT_EQ(child->GetFather(), nullptr);
    EXPECT_EQ(father->GetChild(childFrames), nullptr);
}

TEST_F(NodeSequenceTest, EndingOrRestartingAFatherEndsItsChildren) {
    FrameCtrl* childFrames = Frames("Child", Pic(0));
    NodeSequence* father = Start(1000, Frames("Father", Repeat(new WaitConditionControl, {Pic(1)})));
    LinearIPath path;
    std::unique_ptr<ActiveObject> childObject(father->AddChild(childFrames, &path)->GetActiveObject());
    auto* child = static_cast<NodeSequence*>(childObject->GetSequence());

    EXPECT_EQ(father->PicAt(1000, 0), P(1));
    EXPECT_EQ(father->GetRepCondList()->GetCount(), 1);
    // Restart takes its time from the clock, so no exact value can be expected; the reading taken
    // just before serves as a lower bound.
    const unsigned long before = animTimeGetTime();
    father->Restart();
    EXPECT_TRUE(child->GetKillflag());
    EXPECT_EQ(child->GetFather(), nullptr);
    EXPECT_EQ(father->GetChild(childFrames), nullptr);
    EXPECT_TRUE(father->GetRepCondList()->IsEmpty());
    EXPECT_EQ(father->GetCurNode(), nullptr);
    EXPECT_EQ(father->GetCurPicture(), nullptr);
    // The difference is read as a signed number so that a clock wrapping between the two readings
    // does no harm: from 0xFFFFFFF0 to 0x10 gives 0x20, while a plain comparison would fail.
    EXPECT_GE(static_cast<long>(father->GetNextTime() - before), 0);
    EXPECT_FALSE(father->GetKillflag());

    // A child that dies leaves its father's list; a father that dies ends
    // its children.
    NodeSequence* second = father->AddChild(childFrames, &path);
    std::unique_ptr<ActiveObject> secondObject(second->GetActiveObject());
    NodeSequence* third = father->AddChild(childFrames, &path);
    std::unique_ptr<ActiveObject> thirdObject(third->GetActiveObject());
    // Both children play the same frame control, so GetChild can return the third only once the
    // second has left the list.
    secondObject.reset();
    EXPECT_EQ(father->GetChild(childFrames), third);
    // This ends the father, so its pointer must not be used from here on. The third child can
    // still be asked, because its active object belongs to the test.
    object.SetSequence(nullptr);
    EXPECT_TRUE(third->GetKillflag());
    EXPECT_EQ(third->GetFather(), nullptr);
}

TEST_F(NodeSequenceTest, SoundsAreListedUntilTheyEndOrAreStopped) {
    NodeSequence* sequence = Start(1000, Frames("Quiet", Pic(0)));
    EXPECT_EQ(sequence->GetLastSound(), -1);
    sequence->PlayingSound(5);
    sequence->PlayingSound(6);
    sequence->StoppingSound(6);
    // The sound is still listed after StoppingSound; StopSounds empties the list, and -1 stands
    // for no sound.
    EXPECT_EQ(sequence->GetLastSound(), 6);
    sequence->StopSounds();
    EXPECT_EQ(sequence->GetLastSound(), -1);
}

TEST(NodeTree, BuildingWalkingAndRefusals) {
    platform::RecordingMessageBoxes boxes;
    // The refusals below show a message box before they throw. The recording backend takes the
    // texts instead of opening windows, and it must go before the boxes it writes to.
    platform::ScopedMessageBoxBackend backend(&boxes);

    // root(a(b), c)
    auto root = std::make_unique<SeqNode>();
    auto* a = new SeqNode;
    auto* b = new SeqNode;
    auto* c = new SeqNode;
    root->AddChild(a);
    // Add2Father is the same link made from the son's side.
    b->Add2Father(a);
    root->AddChild(c);
    // Sons are the direct ones: b belongs to a and is not counted here.
    EXPECT_EQ(root->GetSons(), 2);
    EXPECT_EQ(a->GetFather(), root.get());
    EXPECT_EQ(root->GetNextNode(), a);
    EXPECT_EQ(a->GetNextNode(), b);
    // The walk goes to the first son, then to the next brother. A node with neither climbs to its
    // father's next brother, so b leads to c.
    EXPECT_EQ(b->GetNextNode(), c);
    EXPECT_EQ(c->GetNextNode(), nullptr);

    EXPECT_THROW(root->AddChild(b), CUserException);
    EXPECT_THROW(b->Add2Father(c), CUserException);
    // Node itself has no cycle of its own; these calls must be overridden by the kinds that can
    // play.
    Node plain;
    EXPECT_THROW(plain.StartCycle(nullptr, 0), CUserException);
    EXPECT_THROW(plain.AniCycleFromSon(nullptr, 0, nullptr), CUserException);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "SeqNode::AddChild - pNewChild already has a father!\n");
    EXPECT_EQ(shown[2].text, "Node::StartCycle - unqualified node\n");
    EXPECT_EQ(shown[3].text, "Node::AniCycleFromSon - unqualified father node\n");
}

TEST(NodeTree, ALongChainOfBrothersIsDeletedWithoutDeepCalls) {
    struct Chained : Node {
        // Sets the brother link directly, so the chain needs no father.
        void Link(Node* next) { m_pNext = next; }
    };
    auto* first = new Chained;
    Chained* last = first;
    for (int i = 0; i < 200000; ++i) {
        auto* next = new Chained;
        last->Link(next);
        last = next;
    }
    // Deleting the first node takes its brothers along. With one nested destructor call for each
    // of the 200000, the stack could run out, so the chain has to be taken apart in a loop.
    delete first;
}

}  // namespace
