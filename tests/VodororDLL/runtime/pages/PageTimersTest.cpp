// Page timers, named sounds and the drawn cursor, driven through the timer
// service the page's turn calls (CheckTimers) on the engine clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ui/Cursor.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/CallbackPage.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using CallLog = std::vector<std::string>;

// A page that records its timer callbacks and shows its sounds.
class TimerPage : public testing_pages::CallbackPage {
public:
    explicit TimerPage(Project* project = nullptr) { m_pProject = project; }
    // Timers still waiting are cancelled while what their callbacks record
    // is still there.
    ~TimerPage() override {
        while (!m_timers.m_Timers.empty()) CancelTimer(m_timers.m_Timers.front());
        m_pScreen = nullptr;
    }

    CallLog calls;
    void OnTimer(DWORD data) { calls.push_back("timer " + std::to_string(data)); }
    void OnCancel(DWORD data) { calls.push_back("cancel " + std::to_string(data)); }

    TimerCallback* Timer(DWORD ms, DWORD data) {
        return SetTimer(ms, static_cast<void (Page::*)(DWORD)>(&TimerPage::OnTimer), data,
                        static_cast<void (Page::*)(DWORD)>(&TimerPage::OnCancel));
    }
    DWORD MaxWait() const { return m_dwMaxWait; }
    void ResetMaxWait() { m_dwMaxWait = 1000; }
    size_t TimerCount() const { return m_timers.m_Timers.size(); }

    int SoundCount() const { return m_sounds.m_Sounds.GetCount(); }
    // The playing id of the named sound, 0 when the page has none.
    int SoundId(const char* name) const {
        void* entry = nullptr;
        return m_sounds.m_Sounds.Lookup(name, entry) ? static_cast<int>(static_cast<SoundCallbackData*>(entry)->m_dwId)
                                                     : 0;
    }
    bool SoundEnded(const char* name) const {
        void* entry = nullptr;
        return m_sounds.m_Sounds.Lookup(name, entry) && static_cast<SoundCallbackData*>(entry)->m_bEnded.load();
    }
    void EndSounds() { ReleaseSounds(); }
    void UseScreen(LiveScreen* screen) { m_pScreen = screen; }
};

std::atomic<int> g_plainCancels{0};
void PlainCancel(DWORD) { ++g_plainCancels; }
void PlainFire(DWORD) { ADD_FAILURE() << "a cancelled timer fired"; }

class PageTimers : public ::testing::Test {
protected:
    PageTimers() { animSetTime(50000); }
    TimerPage page;
};

TEST_F(PageTimers, ATimerOfZeroFiresInTheNextTurnAndTimersDueTogetherFireInSuccessiveTurns) {
    page.Timer(0, 1);
    page.CheckTimers(50000);
    EXPECT_EQ(page.calls, CallLog{"timer 1"});
    page.calls.clear();

    page.Timer(30, 2);
    page.Timer(30, 3);
    page.Timer(100, 4);
    page.CheckTimers(50010);
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(page.MaxWait(), 20u);  // the nearest timer lowers the turn's wait
    page.CheckTimers(50040);
    EXPECT_EQ(page.calls, CallLog{"timer 2"});
    page.CheckTimers(50040);
    EXPECT_EQ(page.calls, (CallLog{"timer 2", "timer 3"}));
    // The clock wraps: the difference counts, not the values.
    page.CheckTimers(50040 + 59);
    EXPECT_EQ(page.calls.size(), 2u);
    page.CheckTimers(50040 + 60);
    EXPECT_EQ(page.calls.back(), "timer 4");
    EXPECT_EQ(page.TimerCount(), 0u);

    animSetTime(0xFFFFFFF0u);
    page.Timer(40, 5);  // the first timer of an empty list takes the clock as its base
    page.CheckTimers(0x10);
    EXPECT_EQ(page.calls.back(), "timer 4");
    page.CheckTimers(0x18);
    EXPECT_EQ(page.calls.back(), "timer 5");
}

TEST_F(PageTimers, ACancelCallsTheCancelCallbacksOnceAndNeverTheCallback) {
    Page::TimerCallback* timer = page.Timer(10, 7);
    Page::TimerCallback* plain = page.SetTimerDirect(10, &PlainFire, 8, &PlainCancel);
    g_plainCancels = 0;
    page.CancelTimer(timer);
    page.CancelTimer(plain);
    EXPECT_EQ(page.calls, CallLog{"cancel 7"});
    EXPECT_EQ(g_plainCancels, 1);
    // Cancelled, fired or null timers are no longer the page's: nothing.
    page.CancelTimer(timer);
    page.CancelTimer(nullptr);
    Page::TimerCallback* fired = page.Timer(0, 9);
    page.CheckTimers(50100);
    page.CancelTimer(fired);
    EXPECT_EQ(page.calls, (CallLog{"cancel 7", "timer 9"}));
    EXPECT_EQ(g_plainCancels, 1);
}

