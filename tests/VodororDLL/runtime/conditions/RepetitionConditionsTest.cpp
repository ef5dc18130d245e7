// Timer and wait conditions: their records and their archive forms.  (Their
// repetitions on a running sequence: tests/VodororDLL/runtime/sequences.)
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;

// The control asks for the wait when the Condition is built, so m_bWaitContinue is already 1
// before the first Check. Check then gives 1 until something outside clears the flag, and the time
// passed, 0 both times, plays no part in ending it.
TEST(WaitCondition, WaitsUntilItsFlagIsCleared) {
    WaitConditionControl control;
    Condition condition(nullptr, 0, &control);
    EXPECT_EQ(condition.m_bWaitContinue, 1);
    EXPECT_EQ(condition.m_bWaitPath, 0);
    EXPECT_EQ(condition.Check(nullptr, 0), 1);
    condition.m_bWaitContinue = 0;  // NodeSequence::Continue
    EXPECT_EQ(condition.Check(nullptr, 0), 0);
}

TEST(RepetitionConditionArchive, FormsByteForByte) {
    // The timer takes ownership of its duration, so the Value must come from the heap and is not
    // deleted here.
    TimerConditionControl timer(new Value(300));
    TimerConditionControl untimed(nullptr);
    WaitConditionControl wait;
    const std::string bytes = doubles::Stored([&](CArchive& ar) {
        ar.WriteObject(&timer);
        ar.WriteObject(&untimed);
        ar.WriteObject(&wait);
    });
    // Version words stand only at a class's first appearance: the second timer is just its class
    // tag, 0x8001 (class bit plus index 1), and a null tag for the missing duration. The wait
    // record has only its own word, since the base's came with the first timer. 300 is 0x012C, low
    // byte first.
    const std::string expected = ClassRecord("TimerConditionControl") + Bytes({2, 0, 2, 0}) +  // base and own word
                                 ClassRecord("Value") + Bytes({2, 0, 0x2C, 1, 0, 0}) +         // 300
                                 Bytes({1, 0x80, 0, 0}) +  // the timer's class again, no duration
                                 ClassRecord("WaitConditionControl") + Bytes({2, 0});
    EXPECT_EQ(bytes, expected);

    doubles::Loading in(bytes);
    // All three reads must share one archive in the order written, because tag 0x8001 resolves
    // through the class that the first read registered.
    auto loadedTimer = testsupport::ReadOwned<TimerConditionControl>(in.ar());
    auto loadedUntimed = testsupport::ReadOwned<TimerConditionControl>(in.ar());
    auto loadedWait = testsupport::ReadOwned<ConditionControl>(in.ar());
    ASSERT_TRUE(loadedTimer && loadedUntimed && loadedWait);
    // A start time of 1000 plus the loaded duration of 300 gives the end 1300.
    Condition timed(nullptr, 1000, loadedTimer.get());
    EXPECT_EQ(timed.m_dwEnd, 1300u);
    EXPECT_EQ(loadedUntimed->GetDuration(), nullptr);
    EXPECT_TRUE(loadedWait->IsKindOf(RUNTIME_CLASS(WaitConditionControl)));
}

TEST(RepetitionConditionArchive, OldVersionsAndRefusals) {
    // Version 1 carries its word with every object.
    const std::string old = ClassRecord("WaitConditionControl") + Bytes({1, 0, 1, 0}) + Bytes({1, 0x80, 1, 0, 1, 0});
    {
        doubles::Loading in(old);
        EXPECT_TRUE(testsupport::ReadOwned<ConditionControl>(in.ar()));
        EXPECT_TRUE(testsupport::ReadOwned<ConditionControl>(in.ar()));
    }
    // Both have a valid base word, 2, so it is the class's own word that is refused: 3 for the
    // wait, 0 for the timer.
    for (const std::string& bytes : {ClassRecord("WaitConditionControl") + Bytes({2, 0, 3, 0}),
                                     ClassRecord("TimerConditionControl") + Bytes({2, 0, 0, 0, 0, 0})}) {
        EXPECT_THROW(doubles::LoadObject<ConditionControl>(bytes), CNotSupportedException);
    }
    // The duration is owned: a reference to an object read before is
    // refused.
    Value shared(1);
    // The last word, 1, has no class bit, so it is a reference to object index 1 and not a new
    // record.
    EXPECT_THROW(doubles::LoadObject<TimerConditionControl>(
                     ClassRecord("TimerConditionControl") + Bytes({2, 0, 2, 0, 1, 0}), &shared),
                 CArchiveException);
}

}  // namespace
