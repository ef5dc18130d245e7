// The interpreter: timing from the start of a run, waits by kind and their
// cancellation, single stepping, continuation tokens, and the sequences'
// script text and archive.
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/interpreter/DynaContinuations.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptRunFixture.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using script_tests::Mark;
using script_tests::Marked;
using script_tests::Marks;
using script_tests::PumpWindowless;
using script_tests::ScriptPage;
using script_tests::Seq;
using testsupport::Bytes;
using testsupport::ClassRecord;

using Interpreter = script_tests::ScriptRun;

// The clock reads 1000 when Execute is called, so A is due at 1500 and B at 2000. Waits add up
// from that start rather than from the moment the previous command ran, and so one late timer does
// not push back the rest of the script.
TEST_F(Interpreter, TimesCountFromTheStartOfTheRun) {
    ScriptPage page;
    auto sequence = Seq({new DynaWait(500), new Mark("A"), new DynaWait(500), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{500});

    // The first timer is served late: A runs then, and B keeps its time.
    page.Turn(1700);
    ASSERT_EQ(Marked(), "A");
    EXPECT_EQ(Marks()[0].second, 1700u);
    // Counted from the start, 2000 - 1700 leaves 300. Restarting the second wait when A ran would
    // have left 500.
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{300});
    page.Turn(1999);
    EXPECT_EQ(Marked(), "A");
    page.Turn(2000);
    EXPECT_EQ(Marked(), "A B");

    // A step whose time has passed waits for the next timer check.
    Marks().clear();
    // This run starts at 2000, which makes C due at 2100 and D at 2200. The turn to 5000 is past
    // both, yet only C runs, and D gets a timer of 0 instead of following in the same check.
    auto late = Seq({new DynaWait(100), new Mark("C"), new DynaWait(100), new Mark("D")});
    late->Execute(&page, nullptr, DynaSeq::kPage);
    page.Turn(5000);
    EXPECT_EQ(Marked(), "C");
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{0});
    // The clock stands still here. The second check alone is enough to serve the timer of 0.
    page.Turn(5000);
    EXPECT_EQ(Marked(), "C D");
}

