// Sound conditions on the real sound library: how long they hold, the ends
// that the sound thread reports, and their archive forms.
#include "VodororDLL/runtime/conditions/SoundConditions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "tests/VodororDLL/runtime/sequences/SoundSequenceFixture.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using namespace soundsequences;
using testsupport::Bytes;
using testsupport::ClassRecord;

class SoundConditionsTest : public SoundSequenceTest {
protected:
    // Collects the control's sound into the set.
    void Collect(ConditionControl& control) {
        control.CollectSounds(&sounds);
        sounds.LoadNewSet(nullptr);
    }
    // Waits until the sound thread has mixed `count` waves to their ends,
    // then moves its clock past them.
    static void LetWavesEnd(int count) {
        ASSERT_TRUE(soundtest::WaitFor([count] { return soundlib::m_bHave2Notify.load() == count; }));
        soundtest::Now() = soundtest::Now() + 100000;
    }
};

TEST_F(SoundConditionsTest, AConditionHoldsAtMostThePlayTimePlusItsAllowance) {
    const CObString door("DOOR"), nowhere("NOWHERE");
    const struct {
        const char* label;
        const CObString* name;
        std::optional<LONG> extra;
        bool soundOn;
        int group;  // -1: no group
        DWORD holds;
        bool plays;
    } cases[] = {
        {"allowance 4000", &door, {}, true, -1, kDoorTime + 4000, true},
        {"extra time 500", &door, 500, true, -1, kDoorTime + 500, true},
        {"in a group", &door, {}, true, 3, kDoorTime + 4000, true},
        {"sound off", &door, {}, false, -1, kDoorTime, false},
        {"sound off, extra time 500", &door, 500, false, -1, kDoorTime + 500, false},
        {"silent group: nothing starts", &door, {}, true, 7, kDoorTime, false},
    };
    SetGroupVolume(0, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        project->SetSound(c.soundOn ? 1 : 0);
        Value* extra = c.extra ? new Value(*c.extra) : nullptr;
        std::unique_ptr<SoundConditionControl> control(c.group < 0
                                                           ? new SoundConditionControl(c.name, extra)
                                                           : new SoundVolConditionControl(c.name, extra, c.group));
        Collect(*control);
        NodeSequence* sequence = Start(nullptr);
        Condition condition(sequence, kStart, control.get());
        EXPECT_EQ(condition.m_nSound != -1, c.plays);
        EXPECT_EQ(sequence->GetLastSound(), c.plays ? condition.m_nSound : -1);
        EXPECT_NE(condition.Check(sequence, kStart), 0);
        EXPECT_NE(condition.Check(sequence, kStart + c.holds), 0);
        EXPECT_EQ(condition.Check(sequence, kStart + c.holds + 1), 0);
        EXPECT_EQ(condition.m_nSound, -1);
        StopAllSounds();
    }

    // A name outside the set plays nothing and holds for no check.
    SoundConditionControl control(&nowhere, nullptr);
    Collect(control);
    Condition condition(Start(nullptr), kStart, &control);
    EXPECT_EQ(condition.Check(nullptr, kStart), 0);
}

TEST_F(SoundConditionsTest, ASoundEndingFirstEndsTheCondition) {
    const CObString door("DOOR");
    SoundConditionControl control(&door, new Value(500));
    Collect(control);
    NodeSequence* sequence = Start(nullptr);
    Condition condition(sequence, kStart, &control);
    ASSERT_NE(condition.Check(sequence, kStart), 0);
    LetWavesEnd(1);
    EXPECT_TRUE(soundtest::WaitFor([&] { return condition.Check(sequence, kStart + 10) == 0; }));
    EXPECT_EQ(condition.m_nSound, -1);
    EXPECT_EQ(condition.m_pData, nullptr);
}

TEST_F(SoundConditionsTest, WithoutANameItWaitsForTheSequencesCurrentSound) {
    // A silent sequence: inactive at once.
    SoundConditionControl current(nullptr, nullptr);
    NodeSequence* sequence = Start(nullptr);
    {
        Condition condition(sequence, kStart, &current);
        EXPECT_EQ(condition.Check(sequence, kStart), 0);
    }

    // Under a named condition that played DOOR: the inner one waits for the
    // same sound until the sequence's next step, and being the newest it is
    // the one that hears the end.
    const CObString door("DOOR");
    SoundConditionControl named(&door, nullptr);
    Collect(named);
    Condition outer(sequence, kStart, &named);
    ASSERT_NE(outer.m_nSound, -1);
    sequence->SetNextTime(kStart + 300);
    Condition inner(sequence, kStart, &current);
    EXPECT_EQ(inner.m_nSound, outer.m_nSound);
    EXPECT_NE(inner.Check(sequence, kStart + 300), 0);
    LetWavesEnd(1);
    EXPECT_TRUE(soundtest::WaitFor([&] { return inner.Check(sequence, kStart) == 0; }));
    EXPECT_NE(outer.Check(sequence, kStart), 0);

    // The sound has ended: a new condition on it hears that at once.
    Condition late(sequence, kStart, &current);
    EXPECT_EQ(late.Check(sequence, kStart), 0);
}

