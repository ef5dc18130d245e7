// A sound node repeated many times: the sequence lists only the sounds that
// may still play, so its list does not grow with every pass, and it still
// stops the ones that play when it ends.
#include <gtest/gtest.h>

#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "tests/VodororDLL/runtime/sequences/SoundSequenceFixture.h"

namespace {

using namespace soundsequences;
using SoundRepeatTest = SoundSequenceTest;

TEST_F(SoundRepeatTest, EndedSoundsLeaveTheListThatStillPlayingOnesStayIn) {
    constexpr int kPasses = 200;
    const CObString door("DOOR"), wind("WIND");
    auto* repeat = new RepNode(new CountConditionControl(new Value(kPasses)));
    repeat->AddChild(new SoundNode(&door));
    repeat->AddChild(Pic(0));
    NodeSequence* sequence = Start(Load(InOrder({new StartSoundNode(&wind), repeat})));

    ASSERT_EQ(sequence->PicAt(kStart, 0), &pics[0]);
    for (int i = 0; i < kPasses; ++i) {
        const int once = sequence->GetLastSound();
        ASSERT_TRUE(IsPlaying(once)) << i;
        // The looped wind, which plays on, and this pass's door.
        EXPECT_EQ(sequence->GetSoundCount(), 2) << i;
        // The door ends before the next pass starts it again.
        StopPlayingMemoryWave(once, 1);
        if (i + 1 < kPasses) {
            ASSERT_EQ(sequence->PicAt(sequence->GetNextTime() + 1, 0), &pics[0]) << i;
        }
    }
    sequence->StopSounds();
    EXPECT_EQ(sequence->GetSoundCount(), 0);
}

}  // namespace