// Due times are unsigned 32-bit sums, so they must be compared by elapsed time and not by size.
// From 0xFFFFFF00, A falls due at 0 and B at 0x100, both numerically smaller than the start.
TEST_F(Interpreter, TimesWrapWithTheClock) {
    ScriptPage page;
    animSetTime(0xFFFFFF00u);
    auto sequence = Seq({new DynaWait(0x100), new Mark("A"), new DynaWait(0x100), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    page.Turn(0x00000050u);  // 0x150 later, across the wrap
    EXPECT_EQ(Marked(), "A");
    // The two waits make 0x200 and 0x150 has elapsed, which leaves 0xB0.
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{0xB0});
    page.Turn(0x100u);
    EXPECT_EQ(Marked(), "A B");
}

// Even a wait of zero breaks the run: B is held back when Execute returns. The turn to 1000 moves
// no time on, so it is the timer check itself that releases B.
TEST_F(Interpreter, WaitZeroGoesOnAtTheNextTimerCheck) {
    ScriptPage page;
    auto sequence = Seq({new Mark("A"), new DynaWait(0), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "A");
    page.Turn(1000);
    EXPECT_EQ(Marked(), "A B");
}

TEST_F(Interpreter, NegativeWaitGoesOnAfterTheMessagesQueuedBefore) {
    ScriptPage page;
    // Queued before the sequence runs, this message has to come out ahead of the one the negative
    // wait posts. A wait that continued at once, or jumped the queue, would change the order
    // checked below.
    PostMessageA(nullptr, WM_USER + 7, 0, 0);
    auto sequence = Seq({new Mark("A"), new DynaWait(-1), new Mark("B"), new DynaWait(200), new Mark("C")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "A");
    animSetTime(1150);
    // 0x404 is the message that the negative wait posts with a null window. Its lParam carries the
    // token of the waiting run, and handling it runs B.
    EXPECT_EQ(PumpWindowless(), (std::vector<UINT>{WM_USER + 7, 0x404}));
    EXPECT_EQ(Marked(), "A B");
    // The negative wait kept the start: C is due 200 ms after it.
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{50});
}

// The same script runs once as a click and once as a page run, to show that the kind passed to
// Execute decides whether DynaClickCancel can end it. X is due at 1300 and Y at 1600, and the
// cancel comes between them at 1450.
TEST_F(Interpreter, AClickWaitEndsWhenTheClickIsCancelled) {
    for (const DynaSeq::SeqKind kind : {DynaSeq::kClick, DynaSeq::kPage}) {
        SCOPED_TRACE(kind);
        Marks().clear();
        animSetTime(1000);
        ScriptPage page;
        DynaButton_Scripted button;
        // release() gives up the test's hold on the sequence before the button receives it. The
        // raw pointer is kept only to start the run.
        DynaSeq* sequence = Seq({new DynaWait(300), new Mark("X"), new DynaWait(300), new Mark("Y")}).release();
        button.SetClickSeq(sequence);
        sequence->Execute(&page, nullptr, kind);
        page.Turn(1300);
        EXPECT_EQ(Marked(), "X");
        // Only a click's wait counts as a timer that a click cancel may remove. The page run is
        // waiting for Y too, but it is not in this number.
        EXPECT_EQ(page.ClickCancelTimers(), kind == DynaSeq::kClick ? 1u : 0u);

        page.Turn(1450);
        page.DynaClickCancel(&button);
        page.Turn(1600);
        page.Turn(2000);
        // A click's run ends with its record; an init run is never cancelled.
        EXPECT_EQ(Marked(), kind == DynaSeq::kClick ? "X" : "X Y");
        // Both kinds end with no record, by different ways: the cancel drops the click's record,
        // while the page run uses its own up by reaching Y.
        EXPECT_EQ(DynaContinuations::Count(), 0u);
    }
}

TEST_F(Interpreter, ACancelCommandActsByItsKind) {
    ScriptPage page;
    DynaButton_Scripted button;
    DynaSeq* clicked = Seq({new DynaWait(300), new Mark("X")}).release();
    button.SetClickSeq(clicked);
    clicked->Execute(&page, nullptr, DynaSeq::kClick);

    // A right-click cancel and an unknown kind leave the click's wait.
    for (const DynaSeq::SeqKind kind : {DynaSeq::kRightClick, DynaSeq::kDrag, DynaSeq::kClick}) {
        auto cancel = std::make_unique<DynaCancel>(kind);
        // The command has to know its button, since the cancel is aimed at the waits of that
        // button's click.
        cancel->SetDynaButton(&button);
        // The temporary sequence lives to the end of this statement. That is long enough, as the
        // cancel acts within Execute and leaves nothing waiting.
        Seq({cancel.release()})->Execute(&page, nullptr, DynaSeq::kPage);
        EXPECT_EQ(page.ClickCancelTimers(), kind == DynaSeq::kClick ? 0u : 1u);
    }
    // X was due at 1300, so a wait that had survived the cancel would show here.
    page.Turn(1400);
    EXPECT_EQ(Marked(), "");
}

// DynaStartSingleStep halts the run and leaves the remaining commands pending on the page. Each
// DynaSingleStep, itself run from another sequence, then takes one command off that remainder
// until the stop command gives the run back to the timers.
TEST_F(Interpreter, SingleStepsRunOneCommandEachWithoutWaiting) {
    ScriptPage page;
    auto sequence = Seq({new DynaStartSingleStep, new DynaWait(1000), new Mark("A"), new DynaStopSingleStep,
                         new DynaWait(100), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_TRUE(page.HasSingleStep());

    // One sequence serves for all the steps, as executing it again starts it afresh.
    auto step = Seq({new DynaSingleStep});
    step->Execute(&page, nullptr, DynaSeq::kClick);  // passes the wait
    EXPECT_EQ(Marked(), "");
    EXPECT_TRUE(page.TimersLeft().empty());
    step->Execute(&page, nullptr, DynaSeq::kClick);
    EXPECT_EQ(Marked(), "A");

    // The stop: the rest runs with its waits, from now.
    animSetTime(3000);
    step->Execute(&page, nullptr, DynaSeq::kClick);
    EXPECT_FALSE(page.HasSingleStep());
    // Time is counted anew from the stop at 3000, so B is due at 3100. Measured from the first
    // start at 1000, the wait of 100 would have been over long ago.
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{100});
    page.Turn(3100);
    EXPECT_EQ(Marked(), "A B");
    EXPECT_EQ(Marks()[1].second, 3100u);

    // A step with nothing pending does nothing.
    step->Execute(&page, nullptr, DynaSeq::kClick);
    EXPECT_EQ(Marked(), "A B");
}

TEST_F(Interpreter, StartSingleStepLastLeavesNothingPendingAndANewStepReplacesTheOld) {
    ScriptPage page;
    // With no command behind the start, there is nothing to continue, and so neither a pending
    // step nor a record is made.
    auto last = Seq({new Mark("A"), new DynaStartSingleStep});
    last->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "A");
    EXPECT_FALSE(page.HasSingleStep());
    EXPECT_EQ(DynaContinuations::Count(), 0u);

    auto first = Seq({new DynaStartSingleStep, new Mark("B")});
    auto second = Seq({new DynaStartSingleStep, new Mark("C")});
    first->Execute(&page, nullptr, DynaSeq::kPage);
    second->Execute(&page, nullptr, DynaSeq::kPage);
    // The page holds one pending step. The second start drops the record of the first, so B is
    // lost and the step below runs C.
    EXPECT_EQ(DynaContinuations::Count(), 1u);
    page.PerformSingleStep();
    EXPECT_EQ(Marked(), "A C");
}

TEST_F(Interpreter, ForgedAndStaleTokensRunNothing) {
    ScriptPage page;
    auto sequence = Seq({new DynaWait(-1), new Mark("A")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    MSG message;
    // A window handle of -1 limits the search to messages posted without a window. Removing the
    // message keeps the token for the direct calls below, with no delivery by a message loop.
    ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0x404, 0x404, PM_REMOVE));
    const LPARAM token = message.lParam;

    // The forged values sit near the real token or at the ends of the range. token + 2^32 has the
    // same low 32 bits, so a lookup that cut the value down to a DWORD would take it for the real
    // one.
    for (const LPARAM forged : {LPARAM{0}, LPARAM{-1}, token + 1, token + (LPARAM{1} << 32),
                                static_cast<LPARAM>(std::numeric_limits<DWORD>::max())}) {
        DynaSeq::staticDelayedExecute(forged);
        DynaSeq::staticSingleStepExecute(forged);
        // The cancel entry needs the same check as the other two: a forged cancel that dropped the
        // real record would keep A from running below.
        DynaSeq::staticDelayedExecuteCancelled(forged);
    }
    EXPECT_EQ(Marked(), "");
    // The first call uses the record up, which is why the second, with the same value, finds
    // nothing and A is marked once.
    DynaSeq::staticDelayedExecute(token);
    DynaSeq::staticDelayedExecute(token);  // stale
    EXPECT_EQ(Marked(), "A");
}

TEST_F(Interpreter, RecordsGoWithTheirPageAndTheirSequence) {
    // A page that ends with a posted wait, a timer and a single step pending.
    auto sequence = Seq({new DynaWait(-1), new Mark("A")});
    auto timed = Seq({new DynaWait(10), new Mark("B")});
    auto stepped = Seq({new DynaStartSingleStep, new Mark("C")});
    auto page = std::make_unique<ScriptPage>();
    sequence->Execute(page.get(), nullptr, DynaSeq::kPage);
    timed->Execute(page.get(), nullptr, DynaSeq::kPage);
    stepped->Execute(page.get(), nullptr, DynaSeq::kPage);
    EXPECT_EQ(DynaContinuations::Count(), 3u);
    // Ending the page must drop all three records at once, whatever they wait for. A posted
    // message can't be called back from the queue, so its token has to lead nowhere.
    page.reset();
    EXPECT_EQ(DynaContinuations::Count(), 0u);
    PumpWindowless();  // the posted token is stale now
    EXPECT_EQ(Marked(), "");

    // A sequence released while its run waits: the timer's token finds
    // nothing.
    ScriptPage other;
    // The sequence can run again on another page although its first run was cut off. This time the
    // page stays and the sequence goes.
    timed->Execute(&other, nullptr, DynaSeq::kPage);
    timed.reset();
    EXPECT_EQ(DynaContinuations::Count(), 0u);
    other.Turn(2000);
    EXPECT_EQ(Marked(), "");
}

// A command that ends its page's run: the page is deleted while the run is
// under way.
class EndPage : public DynaCom {
public:
    // Holds a reference to the test's own pointer, not a copy of the page's address, so that
    // resetting it both deletes the page and leaves the test's pointer null. That pointer must
    // outlive the command.
    explicit EndPage(std::unique_ptr<ScriptPage>& page) : page_(page) {}
    void Execute(Page*, DynaCloneHandler*) override { page_.reset(); }
    ComType GetComType() const override { return kReturn; }

private:
    std::unique_ptr<ScriptPage>& page_;
};

// After EndPage the interpreter still has a raw pointer to a deleted page. It must notice this
// before the next command, or B would be marked and the wait would set a timer on a page that is
// gone.
TEST_F(Interpreter, ARunStopsWhenItsPageEnds) {
    auto page = std::make_unique<ScriptPage>();
    auto sequence = Seq({new Mark("A"), new EndPage(page), new Mark("B"), new DynaWait(10), new Mark("C")});
    sequence->Execute(page.get(), nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "A");
    EXPECT_EQ(page, nullptr);
}

TEST(DynaSeqArchive, SourceTextOfSequences) {
    DynaSeq empty;
    // With no commands, the line break and the tab before the closing bracket remain. Commands
    // stand one tab deeper, with a comma between them and none after the last.
    EXPECT_EQ(std::string(empty.DumpSource()), "(\r\n\t)");
    auto sequence = Seq({new DynaWait(5), new DynaSingleStep, new DynaCancel(DynaSeq::kMouseIn)});
    EXPECT_EQ(std::string(sequence->DumpSource()), "(\r\n\t\tWait(5),\r\n\t\tSingleStep,\r\n\t\tCancel(in)\r\n\t)");
    DynaNamedSeq named("Tick");
    named.AddCom(new DynaWait(-1));
    EXPECT_EQ(std::string(named.DumpSource()), "\"Tick\"(\r\n\t\tWait(-1)\r\n\t)");
    EXPECT_STREQ(DynaNamedSeq(nullptr).GetName(), "");
}

// Two named sequences in one archive: the version words of the sequence,
// the named sequence and each command class come once.
TEST(DynaSeqArchive, RoundTripCarriesEachVersionWordOnce) {
    const auto named = [](const char* name, int wait) {
        auto sequence = std::make_unique<DynaNamedSeq>(name);
        // SetSourcePos returns the command, so it can be passed on directly. The next command gets
        // no position, which the archive shows as four zero words.
        sequence->AddCom((new DynaWait(wait))->SetSourcePos(1, 2, 3, 4));
        sequence->AddCom(new DynaSingleStep);
        return sequence;
    };
    auto first = named("one", 10);
    auto second = named(nullptr, 20);
    const std::string bytes = doubles::Stored([&](CArchive& ar) {
        ar << first.get();
        ar << second.get();
    });
    const std::string command = Bytes({5, 0, 1, 0, 2, 0, 3, 0, 4, 0});  // DynaCom 5 and the position
    // The parts in order: sequence version 2, the Wait with its own version 2 and value 10, then
    // the SingleStep with a zero position and version 2. A zero word, the tag of a null object,
    // closes the list before named version 3 and the name. The DynaCom word 5 is missing at
    // SingleStep because the Wait already wrote it.
    const std::string expected = ClassRecord("DynaNamedSeq") + Bytes({2, 0}) + ClassRecord("DynaWait") + command +
                                 Bytes({2, 0, 10, 0, 0, 0}) + ClassRecord("DynaSingleStep") +
                                 Bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 0}) + Bytes({0, 0}) + Bytes({3, 0}) +
                                 ClassRecord("CObString") + Bytes({2, 0, 3}) + "one";
    ASSERT_GE(bytes.size(), expected.size());
    // Only the first sequence is compared byte for byte. The second follows it and is checked by
    // loading.
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);

    doubles::Loading in(bytes);
    DynaNamedSeq* loaded[2] = {};
    // Both must be read from the same archive: the second record lacks the version words and
    // relies on those read with the first.
    in.ar() >> loaded[0] >> loaded[1];
    std::unique_ptr<DynaNamedSeq> a(loaded[0]), b(loaded[1]);
    EXPECT_STREQ(a->GetName(), "one");
    EXPECT_STREQ(b->GetName(), "");
    EXPECT_EQ(std::string(b->DumpSource()), "\"\"(\r\n\t\tWait(20),\r\n\t\tSingleStep\r\n\t)");
}

