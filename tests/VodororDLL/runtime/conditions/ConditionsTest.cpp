// Repeat conditions: the run-time records their controls set up and check,
// and the controls' archive forms.
#include "VodororDLL/runtime/conditions/Condition.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;

// An object on a page's screen, played by a node sequence.
class ConditionsTest : public testing::Test {
protected:
    // How many times a repeat node would run its sons under the control:
    // once, then again for every non-zero Check.
    int Runs(ConditionControl& control) {
        Condition condition(&sequence, 0, &control);
        int runs = 1;
        while (condition.Check(&sequence, 0) != 0 && runs < 100000) ++runs;
        return runs;
    }

    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};
    ActiveObject object{&screen, 0};
    NodeSequence sequence{0, nullptr, &object};
};

TEST_F(ConditionsTest, CountsRunTheSonsThatManyTimesIn16Bits) {
    page.SetValue("n", new Value(4), 1);
    struct Case {
        Value* count;
        int runs;
    };
    const Case cases[] = {
        {new Value(1), 1},         {new Value(3), 3},
        {new Value(0), 65536},      // the count wraps before it reaches 0 again
        {new Value(65536 + 2), 2},  // only 16 bits are kept
        {new VarValue("n"), 4},     // evaluated for the object's page
        {nullptr, 65536},
    };
    for (const auto& c : cases) {
        CountConditionControl control(c.count);
        SCOPED_TRACE(c.runs);
        EXPECT_EQ(Runs(control), c.runs);
    }
}

TEST_F(ConditionsTest, MouseConditionsFollowTheObjectsRectangleOrPixels) {
    // The object shows a 10 x 10 picture at the origin, drawn once.  The
    // picture is opaque throughout, so a pixel test answers as the rectangle.
    UniPicture picture(10, 10, 0, 0, 0, 0);
    object.SetSequence(new FixedSequence(&picture, &object));
    object.MoveTo(CPoint32(0, 0), 0);
    object.PrepareDraw(1);
    CRectWithZOrderList nothingDirty;
    object.ClipDraw(nothingDirty, nullptr);
    object.SetSequence(nullptr);
    struct Case {
        int kind;
        short x, y;
        int answer;
    };
    const Case cases[] = {
        {0, 7, 3, 1},  {0, 20, 3, 0}, {1, 7, 3, 0}, {1, 20, 3, 1}, {2, 3, 3, 1},
        {2, 20, 3, 0}, {3, 20, 3, 1}, {3, 3, 3, 0}, {4, 3, 3, 0},  {-1, 3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.x << "," << c.y);
        page.SetMouse(c.x, c.y);
        MouseConditionControl control(static_cast<MouseConditionControl::MouseConditions>(c.kind));
        Condition condition(&sequence, 0, &control);
        EXPECT_EQ(condition.Check(&sequence, 0), c.answer);
    }
    page.SetMouse(0, 0);
}

TEST_F(ConditionsTest, PathConditionsWaitUntilThePathReleasesThem) {
    PathConditionControl control;
    Condition condition(&sequence, 0, &control);
    EXPECT_EQ(condition.m_bWaitPath, 1);
    EXPECT_EQ(condition.m_nSound, -1);
    EXPECT_EQ(condition.m_pControl, &control);
    EXPECT_NE(condition.Check(&sequence, 0), 0);
    condition.m_bWaitPath = 0;  // the path reached its last destination
    EXPECT_EQ(condition.Check(&sequence, 0), 0);
}

TEST_F(ConditionsTest, NewPathConditionsGiveTheObjectTheirPath) {
    auto* owned = new LinearIPath;
    NewPathConditionControl control(owned, 1);
    Condition condition(&sequence, 0, &control);
    auto* driven = dynamic_cast<ActIPath*>(object.GetPath());
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->GetIPath(), owned);
    EXPECT_NE(condition.Check(&sequence, 0), 0);
    condition.m_bWaitPath = 0;
    EXPECT_EQ(condition.Check(&sequence, 0), 0);

    // Only the path it uses is replaced.
    LinearIPath other;
    LinearIPath replacement;
    control.ReplacePath(&other, &replacement);
    EXPECT_EQ(control.GetPath(), owned);
    NewPathConditionControl shared(&other, 0);  // not deleted with the control
    shared.ReplacePath(&other, &replacement);
    EXPECT_EQ(shared.GetPath(), &replacement);
}

std::atomic<int> g_soundEnds{0};
void CountSoundEnd(DWORD_PTR, DWORD_PTR) { ++g_soundEnds; }