// A page class whose cancel callback tells whether its own part still lives.
class TimerEndingPage : public testing_pages::CallbackPage {
public:
    explicit TimerEndingPage(CallLog* log) : log_(log) {}
    ~TimerEndingPage() override { alive_ = false; }
    void OnCancel(DWORD) { log_->push_back(alive_ ? "cancelled while the class lives" : "cancelled after its end"); }

private:
    CallLog* log_;
    bool alive_ = true;
};

TEST_F(PageTimers, KillCancelsWaitingTimersWhileThePageClassStillLives) {
    CallLog log;
    auto* ending = new TimerEndingPage(&log);
    ending->SetTimer(100, nullptr, 1, static_cast<void (Page::*)(DWORD)>(&TimerEndingPage::OnCancel));
    ending->Kill();
    EXPECT_EQ(log, CallLog{"cancelled while the class lives"});
}

TEST_F(PageTimers, ACancelledClickKillsTheTimersOfTheButtonsClickSequencesOnly) {
    DynaButton_Scripted button;
    auto* click = new DynaSeq;
    auto* rightClick = new DynaSeq;
    button.SetClickSeq(click);
    button.SetRClickSeq(rightClick);
    page.SetTimerToKillOnClickCancel(page.Timer(500, 1), click);
    page.SetTimerToKillOnRClickCancel(page.Timer(500, 2), rightClick);
    page.SetTimerToKillOnOutof(page.Timer(500, 3), click);

    page.DynaClickCancel(&button);
    EXPECT_EQ(page.calls, CallLog{"cancel 1"});
    page.DynaClickCancel(&button);  // once only
    page.DynaRClickCancel(&button);
    EXPECT_EQ(page.calls, (CallLog{"cancel 1", "cancel 2"}));
    EXPECT_EQ(page.TimerCount(), 1u);  // the mouse-out timer waits on
}

// A script sequence that records the pages and kinds it runs with.
struct TimerRecordingSeq : DynaNamedSeq {
    using DynaNamedSeq::DynaNamedSeq;
    std::vector<std::pair<Page*, SeqKind>> runs;
    void Execute(Page* page, DynaCloneHandler*, SeqKind kind) override { runs.emplace_back(page, kind); }
};

TEST_F(PageTimers, NamedCallbackSequencesOfTheScriptAndItsSuperPagesRunInTheTurnAfterTheirNode) {
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    auto* super = new DynaPage("Super");
    project->AddPage(super);
    DynaPage script("Script");
    script.SetProject(project.get());
    script.SetSuperPageName("Super");
    auto* own = new TimerRecordingSeq("go");
    auto* inherited = new TimerRecordingSeq("up");
    script.AddCallbackSeq(own);
    super->AddCallbackSeq(inherited);
    struct ScriptedPage : TimerPage {
        void Init(DynaPage* script) { InitCallbackSequences(script); }
    } scripted;
    scripted.Init(&script);

    ASSERT_TRUE(scripted.ReachNode("up", 1));
    EXPECT_TRUE(inherited->runs.empty());  // in the turn only
    scripted.callbacks.Deliver();
    EXPECT_EQ(inherited->runs, (std::vector<std::pair<Page*, DynaSeq::SeqKind>>{{&scripted, DynaSeq::kPage}}));
    EXPECT_TRUE(scripted.HasNodeCallback("go"));
    EXPECT_TRUE(own->runs.empty());
    scripted.callbacks.Clear();
    EXPECT_FALSE(scripted.HasNodeCallback("go"));  // a binding that goes takes its node callback along
}

// ---- Sounds -------------------------------------------------------------------

// A sound output on the fake device and a wave collection with "beep" (100
// samples).
class PageSounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.StartWithBeep()); }
    void TearDown() override { CloseWaveCollection(); }

    // Whether the play of that id is still going (an end function
    // registered for an ended play runs at once).
    static bool Playing(int id) {
        static std::atomic<int> ended{0};
        ended = 0;
        SetNotifyCallBack(
            static_cast<DWORD>(id), [](DWORD_PTR, DWORD_PTR) { ended = 1; }, 0, 0);
        return ended == 0;
    }

    soundtest::SoundRig rig_;
};

TEST_F(PageSounds, TwoSoundsOfOneNameThenStopSoundLeaveNothingPlaying) {
    TimerPage page;
    page.AddSound("beep", 1, 1);
    const int first = page.SoundId("beep");
    page.AddSound("beep", 1, 1);
    const int second = page.SoundId("beep");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_FALSE(Playing(first));  // the earlier one was stopped
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(page.SoundCount(), 1);

    page.StopSound("beep");
    page.StopSound("beep");  // not playing: nothing
    EXPECT_FALSE(Playing(second));
    EXPECT_EQ(page.SoundCount(), 0);

    // A wave the collection lacks plays nothing but is kept.
    page.AddSound("missing", 1, 0);
    EXPECT_EQ(page.SoundCount(), 1);
    EXPECT_EQ(page.SoundId("missing"), 0);
}

