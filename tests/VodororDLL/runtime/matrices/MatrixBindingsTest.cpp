// The page's bindings to object moves, sound ends and matrix changes,
// served in the page's next turn: moves of real active objects, matrices
// checked by the turn, and sounds of a wave collection played by the sound
// library on its fake device, whose ends come from the sound thread.
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/CallbackTurnPage.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/VodororDLL/support/SoundTestRig.h"

namespace {

using testing_pages::CallbackTurnPage;
using CallLog = std::vector<std::string>;

// Stands wherever the test puts it.
class PointPath : public Path {
public:
    explicit PointPath(const CPoint32* where) : Path(0, 0), where_(where) {}
    CPoint32 PositionAt(DWORD) override { return *where_; }
    int CurrentDirection(DWORD) override { return 0; }

private:
    const CPoint32* where_;
};

// One screen cycle of an object: position, then drawing (which reports the move).
void Cycle(ActiveObject& object, DWORD time) {
    CRectWithZOrderList dirty;
    object.PrepareDraw(time);
    object.ClipDraw(dirty, nullptr);
}

const auto kOnPos = static_cast<PosCallBackSerializer::Callback>(&CallbackTurnPage::OnPos);
const auto kOnDone = static_cast<EventCallBackSerializer::Callback>(&CallbackTurnPage::OnDone);
const auto kOnCancelled = static_cast<EventCallBackSerializer::Callback>(&CallbackTurnPage::OnCancelled);
const auto kOnMatrix = static_cast<TransMatChangedCallBackSerializer::Callback>(&CallbackTurnPage::OnMatrix);

TEST(PosBinding, MovesOfOneTurnCallOnceWithTheLastPosition) {
    CallbackTurnPage page;
    CPoint32 where(0, 0);
    auto* object = new ActiveObject(nullptr, 0);
    object->SetPath(new PointPath(&where));
    TransformMatrix placement(100, 200);
    object->SetTransformMatrix(&placement);
    auto* binding = page.Bind(new PosCallBackSerializer(kOnPos, object, &page));

    for (CPoint32 step : {CPoint32(1, 0), CPoint32(2, 0), CPoint32(3, 4)}) {
        where = step;
        Cycle(*object, 10);
    }
    EXPECT_TRUE(page.calls.empty());  // nothing before the turn
    page.Turn();
    EXPECT_EQ(page.TakeCalls(), CallLog{"pos 103 204"});
    page.Turn();
    Cycle(*object, 20);  // standing still reports nothing
    page.Turn();
    EXPECT_TRUE(page.calls.empty());
    where = CPoint32(5, 5);
    Cycle(*object, 30);
    page.Turn();
    EXPECT_EQ(page.TakeCalls(), CallLog{"pos 105 205"});

    // Deleted, it no longer hears the object.
    EXPECT_TRUE(page.callbacks.Remove(binding));
    where = CPoint32(6, 6);
    Cycle(*object, 40);
    page.Turn();
    EXPECT_TRUE(page.calls.empty());
    delete object;
    ActiveObject::ClearFree();
}

TEST(PosBinding, GoesWithItsObjectAndCallsNoMore) {
    CallbackTurnPage page;
    CPoint32 where(0, 0);
    auto* object = new ActiveObject(nullptr, 0);
    object->SetPath(new PointPath(&where));
    page.Bind(new PosCallBackSerializer(kOnPos, object, &page));
    where = CPoint32(7, 7);
    Cycle(*object, 10);  // a move reported, then the object dies before the turn
    delete object;
    ActiveObject::ClearFree();
    EXPECT_TRUE(page.callbacks.IsEmpty());
    page.Turn();
    EXPECT_TRUE(page.calls.empty());
    PosCallBackSerializer::staticPosCallback(nullptr, 1, 1);  // a null binding is ignored
}

TEST(MatrixBinding, FiresOnEachChangeAndStaysBound) {
    CallbackTurnPage page;
    char data[] = "d";
    TransformMatrix* group = page.AddTransformMatrix(new TransformMatrix(0, 0));
    group->SetName("g");
    auto* binding = page.Bind(new TransMatChangedCallBackSerializer(kOnMatrix, group, data, &page));
    group->SetChangedCallbackSerializer(binding);
    page.Turn();
    EXPECT_EQ(page.TakeCalls(), CallLog{"matrix g d"});  // a new translation is a change
    page.Turn();
    EXPECT_TRUE(page.calls.empty());
    for (int step = 1; step <= 3; ++step) {
        group->Reinit(step, step, 1);
        group->Reinit(step, step + 1, 1);  // two changes in one turn, one call
        page.Turn();
        EXPECT_EQ(page.TakeCalls(), CallLog{"matrix g d"}) << step;
    }
    EXPECT_TRUE(page.callbacks.Contains(binding));
}

// ---- sound bindings ----------------------------------------------------------

// The sound library started on the fake device (500 ms per block) with a
// wave collection holding "beep" (100 samples).
class SoundBinding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.StartWithBeep()); }
    void TearDown() override { CloseWaveCollection(); }

    SoundCallBackSerializer* Play(CallbackTurnPage& page, const char* wave, int group = 3) {
        return page.Bind(new SoundCallBackSerializer(wave, group, kOnDone, kOnCancelled, data_, &page));
    }
    // Whether the play of that id is still going (an end function
    // registered for an ended play runs at once).
    static bool Playing(int id) {
        static std::atomic<int> ended{0};
        ended = 0;
        SetNotifyCallBack(
            static_cast<DWORD>(id), [](DWORD_PTR, DWORD_PTR) { ended = 1; }, 0, 0);
        return ended == 0;
    }

    static void AdvanceClock() { soundtest::Now() = soundtest::Now() + 200; }

    soundtest::SoundRig rig_;
    char data_[2] = "s";
};