TEST(DynaSeqArchive, RefusedArchives) {
    // The abstract command class itself.
    platform::RecordingMessageBoxes boxes;
    // The backend is declared after the recorder it points to, so it is taken down first.
    platform::ScopedMessageBoxBackend backend(&boxes);
    EXPECT_THROW(doubles::LoadObject<DynaSeq>(ClassRecord("DynaSeq") + Bytes({2, 0}) + ClassRecord("DynaCom")),
                 CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Object of pure virtual class DynaCom in archive");

    // Versions outside the ranges: sequence 0 and 3, named 1 and 4, command
    // 2 and 6.
    const std::string wait = Bytes({2, 0, 0, 0, 0, 0});
    // In the named cases the zero word closes an empty command list, because the named version is
    // stored behind the list.
    for (const std::string& bytes :
         {ClassRecord("DynaSeq") + Bytes({0, 0}), ClassRecord("DynaSeq") + Bytes({3, 0}),
          ClassRecord("DynaNamedSeq") + Bytes({2, 0, 0, 0, 1, 0}),
          ClassRecord("DynaNamedSeq") + Bytes({2, 0, 0, 0, 4, 0}),
          ClassRecord("DynaSeq") + Bytes({2, 0}) + ClassRecord("DynaWait") + Bytes({2, 0}) + wait,
          ClassRecord("DynaSeq") + Bytes({2, 0}) + ClassRecord("DynaWait") + Bytes({6, 0}) + wait}) {
        EXPECT_THROW(doubles::LoadObject<DynaSeq>(bytes), CNotSupportedException);
    }

    // A sequence owns its commands: one command twice is refused.
    const std::string twice = ClassRecord("DynaSeq") + Bytes({2, 0}) + ClassRecord("DynaReturn") + Bytes({3, 0, 2, 0}) +
                              Bytes({4, 0}) + Bytes({0, 0});
    // Caught by hand because the cause has to be read, which a check on the exception type alone
    // would not show.
    try {
        doubles::LoadObject<DynaSeq>(twice);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST(DynaSeqArchive, OldAndMemorySavedCommandsCarryNoPosition) {
    // Version 3 carries the word before every command and no position.
    const std::string old = ClassRecord("DynaSeq") + Bytes({1, 0}) + ClassRecord("DynaWait") + Bytes({3, 0, 1, 0}) +
                            Bytes({7, 0, 0, 0}) + Bytes({0x03, 0x80}) + Bytes({3, 0, 1, 0}) + Bytes({8, 0, 0, 0}) +
                            Bytes({0, 0});
    auto loaded = doubles::LoadObject<DynaSeq>(old);
    EXPECT_EQ(std::string(loaded->DumpSource()), "(\r\n\t\tWait(7),\r\n\t\tWait(8)\r\n\t)");

    // This setting is shared by all objects. It has to stay on through both the store and the
    // load, and go back to 0 so that later tests store positions again.
    DObject::SetMemSaved(1);
    auto sequence = Seq({(new DynaWait(9))->SetSourcePos(1, 2, 3, 4)});
    const std::string bytes = doubles::Stored([&](CArchive& ar) { ar << sequence.get(); });
    // Command version 5 is followed directly by the Wait's version 2 and the value 9. The position
    // 1, 2, 3, 4 was set, but its eight bytes are left out.
    EXPECT_EQ(bytes, ClassRecord("DynaSeq") + Bytes({2, 0}) + ClassRecord("DynaWait") +
                         Bytes({5, 0, 2, 0, 9, 0, 0, 0}) + Bytes({0, 0}));
    auto back = doubles::LoadObject<DynaSeq>(bytes);
    DObject::SetMemSaved(0);
    EXPECT_EQ(back->GetComCount(), 1);
}

}  // namespace
