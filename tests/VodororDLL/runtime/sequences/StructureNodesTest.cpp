// Sequential, random and picture nodes on a real node sequence; repeat
// nodes with their count, timer, wait and path conditions.
#include "VodororDLL/runtime/sequences/StructureNodes.h"

#include <gtest/gtest.h>

#include <map>

#include "Platform/kernel/Random.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "tests/VodororDLL/runtime/sequences/SequenceScene.h"

namespace {

using sequence_scene::Rand;
using sequence_scene::Rep;

class StructureNodesTest : public ::testing::Test, protected sequence_scene::Scene {};

TEST_F(StructureNodesTest, ASeqNodeShowsItsSonsInTurnAndThenHandsBack) {
    NodeSequence* sequence = Start(1000, Frames("Walk", sequence_scene::Seq({sequence_scene::Seq({Pic(0, 100), Pic(1, 50)}), sequence_scene::Seq({}), Pic(2)})));
    struct Turn {
        unsigned long now;
        int shown;
        unsigned long until;
    };
    for (const Turn& turn :
         {Turn{1000, 0, 1100}, Turn{1100, 0, 1100}, Turn{1101, 1, 1150}, Turn{1150, 1, 1150}, Turn{1151, 2, 1270}}) {
        SCOPED_TRACE(turn.now);
        EXPECT_EQ(sequence->PicAt(turn.now, 0), P(turn.shown));
        EXPECT_EQ(sequence->GetNextTime(), turn.until);
    }
    // The root hands back outside any gosub: the object ends.
    EXPECT_EQ(object.GetKillflag(), 0);
    sequence->PicAt(1271, 0);
    EXPECT_EQ(object.GetKillflag(), 1);
}

TEST_F(StructureNodesTest, PictureNodesShowForTheirDurationAndSetTheMirrorMode) {
    P(3)->MakeMaskOnly();
    struct Case {
        const char* what;
        Node* node;
        unsigned long until;  // from a step end of 1000, the turn at 1010
        Picture* shown;
        short mirror;
    };
    const Case cases[] = {
        {"no duration", Pic(1), 1120, P(1), 0},
        {"duration 30", Pic(1, 30), 1030, P(1), 0},
        {"duration 0: this turn", Pic(1, 0), 1010, P(1), 0},
        {"mirrored", new PicMNode(P(1), nullptr), 1120, P(1), 1},
        {"mask-only", new PicMNode(P(3), nullptr), 1120, P(3), -1},
        {"no picture", new PicNode(nullptr, nullptr), 1120, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeSequence* sequence = Start(1000, Frames(c.what, c.node));
        EXPECT_EQ(sequence->PicAt(1010, 0), c.shown);
        EXPECT_EQ(sequence->GetPicStart(), 1000u);
        EXPECT_EQ(sequence->GetNextTime(), c.until);
        EXPECT_EQ(object.GetMirrorMode(), c.mirror);
    }
    EXPECT_STREQ(PicNode(P(4), nullptr).GetPicName(), "p4");
    EXPECT_EQ(PicNode(nullptr, nullptr).GetPicName(), nullptr);
}

// Factors 1 and 3: r = rand() mod 4 chooses the first son for 0 only.
TEST_F(StructureNodesTest, ARandNodeChoosesBySonFactors) {
    FrameCtrl* frames = Frames("Choose", Rand({{Pic(0), 1}, {Pic(1), 3}}));
    std::map<int, Picture*> shownFor;
    for (unsigned seed = 1; shownFor.size() < 4 && seed < 1000; ++seed) {
        platform::crt::srand(seed);
        const int r = platform::crt::rand() % 4;
        platform::crt::srand(seed);
        shownFor[r] = Start(1000, frames)->PicAt(1000, 0);
    }
    ASSERT_EQ(shownFor.size(), 4u);
    EXPECT_EQ(shownFor[0], P(0));
    EXPECT_EQ(shownFor[1], P(1));
    EXPECT_EQ(shownFor[2], P(1));
    EXPECT_EQ(shownFor[3], P(1));
}

TEST_F(StructureNodesTest, ARandNodeWithoutWeightHandsBack) {
    struct Case {
        const char* what;
        Node* rand;
        Picture* shown;
    };
    const Case cases[] = {
        {"factors 0 and 0", Rand({{Pic(0), 0}, {Pic(1), 0}}), P(2)},
        {"no sons", new RandNode, P(2)},
        // A damaged archive's negative factor counts as 0.
        {"factors -5 and 1", Rand({{Pic(0), -5}, {Pic(1), 1}}), P(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Start(1000, Frames(c.what, sequence_scene::Seq({c.rand, Pic(2)})))->PicAt(1000, 0), c.shown);
    }
}

// Rep(count) { p0 }, p1: how many 120 ms passes p0 gets.
TEST_F(StructureNodesTest, ARepetitionRunsItsSonsAtLeastOnce) {
    struct Case {
        LONG count;
        int passes;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.count);
        NodeSequence* sequence =
            Start(1000, Frames("Count", sequence_scene::Seq({Rep(new CountConditionControl(new Value(c.count)), {Pic(0)}), Pic(1)})));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
        EXPECT_EQ(sequence->GetRepCondList()->GetCount(), 1);
        // One turn after all passes: p1 shows, the condition is gone.
        EXPECT_EQ(sequence->PicAt(1000 + 120 * c.passes + 1, 0), P(1));
        EXPECT_EQ(sequence->GetPicStart(), 1000u + 120 * c.passes);
        EXPECT_TRUE(sequence->GetRepCondList()->IsEmpty());
    }
}

TEST_F(StructureNodesTest, ARepNodeWithoutSonsOrConditionHandsBack) {
    auto* empty = new RepNode(new WaitConditionControl);
    NodeSequence* sequence = Start(1000, Frames("Empty", sequence_scene::Seq({empty, Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
    EXPECT_TRUE(sequence->GetRepCondList()->IsEmpty());

    // A list emptied behind the repetition's back ends it after the pass.
    sequence = Start(1000, Frames("Emptied", sequence_scene::Seq({Rep(new WaitConditionControl, {Pic(0)}), Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    delete sequence->GetRepCondList()->RemoveHead();
    EXPECT_EQ(sequence->PicAt(1121, 0), P(1));
}

// Passes that show nothing follow one another in a loop: a count of 0 runs
// a callback 65,536 times within one turn; a wait that nothing can end
// within the turn ends the sequence once the passes pass that number.
TEST_F(StructureNodesTest, PassesWithoutAPictureAreLoopedAndBounded) {
    size_t calls = 0;
    page.SetNodeCallback(
        "n", [](void* data, short) { ++*static_cast<size_t*>(data); }, &calls);
    NodeSequence* sequence = Start(
        1000, Frames("Calls", sequence_scene::Seq({Rep(new CountConditionControl(new Value(0)), {new CallbackNode("n", 1)}), Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
    EXPECT_EQ(calls, 65536u);
    page.SetNodeCallback("n", nullptr, nullptr);

    platform::DebugMonitorCapture capture;
    sequence = Start(1000, Frames("Stuck", sequence_scene::Seq({Rep(new WaitConditionControl, {new CallbackNode("w", 2)}), Pic(1)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), nullptr);
    EXPECT_TRUE(sequence->GetKillflag());
    EXPECT_EQ(object.GetKillflag(), 1);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].first, "VodororDLL_Error");
}

// p1 (100 ms) from 1000, then Rep(timer 0) { p0 (100 ms) }, then p2.  The
// repetition starts in the turn that finds p1 ended; its first pass ends
// at 1200.
TEST_F(StructureNodesTest, ATimerOfZeroRepeatsOnlyWhenCheckedInItsStartMillisecond) {
    struct Case {
        unsigned long late;    // the turn that starts the repetition
        unsigned long passes;  // passes of p0
    };
    // At 1150 the first pass ends in a later turn; at 1250 it ends within
    // the start's turn and so is checked in the start's millisecond.
    for (const Case& c : {Case{1150, 1}, Case{1250, 2}}) {
        SCOPED_TRACE(c.late);
        NodeSequence* sequence = Start(
            1000,
            Frames("Timer", sequence_scene::Seq({Pic(1, 100), Rep(new TimerConditionControl(new Value(0)), {Pic(0, 100)}), Pic(2)})));
        EXPECT_EQ(sequence->PicAt(1000, 0), P(1));
        EXPECT_EQ(sequence->PicAt(c.late, 0), P(0));
        const unsigned long end = 1100 + 100 * c.passes;
        EXPECT_EQ(sequence->GetNextTime(), end);
        EXPECT_EQ(sequence->PicAt(end + 1, 0), P(2));
    }
}

// A duration of 40000 is -25536 ms: the end lies before the start, so the
// first check ends the repetition at any clock.
TEST_F(StructureNodesTest, ATimerOf40000EndsAtTheFirstCheck) {
    for (const unsigned long start : {1000ul, 100000ul}) {
        SCOPED_TRACE(start);
        NodeSequence* sequence =
            Start(start, Frames("Long", sequence_scene::Seq({Rep(new TimerConditionControl(new Value(40000)), {Pic(0)}), Pic(1)})));
        EXPECT_EQ(sequence->PicAt(start, 0), P(0));
        EXPECT_EQ(sequence->GetRepCondList()->GetHead()->m_dwEnd, static_cast<DWORD>(start - 25536));
        EXPECT_EQ(sequence->PicAt(start + 121, 0), P(1));
    }
}

// Rep(wait) { Rep(wait) { p0 }, p1 }, p2: Continue releases the newest
// waiting condition only.
TEST_F(StructureNodesTest, OneContinueEndsOnlyTheInnerOfTwoNestedWaits) {
    auto* outer = new WaitConditionControl;
    auto* inner = new WaitConditionControl;
    NodeSequence* sequence = Start(1000, Frames("Wait", sequence_scene::Seq({Rep(outer, {Rep(inner, {Pic(0)}), Pic(1)}), Pic(2)})));
    EXPECT_EQ(sequence->PicAt(1000, 0), P(0));
    EXPECT_EQ(sequence->PicAt(1121, 0), P(0));  // the inner one repeats
    object.Continue();
    EXPECT_EQ(sequence->PicAt(1241, 0), P(1));
    ConditionList* conditions = sequence->GetRepCondList();
    ASSERT_EQ(conditions->GetCount(), 1);
    EXPECT_EQ(conditions->GetHead()->m_pControl, outer);
    EXPECT_EQ(conditions->GetHead()->m_bWaitContinue, 1);
    // The outer one still waits: its next pass starts the inner one anew.
    EXPECT_EQ(sequence->PicAt(1361, 0), P(0));
    ASSERT_EQ(conditions->GetCount(), 2);
    EXPECT_EQ(conditions->GetHead()->m_pControl, inner);
}

// The object is given a straight run (1000 px/s) through (100, 0) to
// (300, 0); Rep(path) { p0 } repeats until the run has arrived at the last
// destination (at 1300), then p1 shows.  (A step that reaches a destination
// stops on it: at 1121 the object stands at 100.)
TEST_F(StructureNodesTest, APathConditionEndsAtTheLastDestination) {
    const auto at = [](int x) {
        return new Position(new Value(x), new Value(0), Position::kAbsolute, Position::kAbsolute);
    };
    auto* run = new LinearIPath;
    run->SetIniPos(at(0));
    run->SetIniSpeed(new Value(1000));
    run->SetIniDir(new Value(0));
    run->AddDest(at(100));
    run->AddDest(at(300));
    auto* setPath = new PathNode(nullptr);
    setPath->SetIPath(run);
    Start(1000, Frames("Run", sequence_scene::Seq({setPath, Rep(new PathConditionControl, {Pic(0)}), Pic(1)})));
    auto* sequence = static_cast<NodeSequence*>(object.GetSequence());

    struct Turn {
        unsigned long now;
        int shown;
        int x;
    };
    for (const Turn& turn :
         {Turn{1000, 0, 0}, Turn{1121, 0, 100}, Turn{1241, 0, 241}, Turn{1301, 0, 300}, Turn{1361, 1, 300}}) {
        SCOPED_TRACE(turn.now);
        animSetTime(static_cast<DWORD>(turn.now));
        object.PrepareDraw(turn.now);
        EXPECT_EQ(sequence->GetCurPicture(), P(turn.shown));
        EXPECT_EQ(object.GetNewPosition().x, turn.x);
    }
    animSetTime(0);
}

TEST(TimerCondition, HoldsWhileTheCheckIsNotLaterThanTheEnd) {
    struct Case {
        LONG duration;
        unsigned long start, check;
        int holds;
    };
    const Case cases[] = {
        {0, 1000, 1000, 1},          {0, 1000, 1001, 0},           {500, 1000, 1500, 1},
        {500, 1000, 1501, 0},        {65536 + 500, 1000, 1500, 1},  // only the low 16 bits count
        {40000, 1000, 1000, 0},                                     // -25536
        {-1, 1000, 1000, 0},         {100, 0xFFFFFFF0u, 0x50, 1},   // across the clock's wrap
        {100, 0xFFFFFFF0u, 0x55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " from " << c.start << " at " << c.check);
        TimerConditionControl control(new Value(c.duration));
        Condition condition(nullptr, c.start, &control);
        EXPECT_EQ(condition.Check(nullptr, c.check), c.holds);
    }
    TimerConditionControl none(nullptr);
    Condition condition(nullptr, 1000, &none);
    EXPECT_EQ(condition.Check(nullptr, 1000), 1);
    EXPECT_EQ(condition.Check(nullptr, 1001), 0);
}

}  // namespace
