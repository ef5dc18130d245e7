// Filtered pictures on the job thread: scheduling by priority, pre-emption,
// chain locks, deletion while calculating, pending releases.  Every wait is a
// condition wait with a generous time-out; the holdable filter keeps a
// calculation running until the test lets it go or the picture stops it.
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/filters/StandInFilters.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"

using fixtures::FilterLine;
using fixtures::HoldableFilter;
using fixtures::IdentityFilter;
using filtertest::DiffPixels;
using filtertest::EventRecorder;
using filtertest::MakeSource;

namespace {

// DetectChanges puts a changed picture on the list of one job thread shared by the whole program;
// the thread calculates it and announces kJobCalculated, which the tests wait for through the
// recorder. Two tools make the timing certain: LockThread keeps the thread from starting anything
// while a list is built, and a HoldableFilter keeps a calculation running at a known point.
// GetJobState shows where a picture stands, with 0 for idle and 1 for waiting.
constexpr unsigned short kJobReload = 0x7201;
constexpr unsigned short kJobCalculated = 0x7202;
constexpr unsigned short kLedOn = 0x7203;
constexpr unsigned short kLedOff = 0x7204;

// The job thread ends with the test program.
class StopJobThread : public ::testing::Environment {
public:
    // Stopping once after the last test is enough, because the tests share the thread and none of
    // them stops it.
    void TearDown() override { ComFilterPicture::JobThread::Stop(nullptr, nullptr); }
};
// GoogleTest owns and deletes the environment. The variable exists only so that the registration
// runs during static initialisation, before the tests start.
[[maybe_unused]] ::testing::Environment* const g_stopJobThread =
    ::testing::AddGlobalTestEnvironment(new StopJobThread);

// A picture over a kept source, announcing to the recorder's dispatcher.
struct Scheduled {
    // seed varies the source's pixels, so a test with two sources can tell which one was drawn.
    // The filters are moved on into the line.
    Scheduled(const EventRecorder& recorder, std::vector<fixtures::StandInFilter*> filters, int seed = 0,
              bool withChain = false)
        : source(MakeSource(6, 5, seed)),
          line(new ComFilterPicture(-1, source.get(), "job", recorder.dispatcher(), kJobReload, kJobCalculated, nullptr,
                                    -1),
               std::move(filters), withChain) {
        line.picture()->KeepSrc(true);
    }
    ComFilterPicture* picture() const { return line.picture(); }

    // The order of these two members matters: source is built first because line takes its
    // pointer, and it is destroyed last, after the picture that reads it.
    std::unique_ptr<PDibPicture> source;
    FilterLine line;
};

TEST(FilterJobCalculation, ComputesOnTheThreadAndAnnounces) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    // The LED events are set for the class, not for one picture, so they are switched off again
    // below and do not reach later tests.
    ComFilterPicture::SetLEDEvents(recorder.dispatcher(), kLedOn, kLedOff);
    Scheduled a(recorder, {});
    a.picture()->DetectChanges();
    // LED-off is the event waited for because the other checks rely on the calculation being over
    // by then, including its announcement and the return to state 0.
    ASSERT_TRUE(recorder.WaitFor(kLedOff, 1));
    ComFilterPicture::SetLEDEvents("", 0, 0);
    EXPECT_EQ(recorder.Calculated(), std::vector<ComFilterPicture*>{a.picture()});
    EXPECT_EQ(recorder.Count(kLedOn), 1u);
    EXPECT_EQ(a.picture()->GetJobState(), 0);
    EXPECT_EQ(DiffPixels(a.source.get(), a.picture()), "");

    // Nothing changed: drawing asks again without scheduling.
    a.picture()->DetectChanges();
    EXPECT_EQ(a.picture()->GetJobState(), 0);
}

TEST(FilterJobOrder, HigherPriorityFirstAndEqualPrioritiesInArrivalOrder) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    Scheduled a(recorder, {}), b(recorder, {}), c(recorder, {}), d(recorder, {});
    a.picture()->SetCalculatePriority(5);
    b.picture()->SetCalculatePriority(7);
    // Without the lock the thread could take a as soon as it is scheduled, before b with its
    // higher priority is on the list.
    ComFilterPicture::LockThread();
    for (Scheduled* s : {&a, &b, &c, &d}) s->picture()->DetectChanges();
    EXPECT_EQ(a.picture()->GetJobState(), 1);
    ComFilterPicture::UnlockThread();
    ComFilterPicture::JobThread::Start();
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 4));
    // b has priority 7 and a has 5. c and d were left at 0, so they follow in the order in which
    // they were scheduled.
    const std::vector<ComFilterPicture*> expected{b.picture(), a.picture(), c.picture(), d.picture()};
    EXPECT_EQ(recorder.Calculated(), expected);
}