TEST_F(SoundConditionsTest, AnEndArrivingWhileThePageChecksIsSeenAtTheNextCheck) {
    const CObString door("DOOR");
    SoundConditionControl control(&door, nullptr);
    Collect(control);
    NodeSequence* sequence = Start(nullptr);
    Condition condition(sequence, kStart, &control);
    ASSERT_TRUE(soundtest::WaitFor([] { return soundlib::m_bHave2Notify.load() == 1; }));
    // The page checks without pause while the sound thread reports the end.
    std::thread clock([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        soundtest::Now() = soundtest::Now() + 100000;
    });
    // As long as soundtest::WaitFor: the sound thread may get the processor late.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int result = 1;
    while (result != 0 && std::chrono::steady_clock::now() < until) result = condition.Check(sequence, kStart);
    clock.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(condition.m_nSound, -1);
    EXPECT_EQ(condition.Check(sequence, kStart), 0);
}

TEST_F(SoundConditionsTest, ARecordPastItsDeadlineOrGoneHearsNoEnd) {
    const CObString door("DOOR");
    SoundConditionControl control(&door, nullptr);
    Collect(control);
    NodeSequence* sequence = Start(nullptr);
    Condition expired(sequence, kStart, &control);
    auto gone = std::make_unique<Condition>(sequence, kStart, &control);
    Condition witness(sequence, kStart, &control);
    EXPECT_EQ(expired.Check(sequence, kStart + kDoorTime + 4001), 0);
    gone.reset();
    LetWavesEnd(3);
    ASSERT_TRUE(soundtest::WaitFor([&] { return witness.Check(sequence, kStart) == 0; }));
    EXPECT_EQ(expired.m_bSoundEnded.load(), 0);
}

// ---- Archives ---------------------------------------------------------------

std::string Describe(const SoundConditionControl& control) {
    std::string out = control.GetRuntimeClass()->m_lpszClassName;
    out += control.GetName() ? " '" + std::string(*control.GetName()) + "'" : " (no name)";
    if (control.GetExtraTime()) out += " +" + std::to_string(control.GetExtraTime()->GetValue(nullptr));
    if (auto* vol = dynamic_cast<const SoundVolConditionControl*>(&control))
        out += " group " + std::to_string(vol->GetGroup());
    return out;
}

TEST(SoundConditionArchive, FormsAndRoundTripsInBothArchiveForms) {
    const CObString door("DOOR");
    SoundConditionControl plain(&door, new Value(500));
    SoundVolConditionControl grouped(nullptr, nullptr, 9);
    auto write = [&] {
        SerialInit::ResetVersion();
        return testsupport::Stored([&](CArchive& ar) {
            ar.WriteObject(&plain);
            ar.WriteObject(&grouped);
        });
    };
    auto read = [](const std::string& bytes) {
        SerialInit::ResetVersion();
        testsupport::Loading in(bytes);
        auto first = testsupport::ReadOwned<SoundConditionControl>(in.ar());
        auto second = testsupport::ReadOwned<SoundConditionControl>(in.ar());
        BYTE more = 0;
        EXPECT_THROW(in.ar() >> more, CArchiveException) << "bytes left";
        return Describe(*first) + "\n" + Describe(*second);
    };
    const std::string expected = "SoundConditionControl 'DOOR' +500\nSoundVolConditionControl (no name) group 9";

    // The extra time comes before the name; the group after the base's part.
    const std::string car = write();
    EXPECT_EQ(car, ClassRecord("SoundConditionControl") + Bytes({2, 0, 4, 0}) + ClassRecord("Value") +
                       Bytes({2, 0, 0xF4, 1, 0, 0}) + ClassRecord("CObString") + Bytes({2, 0, 4, 'D', 'O', 'O', 'R'}) +
                       ClassRecord("SoundVolConditionControl") + Bytes({0, 0, 0, 0, 2, 0, 9, 0, 0, 0}));
    EXPECT_EQ(read(car), expected);

    // Names through the string pool; a condition without a name keeps none.
    const std::string cas =
        testing_projects::CompactRoundTrip(write, [&](const std::string& bytes) { EXPECT_EQ(read(bytes), expected); });
    EXPECT_NE(cas, car);

    // Versions outside 3..4 are refused.
    for (const int version : {2, 5}) {
        SCOPED_TRACE(version);
        SerialInit::ResetVersion();
        testsupport::Loading in(ClassRecord("SoundConditionControl") + Bytes({2, 0, version, 0, 0, 0, 0, 0}));
        EXPECT_THROW(testsupport::ReadOwned<SoundConditionControl>(in.ar()), CNotSupportedException);
    }
}

}  // namespace