TEST_F(SoundBinding, AMissingWaveCallsDoneInTheNextTurn) {
    CallbackTurnPage page;
    Play(page, "nothing");
    EXPECT_TRUE(page.calls.empty());
    page.Turn();
    EXPECT_EQ(page.TakeCalls(), CallLog{"done s"});
    EXPECT_TRUE(page.callbacks.IsEmpty());
}

TEST_F(SoundBinding, AWaveThatCannotStartCallsDoneInTheNextTurn) {
    CallbackTurnPage page;
    SetGroupVolume(0, 9);  // a silent group starts nothing
    auto* binding = Play(page, "beep", 9);
    EXPECT_EQ(binding->GetPlayHandle(), 0);
    page.Turn();
    EXPECT_EQ(page.TakeCalls(), CallLog{"done s"});
}

TEST_F(SoundBinding, TheEndOfTheSoundCallsDoneOnThePageThreadInALaterTurn) {
    CallbackTurnPage page;
    auto* binding = Play(page, "beep");
    const int id = binding->GetPlayHandle();
    ASSERT_NE(id, 0);
    page.Turn();
    EXPECT_TRUE(page.calls.empty());  // still playing
    // Turns go on, the clock advancing, while the sound thread reports the end.
    ASSERT_TRUE(soundtest::WaitFor([&] {
        AdvanceClock();
        page.Turn();
        return !page.calls.empty();
    }));
    EXPECT_EQ(page.calls, CallLog{"done s"});
    EXPECT_EQ(page.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(page.callbacks.IsEmpty());
    EXPECT_FALSE(Playing(id));
}

TEST_F(SoundBinding, DestroyedBeforeTheEndItStopsTheSoundAndCallsCancelled) {
    CallbackTurnPage page;
    auto* binding = Play(page, "beep");
    const int id = binding->GetPlayHandle();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(Playing(id));
    EXPECT_TRUE(page.callbacks.Remove(binding));
    EXPECT_EQ(page.TakeCalls(), CallLog{"cancelled s"});
    EXPECT_FALSE(Playing(id));
    soundtest::Now() = soundtest::Now() + 100000;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    page.Turn();
    EXPECT_TRUE(page.calls.empty());
}

TEST_F(SoundBinding, ManyBindingsEndingWhileThePageTurnsEachCallDoneOnce) {
    CallbackTurnPage page;
    constexpr int kCount = 20;
    for (int i = 0; i < kCount; ++i) ASSERT_NE(Play(page, "beep", i % 4)->GetPlayHandle(), 0);
    ASSERT_TRUE(soundtest::WaitFor([&] {
        AdvanceClock();
        page.Turn();
        return page.calls.size() >= static_cast<std::size_t>(kCount);
    }));
    page.Turn();
    EXPECT_EQ(page.calls, CallLog(kCount, "done s"));
    EXPECT_TRUE(page.callbacks.IsEmpty());
}

}  // namespace