TEST(FilterJobPreemption, RaisingAWaitingPictureAboveTheRunningOneStopsIt) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    Scheduled slow(recorder, {new HoldableFilter});
    Scheduled quick(recorder, {new IdentityFilter});
    auto* hold = slow.line.filter<HoldableFilter>(0);
    hold->Hold(true);
    slow.picture()->SetCalculatePriority(5);
    slow.picture()->DetectChanges();
    // The calculation must really be inside the filter before the next step; otherwise slow might
    // still be waiting and there would be nothing to pre-empt.
    ASSERT_TRUE(hold->WaitUntilEntered(1));

    quick.picture()->DetectChanges();
    EXPECT_EQ(quick.picture()->GetJobState(), 1) << "priority 0 does not pre-empt 5";
    // 7 is above the running 5, so slow is stopped inside its held filter and quick is calculated
    // first. The hold is still on, so only the stop can have freed the thread.
    quick.picture()->SetCalculatePriority(7);
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(recorder.Calculated(), std::vector<ComFilterPicture*>{quick.picture()});

    // The stopped picture was put back and is calculated again.
    ASSERT_TRUE(hold->WaitUntilEntered(2));
    // The second run is held as well until this line. Two entries but one completed blit show that
    // the first run never finished.
    hold->Hold(false);
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 2));
    EXPECT_EQ(recorder.Calculated().back(), slow.picture());
    EXPECT_EQ(hold->BlitCount(), 1) << "the first pull was stopped";
}

TEST(FilterJobLock, LockChainOnTheCalculatingPictureReturnsAfterTheStop) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    Scheduled slow(recorder, {new HoldableFilter});
    auto* hold = slow.line.filter<HoldableFilter>(0);
    hold->Hold(true);
    slow.picture()->DetectChanges();
    ASSERT_TRUE(hold->WaitUntilEntered(1));

    // This blocks until the running calculation has stopped. The filter is still held, so the stop
    // and not a normal end lets the call return.
    slow.picture()->LockChain();
    // The thread goes on by itself, so the picture may be seen in either of two states here; the
    // test accepts both.
    const int state = slow.picture()->GetJobState();
    EXPECT_TRUE(state == 3 || state == 4) << state;
    EXPECT_EQ(hold->BlitCount(), 0);
    EXPECT_EQ(recorder.Count(kJobCalculated), 0u);

    // The hold has to go before the chain is unlocked, or the restarted calculation would be
    // caught in the filter again. No new DetectChanges is needed for that restart.
    hold->Hold(false);
    slow.picture()->UnlockChain(1);
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(hold->BlitCount(), 1);
    EXPECT_EQ(DiffPixels(slow.source.get(), slow.picture()), "");
}

TEST(FilterJobDelete, DeletingWhileCalculatingWaitsForTheStop) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    Scheduled slow(recorder, {new HoldableFilter});
    auto* hold = slow.line.filter<HoldableFilter>(0);
    hold->Hold(true);
    slow.picture()->DetectChanges();
    ASSERT_TRUE(hold->WaitUntilEntered(1));

    // The call returns only when the job thread has left the picture. The filter outlives the
    // picture, so its counters can still be read afterwards.
    slow.line.DeletePicture();
    EXPECT_EQ(hold->EnteredCount(), 1) << "a picture being deleted is not calculated again";
    EXPECT_EQ(hold->BlitCount(), 0);

    // The thread goes on with other pictures.
    Scheduled next(recorder, {});
    next.picture()->DetectChanges();
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(recorder.Calculated(), std::vector<ComFilterPicture*>{next.picture()});
}

TEST(FilterJobDelete, ScheduledPictureLeavesTheList) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    // Held by pointer so that it can be destroyed in the middle of the test, while its picture is
    // still on the list.
    auto doomed = std::make_unique<Scheduled>(recorder, std::vector<fixtures::StandInFilter*>{});
    Scheduled kept(recorder, {});
    ComFilterPicture::LockThread();
    doomed->picture()->DetectChanges();
    kept.picture()->DetectChanges();
    // The lock is still held here, so the thread cannot have begun this picture. Deleting it has
    // to take it off the list, or the thread would later use a dead pointer.
    doomed.reset();
    ComFilterPicture::UnlockThread();
    ComFilterPicture::JobThread::Start();
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(recorder.Calculated(), std::vector<ComFilterPicture*>{kept.picture()});
}