TEST(ConditionRecord, ADeletedConditionHearsNoMoreOfItsSound) {
    soundtest::SoundRig rig;
    ASSERT_EQ(rig.Start(22050), 0);  // 500 ms per block
    LPWAVEHDREX silence = soundtest::MemoryWave(std::vector<int16_t>(64, 0));
    LPWAVEHDREX wave = soundtest::MemoryWave(std::vector<int16_t>(100, 3));
    ASSERT_NE(PlayMemoryWaveLooped(silence), 0);
    ASSERT_TRUE(soundtest::WaitFor([&] { return rig.fake().Queued() == 8; }));
    const int kept = PlayMemoryWave(wave);
    const int dropped = PlayMemoryWave(wave);
    ASSERT_NE(kept, 0);
    ASSERT_NE(dropped, 0);
    g_soundEnds = 0;
    SetNotifyCallBack(static_cast<DWORD>(kept), &CountSoundEnd, 0, 0);
    SetNotifyCallBack(static_cast<DWORD>(dropped), &CountSoundEnd, 0, 0);
    {
        PathConditionControl control;
        Condition condition(nullptr, 0, &control);
        condition.m_nSound = dropped;
    }
    soundtest::Now() = soundtest::Now() + 1000000;
    ASSERT_TRUE(soundtest::WaitFor([] { return g_soundEnds.load() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_soundEnds.load(), 1);  // only the sound no condition held
    FreeMemoryWave(silence);
    FreeMemoryWave(wave);
}

TEST(ConditionControlArchive, FormsByteForByte) {
    CountConditionControl count(new Value(3));
    MouseConditionControl mouse(MouseConditionControl::kOnPixels);
    PathConditionControl path;
    const std::string bytes = doubles::Stored([&](CArchive& ar) {
        ar.WriteObject(&count);
        ar.WriteObject(&mouse);
        ar.WriteObject(&path);
    });
    const std::string expected = ClassRecord("CountConditionControl") + Bytes({2, 0, 2, 0}) +  // base and own version
                                 ClassRecord("Value") + Bytes({2, 0, 3, 0, 0, 0}) +            // the count
                                 ClassRecord("MouseConditionControl") +
                                 Bytes({4, 0, 2, 0, 0, 0}) +  // no base word again
                                 ClassRecord("PathConditionControl") + Bytes({2, 0});
    EXPECT_EQ(bytes, expected);

    doubles::Loading in(bytes);
    auto loadedCount = testsupport::ReadOwned<CountConditionControl>(in.ar());
    auto loadedMouse = testsupport::ReadOwned<ConditionControl>(in.ar());
    auto loadedPath = testsupport::ReadOwned<ConditionControl>(in.ar());
    ASSERT_TRUE(loadedCount && loadedMouse && loadedPath);
    Condition counted(nullptr, 0, loadedCount.get());
    EXPECT_EQ(counted.m_nCount, 3);
    EXPECT_TRUE(loadedMouse->IsKindOf(RUNTIME_CLASS(MouseConditionControl)));
    EXPECT_TRUE(loadedPath->IsKindOf(RUNTIME_CLASS(PathConditionControl)));
}

TEST(ConditionControlArchive, OldVersionsAndRefusals) {
    auto owner = testing_projects::MakeProject();
    // Versions 2 and 3 of the mouse kind carry a project reference (object
    // 1 of the archive here) before the kind; version 2 also carries its
    // words with every object.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        const std::string bytes = ClassRecord("MouseConditionControl") + Bytes({2, 0, version, 0, 1, 0, 3, 0, 0, 0});
        auto loaded = doubles::LoadObject<MouseConditionControl>(bytes, owner.get());
        ASSERT_TRUE(loaded);
    }
    EXPECT_TRUE(doubles::LoadObject<MouseConditionControl>(ClassRecord("MouseConditionControl") +
                                                           Bytes({1, 0, 1, 0, 1, 0, 0, 0})));

    const std::string tooNew[] = {
        ClassRecord("MouseConditionControl") + Bytes({2, 0, 5, 0, 0, 0, 0, 0}),
        ClassRecord("CountConditionControl") + Bytes({3, 0, 2, 0, 0, 0}),
        ClassRecord("PathConditionControl") + Bytes({2, 0, 0, 0}),
    };
    for (const auto& bytes : tooNew) {
        EXPECT_THROW(doubles::LoadObject<ConditionControl>(bytes), CNotSupportedException);
    }

    // The abstract class itself is refused with a message.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    EXPECT_THROW(doubles::LoadObject<ConditionControl>(ClassRecord("ConditionControl") + Bytes({2, 0})),
                 CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Object of pure virtual class ConditionControl in archive"),
              std::string::npos);

    // A count is owned: a reference to an object already in the archive is
    // refused.
    Value shared(1);
    EXPECT_THROW(doubles::LoadObject<CountConditionControl>(
                     ClassRecord("CountConditionControl") + Bytes({2, 0, 2, 0, 1, 0}), &shared),
                 CArchiveException);
}

}  // namespace

namespace {

TEST(ConditionControlArchive, NewPathControlsOwnOnlyNewPaths) {
    // One control owns its path, the next refers to it without owning it.
    auto* path = new LinearIPath;
    NewPathConditionControl owner(path, 1);
    NewPathConditionControl user(path, 0);
    const std::string bytes = doubles::Stored([&](CArchive& ar) {
        ar.WriteObject(&owner);
        ar.WriteObject(&user);
    });
    {
        doubles::Loading in(bytes);
        auto first = testsupport::ReadOwned<NewPathConditionControl>(in.ar());
        auto second = testsupport::ReadOwned<NewPathConditionControl>(in.ar());
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetOwnsPath(), 1);
        EXPECT_EQ(second->GetOwnsPath(), 0);
        ASSERT_NE(first->GetPath(), nullptr);
        EXPECT_EQ(second->GetPath(), first->GetPath());
        EXPECT_TRUE(first->GetPath()->IsKindOf(RUNTIME_CLASS(LinearIPath)));
    }

    // The same bytes with the second control owning the path would give it
    // two owners: refused.
    std::string forged = doubles::Stored([&](CArchive& ar) {
        ar.WriteObject(&owner);
        ar.WriteObject(&user);
    });
    ASSERT_EQ(forged.substr(forged.size() - 2), Bytes({0, 0}));
    forged.replace(forged.size() - 2, 2, Bytes({1, 0}));
    doubles::Loading in(forged);
    auto first = testsupport::ReadOwned<NewPathConditionControl>(in.ar());
    ASSERT_TRUE(first);
    try {
        testsupport::ReadOwned<NewPathConditionControl>(in.ar());
        ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }

    // A new path whose ownership word is cut off is not leaked.
    const std::string alone = doubles::Stored([&](CArchive& ar) { ar.WriteObject(&owner); });
    EXPECT_THROW(doubles::LoadObject<NewPathConditionControl>(alone.substr(0, alone.size() - 2)), CArchiveException);
}

}  // namespace
