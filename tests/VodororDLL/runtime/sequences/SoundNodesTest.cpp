// Sound nodes on the real sound library: what they start and stop, how long
// the sequence waits for them, and their archive forms.
#include "VodororDLL/runtime/sequences/SoundNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "tests/VodororDLL/runtime/sequences/SoundSequenceFixture.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using namespace soundsequences;
using testsupport::Bytes;
using testsupport::ClassRecord;

using SoundNodesTest = SoundSequenceTest;

// Every case plays its node in a fresh sequence with p0 behind it, so GetNextTime shows how long
// the node made the sequence wait. DOOR gives 50000 + 640 + 120 = 50760. A stored time of 0, an
// unknown name and a null name all give 1000 ms, hence 51120.
TEST_F(SoundNodesTest, ANodeStartsItsWaveAndTheSequenceGoesOnAfterItsPlayTime) {
    const CObString door("DOOR"), bell("BELL"), nowhere("NOWHERE");
    const struct {
        const char* label;
        Node* node;
        DWORD playTime;
        bool plays;
    } cases[] = {
        {"once", new SoundNode(&door), kDoorTime, true},
        {"stored time 0", new SoundNode(&bell), 1000, true},
        {"in a group", new SoundVolNode(&door, 3), kDoorTime, true},
        {"looped", new StartSoundNode(&door), kDoorTime, true},
        {"looped in a group", new StartSoundVolNode(&door, 3), kDoorTime, true},
        {"not in the collection", new SoundNode(&nowhere), 1000, false},
        {"no name", new SoundNode(nullptr), 1000, false},
        {"looped, not in the collection", new StartSoundNode(&nowhere), 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NodeSequence* sequence = Start(Load(InOrder({c.node, Pic(0)})));
        EXPECT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
        // The picture after the node ends 120 ms after the sound's play time.
        EXPECT_EQ(sequence->GetNextTime(), kStart + c.playTime + 120);
        // -1 means the sequence has no sound. The sequence is new for each case, so an id cannot
        // be left over from the case before.
        EXPECT_EQ(sequence->GetLastSound() != -1, c.plays);
        EXPECT_EQ(IsPlaying(sequence->GetLastSound()), c.plays);
        // The looped waves do not end by themselves, so they are stopped before the next case
        // loads another set.
        StopAllSounds();
    }
}

TEST_F(SoundNodesTest, LoopedWavesPlayOnWhereOnceWavesEnd) {
    const CObString door("DOOR"), wind("WIND");
    NodeSequence* sequence = Start(Load(InOrder({new SoundNode(&door), Pic(0), new StartSoundNode(&wind), Pic(1)})));
    ASSERT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    const int once = sequence->GetLastSound();
    // DOOR's 640 ms and p0's 120 ms are over at 760, so the turn at 1000 has gone on to the WIND
    // node and shows p1 while that wave plays.
    ASSERT_EQ(sequence->PicAt(kStart + 1000, 0), &pics[1]);
    const int looped = sequence->GetLastSound();
    ASSERT_NE(looped, once);
    ASSERT_TRUE(soundtest::WaitFor([] { return soundlib::m_bHave2Notify.load() == 1; }));  // the once wave mixed
    // Moves the sound library's clock far past the end of DOOR. The sequence gets no further turn,
    // so it is not the sequence that ends the once wave.
    soundtest::Now() = soundtest::Now() + 100000;
    EXPECT_TRUE(soundtest::WaitFor([&] { return !IsPlaying(once); }));
    EXPECT_TRUE(IsPlaying(looped));
}

// The wait comes from the wave's play time, not from a playing wave: p0 still ends at 50000 + 640
// + 120 although no sound was started.
TEST_F(SoundNodesTest, WithSoundOffANodeStartsNothingButStillWaits) {
    project->SetSound(0);
    const CObString door("DOOR");
    NodeSequence* sequence = Start(Load(InOrder({new StartSoundNode(&door), Pic(0)})));
    EXPECT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    EXPECT_EQ(sequence->GetNextTime(), kStart + kDoorTime + 120);
    EXPECT_EQ(sequence->GetLastSound(), -1);
}

// The stop node's name decides whether the node acts, not which sound it stops. BELL is never
// started here, yet its stop node ends DOOR.
TEST_F(SoundNodesTest, AStopNodeStopsTheSequencesCurrentSoundWhateverItsName) {
    const CObString door("DOOR"), bell("BELL"), nowhere("NOWHERE");
    NodeSequence* sequence = Start(Load(InOrder(
        {new StartSoundNode(&door), Pic(0), new StopSoundNode(&nowhere), Pic(1), new StopSoundNode(&bell), Pic(0)})));
    ASSERT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    const int looped = sequence->GetLastSound();
    ASSERT_TRUE(IsPlaying(looped));
    // A stop node whose own name is not in the set stops nothing, and the
    // sequence goes on after 1000 ms.
    const DWORD second = kStart + kDoorTime + 121;
    // This turn comes 1 ms after p0 ended at kStart + 760. The stop node's 1000 ms count from the
    // turn itself, not from the end of p0, which is why the next line adds to `second`.
    ASSERT_EQ(sequence->PicAt(second, 0), &pics[1]);
    EXPECT_EQ(sequence->GetNextTime(), second + 1000 + 120);
    EXPECT_TRUE(IsPlaying(looped));
    // One whose name is loaded stops the looped DOOR.
    ASSERT_EQ(sequence->PicAt(second + 1121, 0), &pics[0]);
    EXPECT_FALSE(IsPlaying(looped));
}

TEST_F(SoundNodesTest, AWaveThatDidNotStartIsNotTheSequencesSound) {
    // Group 5 is silent, so its wave does not start: the stop node then stops
    // the looped wave that still plays.
    SetGroupVolume(0, 5);
    const CObString door("DOOR"), bell("BELL");
    NodeSequence* sequence = Start(Load(
        InOrder({new StartSoundNode(&door), new SoundVolNode(&bell, 5), Pic(0), new StopSoundNode(&door), Pic(1)})));
    ASSERT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    // Both sound nodes ran in the turn at kStart, since p0 behind them already shows. The last
    // sound is therefore still DOOR's, not the silent BELL's.
    const int looped = sequence->GetLastSound();
    ASSERT_TRUE(IsPlaying(looped));
    // 5000 ms is well past both waits and the picture (640 + 1000 + 120), so the stop node has
    // been reached.
    ASSERT_EQ(sequence->PicAt(kStart + 5000, 0), &pics[1]);
    EXPECT_FALSE(IsPlaying(looped));
}

TEST_F(SoundNodesTest, ANodeOutsideTheLatestSetStartsNothing) {
    // The node's set is replaced by one without its base object, which frees
    // the wave the node found before.
    const CObString door("DOOR");
    FrameCtrl* frames = Load(InOrder({new SoundNode(&door), Pic(0)}));
    NodeSequence* sequence = Start(frames);
    ASSERT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    ASSERT_NE(sequence->GetLastSound(), -1);
    // The first sequence and its sound are ended before the set is replaced, because the
    // replacement frees the wave they use.
    object.SetSequence(nullptr);
    StopAllSounds();

    auto* other = new FrameCtrl(CObString("Other"));
    other->AddNode(Pic(1), -1);
    BaseObject unrelated("Unrelated");
    unrelated.AddFrameCtrl(other);
    CObList list;
    list.AddTail(&unrelated);
    sounds.LoadNewSet(&list);

    // The frame control can be played again because its base object is still held in `bases`; its
    // wave is what the new set lacks.
    sequence = Start(frames);
    EXPECT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    EXPECT_EQ(sequence->GetLastSound(), -1);
    EXPECT_EQ(sequence->GetNextTime(), kStart + kDoorTime + 120);  // the play time stays known
}

// ---- Archives ---------------------------------------------------------------

std::string Describe(Node* node) {
    std::string out = node->GetRuntimeClass()->m_lpszClassName;
    // The group kinds derive from the plain ones, so a SoundVolNode matches here for its name and
    // again below for its group. The once, looped and stop kinds do not derive from one another,
    // so a node gets one name.
    if (auto* n = dynamic_cast<SoundNode*>(node)) out += std::string(" '") + n->GetName() + "'";
    if (auto* n = dynamic_cast<StartSoundNode*>(node)) out += std::string(" '") + n->GetName() + "'";
    if (auto* n = dynamic_cast<StopSoundNode*>(node)) out += std::string(" '") + n->GetName() + "'";
    if (auto* n = dynamic_cast<SoundVolNode*>(node)) out += " group " + std::to_string(n->GetGroup());
    if (auto* n = dynamic_cast<StartSoundVolNode*>(node)) out += " group " + std::to_string(n->GetGroup());
    return out;
}

TEST(SoundNodeArchive, EveryKindReadsBackInBothArchiveForms) {
    const CObString door("DOOR"), bell("BELL");
    const auto root = std::make_unique<Node>();
    root->AddChild(new SoundNode(&door));
    root->AddChild(new SoundVolNode(&bell, -7));
    root->AddChild(new StartSoundNode(nullptr));
    // 70000 does not fit in 16 bits and the -7 above is negative, so a group stored as a short or
    // without its sign would read back changed.
    root->AddChild(new StartSoundVolNode(&door, 70000));
    root->AddChild(new StopSoundNode(&bell));
    root->AddChild(new SoundNode(&bell));
    auto describe = [](Node* tree) {
        std::string out;
        for (Node* son = tree->GetFirstSon(); son; son = son->GetNext()) out += Describe(son) + "\n";
        return out;
    };
    const std::string expected =
        "SoundNode 'DOOR'\nSoundVolNode 'BELL' group -7\nStartSoundNode ''\nStartSoundVolNode 'DOOR' group 70000\n"
        "StopSoundNode 'BELL'\nSoundNode 'BELL'\n";
    ASSERT_EQ(describe(root.get()), expected);
    auto write = [&] {
        // The version state outlives an archive. Without a reset before each write and each read,
        // the version words would be left out or expected in the wrong place.
        SerialInit::ResetVersion();
        return testsupport::Stored([&](CArchive& ar) { ar.WriteObject(root.get()); });
    };
    auto read = [](const std::string& bytes) {
        SerialInit::ResetVersion();
        testsupport::Loading in(bytes);
        auto tree = testsupport::ReadOwned<Node>(in.ar());
        BYTE more = 0;
        // Reading one byte more must fail, which proves that the tree used up the whole archive.
        EXPECT_THROW(in.ar() >> more, CArchiveException) << "bytes left";
        return tree;
    };

    const std::string car = write();
    EXPECT_EQ(describe(read(car).get()), expected);

    const std::string cas = testing_projects::CompactRoundTrip(
        write, [&](const std::string& bytes) { EXPECT_EQ(describe(read(bytes).get()), expected); });
    // The two forms must differ in bytes, or the round trip would not have tested a second form.
    EXPECT_NE(cas, car);
}

TEST(SoundNodeArchive, VersionWordsComeAgainWhileBelowTheCurrentAndOldOnesAreRefused) {
    // The Node part of a leaf (version 5 on the first node only): father,
    // end of sons, number of sons, factor.
    const std::string leaf = Bytes({0, 0, 0, 0, 0, 0, 1, 0});
    const std::string first = ClassRecord("SoundNode") + Bytes({5, 0}) + leaf;
    // The tag 0x8001, low byte first, refers back to class number 1 of this archive instead of
    // repeating its record.
    const std::string again = Bytes({0x01, 0x80}) + leaf;  // the class read before
    const std::string noName = Bytes({0, 0});
    {
        // Version 2 comes with every object until a 3 is read.
        SerialInit::ResetVersion();
        // The first node carries word 2, so the second brings a word again. That one is 3, so the
        // third has none and goes straight from its Node part to its name.
        testsupport::Loading in(first + Bytes({2, 0}) + noName + again + Bytes({3, 0}) + noName + again + noName);
        for (int i = 0; i < 3; ++i) EXPECT_NE(testsupport::ReadOwned<Node>(in.ar()), nullptr) << i;
        BYTE more = 0;
        EXPECT_THROW(in.ar() >> more, CArchiveException);
    }
    // 1 and 4 lie just outside the accepted versions 2 and 3, so a newer version is refused as
    // well as an older one.
    for (const int version : {1, 4}) {
        SCOPED_TRACE(version);
        // The block above ended with version 3 read. Without this reset no version word would be
        // expected, and the bad one would not be checked.
        SerialInit::ResetVersion();
        testsupport::Loading in(first + Bytes({version, 0}) + noName);
        EXPECT_THROW(testsupport::ReadOwned<Node>(in.ar()), CNotSupportedException);
    }
}

}  // namespace