TEST(FilterJobRelease, ReleaseWhileScheduledOnlyMarksItPending) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    // Seed 9 gives other pixels than the first source's seed 0, so the comparisons below show
    // which source was used.
    PDibPicture* reloaded = MakeSource(6, 5, 9);
    recorder.SetHandler([&](COEvent* event) {
        // The calculated event reaches this handler too, and the cast to ReloadEventData is valid
        // only for the reload message.
        if (event->message == kJobReload) {
            *static_cast<ComFilterPicture::ReloadEventData*>(event->GetData())->ppSlot = reloaded;
        }
    });
    Scheduled a(recorder, {});
    ComFilterPicture::LockThread();
    a.picture()->DetectChanges();
    a.picture()->ReleasePicture();
    EXPECT_EQ(a.picture()->GetSrcPicPtr(), a.source.get()) << "the source stays while scheduled";
    ComFilterPicture::UnlockThread();
    ComFilterPicture::JobThread::Start();
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(recorder.Count(kJobReload), 0u);
    EXPECT_EQ(DiffPixels(a.source.get(), a.picture()), "");

    // The release was completed after the calculation: the next pull
    // fetches the source again.
    a.picture()->ForceCalc();
    EXPECT_EQ(recorder.Count(kJobReload), 1u);
    EXPECT_EQ(a.picture()->GetSrcPicPtr(), reloaded);
    EXPECT_EQ(DiffPixels(reloaded, a.picture()), "");
}

// A source that cannot be fetched parks the picture instead of retrying at
// once; a reload request schedules it again.
TEST(FilterJobRelease, FailedReloadWaitsForAReloadRequest) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    PDibPicture* delivered = MakeSource(4, 4);
    // Atomic because the handler can read it during a calculation on the job thread while the test
    // sets it.
    std::atomic<bool> answer{false};
    recorder.SetHandler([&](COEvent* event) {
        if (event->message == kJobReload && answer) {
            *static_cast<ComFilterPicture::ReloadEventData*>(event->GetData())->ppSlot = delivered;
        }
    });
    FilterLine line(
        new ComFilterPicture(-1, 4, 4, "job", recorder.dispatcher(), kJobReload, kJobCalculated, 0, 0, 0, 0, nullptr),
        {}, false);
    ComFilterPicture* picture = line.picture();
    picture->DetectChanges();
    ASSERT_TRUE(recorder.WaitFor(kJobReload, 1));
    ComFilterPicture::LockThread();  // returns once the failed calculation has ended
    // State 0 and not 1: the failed picture was not put back on the list, so it does not ask for
    // its source in a loop.
    EXPECT_EQ(picture->GetJobState(), 0);
    ComFilterPicture::UnlockThread();
    EXPECT_EQ(recorder.Count(kJobCalculated), 0u);

    // Set before the reload request, since that request schedules the picture at once and the
    // handler may run before the next line.
    answer = true;
    picture->ReloadPicOnNextBlit();
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));
    EXPECT_EQ(recorder.Count(kJobReload), 2u);
    EXPECT_EQ(picture->GetSrcPicPtr(), delivered);
}

TEST(FilterJobPassThrough, OneFilterIgnoredAsScaleFilterShowsTheSourceDirectly) {
    EventRecorder recorder(filtertest::TestDispatcher(), kJobCalculated);
    // An InvertFilter is used so that a filter applied by mistake would show as inverted pixels.
    Scheduled a(recorder, {new fixtures::InvertFilter}, 0, true);
    a.source->SetHotspot(2, 1);
    a.picture()->IgnoreScaleFilter(true);
    a.picture()->DetectChanges();
    // These checks need no wait: DetectChanges itself switches to showing the source, and no
    // buffer is allocated for a copy. Size and hotspot are then the source's own.
    EXPECT_FALSE(a.picture()->IsAllocated());
    EXPECT_EQ(a.picture()->GetPDibPicture(), a.source.get());
    EXPECT_EQ(a.picture()->GetXSize(), 6);
    EXPECT_EQ(a.picture()->GetHotX(), 2);
    ASSERT_TRUE(recorder.WaitFor(kJobCalculated, 1));

    // Drawn forward and mirrored through the source.
    PDibPicture target(24, 6, 5, 1, 1);
    // Drawing at (2, 1) with the hotspot at (2, 1) puts the picture's corner at (0, 0), so it
    // covers the 6 x 5 target exactly.
    a.picture()->Blit(&target, 2, 1, nullptr);
    EXPECT_EQ(DiffPixels(a.source.get(), &target), "");
    PDibPicture mirrored(24, 6, 5, 1, 1);
    a.picture()->BlitInv(&mirrored, 2, 1, nullptr);
    // Mirroring sends column x to 5 - x: source column 0 lands in column 5 and column 5 in column
    // 0.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(mirrored.GetDataRow(0, 5 - x)[0], a.source->GetDataRow(0, x)[0]);
}

}  // namespace