TEST_F(PageSounds, AnEndReportedOnTheSoundThreadChangesTheSoundsInTheNextTurn) {
    TimerPage page;
    page.AddSound("beep", 2, 0);
    ASSERT_NE(page.SoundId("beep"), 0);
    ASSERT_TRUE(soundtest::WaitFor([&] {
        soundtest::Now() = soundtest::Now() + 200;
        return page.SoundEnded("beep");
    }));
    EXPECT_EQ(page.SoundCount(), 1);  // marked only
    page.CheckTimers(animTimeGetTime());
    EXPECT_EQ(page.SoundCount(), 0);
}

TEST_F(PageSounds, ThePagesEndStopsItsLoopedSoundsAndLetsTheOthersPlayOn) {
    int looped = 0;
    {
        TimerPage page;
        page.AddSound("beep", 1, 1);
        looped = page.SoundId("beep");
        soundtest::Now() = soundtest::Now() + 100000;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        page.CheckTimers(animTimeGetTime());
        EXPECT_TRUE(Playing(looped));  // kept until stopped
        EXPECT_EQ(page.SoundCount(), 1);
    }
    EXPECT_FALSE(Playing(looped));

    // A sound played once by a page that has ended plays on and frees its
    // entry when it ends (the sanitizers would report a leak or a use of
    // the page).
    int once = 0;
    {
        TimerPage page;
        page.AddSound("beep", 1, 0);
        once = page.SoundId("beep");
    }
    ASSERT_NE(once, 0);
    // The clock moves on until the sound thread has ended the sound (asking
    // Playing meanwhile would replace the end function of the page's entry).
    EXPECT_TRUE(soundtest::WaitFor([] {
        soundtest::Now() = soundtest::Now() + 200;
        return soundlib::m_nCurrentlyPlaying.load() == 0;
    })) << soundlib::m_nCurrentlyPlaying.load() << " still playing";
    EXPECT_FALSE(Playing(once));
}

// ---- Cursors ------------------------------------------------------------------

// A page with a screen and the pictures "hand" and "finger" in its project.
class PageCursor : public ::testing::Test {
protected:
    struct CursorPicture : ObjectPicture {
        CursorPicture() : ObjectPicture(nullptr, nullptr, nullptr, nullptr) { m_nFlags &= ~kMaskOnly; }
    };
    PageCursor() {
        project->GetPicturePool()->emplace("hand", &hand);
        project->GetPicturePool()->emplace("finger", &finger);
        page.UseScreen(&screen);
    }
    ~PageCursor() override { ActiveObject::ClearFree(); }

    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    CursorPicture hand;
    CursorPicture finger;
    TimerPage page{project.get()};
    testing_screens::PageScreen screen{&page};
};

TEST_F(PageCursor, ADrawnCursorHidesTheWindowsCursorAndAnEmptyNameBringsTheArrowBack) {
    page.CreateDefaultCursor("hand", 3, 4, 0);
    ActiveObject* drawn = page.GetCursorObject();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetZOrder(), 0x7FFF);
    EXPECT_EQ(page.GetCurrentCursor(), "hand");
    EXPECT_EQ(platform::HeadlessShownCursor(), 32641);

    // Mode 1 shows the button picture: a new object.
    page.SetButtonCursor("finger");
    page.CreateDefaultCursor("hand", 3, 4, 1);
    EXPECT_EQ(page.GetCurrentCursor(), "finger");
    EXPECT_NE(drawn->GetKillflag(), 0);

    page.CreateDefaultCursor("", 0, 0, 0);
    EXPECT_EQ(page.GetCursorObject(), nullptr);
    EXPECT_EQ(platform::HeadlessShownCursor(), 32512);
}

TEST_F(PageCursor, ForcedWindowsCursorsAndShownRoles) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR none = LoadCursorA(nullptr, IDC_ICON);
    EXPECT_EQ(Page::SetStaticWindowsCursor(none), nullptr);
    EXPECT_EQ(Page::SetStaticWindowsCursor(arrow), none);
    EXPECT_EQ(Page::SetStaticWindowsCursor(nullptr), nullptr);  // the arrow cleared it

    page.CreateDefaultCursor("hand", 0, 0, 0);
    page.SetRButtonCursor("finger");
    page.ShowRLButtonCursor();  // no right-left picture: the right one
    EXPECT_EQ(page.GetCurrentCursor(), "finger");
    page.ShowDefaultCursor();
    EXPECT_EQ(page.GetCurrentCursor(), "hand");
    page.ShowWaitingCursor();  // none named: unchanged
    EXPECT_EQ(page.GetCurrentCursor(), "hand");
}

}  // namespace
