// The control and timing commands: page-function calls through the
// component and the class records, waiting calls, the commands' effects on
// the page, their script text and their archives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/doubles/ScriptedRunnableDouble.h"
#include "tests/VodororDLL/scripts/ScriptRunFixture.h"
#include "tests/VodororDLL/support/OldCommandArchives.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using script_tests::Mark;
using script_tests::Marked;
using script_tests::Marks;
using script_tests::ScriptPage;
using script_tests::Seq;
using testsupport::Bytes;
using testsupport::ClassRecord;

// ---- Page classes with script functions -------------------------------------

// What the page functions were called with.
std::vector<std::string>& Called() {
    // The list is built on the first call and lives as long as the program, so all tests here
    // share it. It has to be emptied before each test, or the exact comparisons would see calls of
    // an earlier one.
    static std::vector<std::string> called;
    return called;
}

// The base class has a procedure "Proc", a value function "Value" (its
// parameter as a number) and a waitable function "Hold", which keeps the
// trigger; the derived class adds nothing.
class BasePage : public ScriptPage {
public:
    // The parameter is appended as it comes, so it must not be null here or in Value. Hold is the
    // function that accepts a call without a parameter.
    void Proc(const char* parameter) { Called().push_back(std::string("Proc ") + parameter); }
    LONG Value(const char* parameter) {
        Called().push_back(std::string("Value ") + parameter);
        // The number returned is what the call may wait for: "200" gives a wait of 200 ms, while
        // "-5" gives -5, which is below zero and lets the sequence go on at once.
        return std::atoi(parameter);
    }
    // Only the pointer is kept and nothing is written through it, so the waiting sequence stays
    // where it is until RaiseHeld is called.
    void Hold(const char* parameter, int* trigger) {
        Called().push_back(std::string("Hold ") + (parameter != nullptr ? parameter : "(null)"));
        held = trigger;
    }
    // Raises the trigger a waitable function kept, as its event source does.
    void RaiseHeld() {
        *held = 1;
        // The trigger is written before the page is told, so it already reads 1 when the page acts
        // on the notice. The sequence itself goes on in a later Turn.
        CallBackSerializerTriggered();
    }
    // Null until Hold has run, and not owned by the page. RaiseHeld writes through it without a
    // check, so a test has to make sure that Hold was reached first.
    int* held = nullptr;
};

// Shares nothing with BasePage but the function name "Hold". The same command can thus be shown to
// find a different function on a page of another class.
class OtherPage : public ScriptPage {
public:
    void Hold(const char*, int* trigger) {
        Called().push_back("Other");
        *trigger = 1;  // at once
    }
};

// The cast turns a member function of BasePage into the general page function type. Calling it is
// defined only on an object that really is a BasePage, so this record may be handed out only by
// classes derived from it. The same holds for the other nodes and their classes.
PageFuncNode procNode = {.m_pszName = "Proc", .m_pFunction = static_cast<PageFunction>(&BasePage::Proc)};
PageValueFuncNode valueNode = {.m_pszName = "Value", .m_pFunction = static_cast<PageValueFunction>(&BasePage::Value)};
PageEventFuncNode holdNode = {.m_pszName = "Hold", .m_pFunction = static_cast<PageEventFunction>(&BasePage::Hold)};
PageEventFuncNode otherHold = {.m_pszName = "Hold", .m_pFunction = static_cast<PageEventFunction>(&OtherPage::Hold)};
PageListNode recordBase = {
    .m_pszName = "BasePage", .m_pFuncs = &procNode, .m_pValueFuncs = &valueNode, .m_pEventFuncs = &holdNode};
// Has no function lists of its own, only the link to its base record. Each function found for a
// DerivedPage therefore proves that the search climbs to the base.
PageListNode recordDerived = {.m_pszName = "DerivedPage", .m_pBase = &recordBase};
PageListNode recordOther = {.m_pszName = "OtherPage", .m_pEventFuncs = &otherHold};

class DerivedPage : public BasePage {
public:
    // Ties the class to its record. Without this override the functions above would be listed but
    // not reachable from the page.
    PageListNode* GetPageListNode() override { return &recordDerived; }
};

class DerivedOtherPage : public OtherPage {
public:
    PageListNode* GetPageListNode() override { return &recordOther; }
};

// Returns a bare pointer that the caller must give to an owner, either a sequence or a unique_ptr.
// Without a parameter SetCallParm is not called at all, which is a state of its own: the script
// text is then Call(f), without a second argument.
DynaCall* Call(const char* name, const char* parameter = nullptr) {
    auto* call = new DynaCall(name);
    if (parameter != nullptr) call->SetCallParm(new SimpString(parameter));
    return call;
}

// Unlike Call, this passes the parameter on even when it is null, so the page function receives a
// null pointer and records "Hold (null)".
DynaWaitCall* WaitCall(const char* name, const char* parameter = nullptr) {
    auto* call = new DynaWaitCall(name);
    call->SetCallParm(parameter);
    return call;
}

// Rewrites "X" into "Y", as a clone rewrites its names.
struct ButtonRenamer : DynaCloneHandler {
    // Hands out the handler's own button, which lets a test give the clone an Out sequence
    // different from the one of the button stored in the command.
    DynaButton* GetDynaButton() override { return &button; }
    CString StringReplace(CString text) override {
        text.Replace("X", "Y");
        return text;
    }
    DynaButton_Scripted button;
};

class Calls : public script_tests::ScriptRun {
protected:
    // The fixture's own setup runs first, then the shared call list is emptied, so each test
    // starts with no recorded calls.
    void SetUp() override {
        ScriptRun::SetUp();
        Called().clear();
    }
};

TEST_F(Calls, AComponentAnswerIsTheWaitAndTheClassIsNotAsked) {
    // The component answers "Value" with 150, while the class function would return 7 for the same
    // parameter. The length of the wait therefore tells which of the two was asked.
    doubles::ScopedRunnableAnswers script({.numberCalls = {{"Value", 150}}});
    DerivedPage page;
    doubles::AddScriptedRunnable(page);
    auto sequence = Seq({Call("Value", "7"), new Mark("A")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{150});
    // The sequence started at 1000, so a wait of 150 ms ends at 1150. The turn at 1149 checks that
    // it does not end a millisecond early.
    page.Turn(1149);
    EXPECT_EQ(Marked(), "");
    page.Turn(1150);
    EXPECT_EQ(Marked(), "A");
    EXPECT_TRUE(Called().empty());
    EXPECT_EQ(doubles::Runnable().offered, std::vector<std::string>{"Value(7)"});
}

TEST_F(Calls, BaseRecordsAreSearchedAndOnlyValuesFromZeroUpWait) {
    DerivedPage page;
    ButtonRenamer clone;
    // A procedure, a value of -5 and a missing function go on at once; the
    // parameter is rendered through the handler.
    platform::DebugMonitorCapture monitor;
    // Traced: "X1" reaches Proc as "Y1", -5 does not wait, f is only reported, and "A" is marked,
    // all within Execute. Value then returns 200, so "B" has to wait until 1000 + 200 = 1200.
    auto sequence =
        Seq({Call("Proc", "X1"), Call("Value", "-5"), Call("f"), new Mark("A"), Call("Value", "200"), new Mark("B")});
    sequence->Execute(&page, &clone, DynaSeq::kPage);
    EXPECT_EQ(Called(), (std::vector<std::string>{"Proc Y1", "Value -5", "Value 200"}));
    EXPECT_EQ(Marked(), "A");
    // Stops the test if the count is wrong, because the next check reads the first entry.
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0], (platform::DebugMonitorCapture::Entry{
                                        "VodororDLL_Error", "Dynacall: Function f not found, call ignored"}));
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{200});
    page.Turn(1200);
    EXPECT_EQ(Marked(), "A B");
}

TEST_F(Calls, AWaitingCallGoesOnWhenItsTriggerIsRaisedAndCountsFromThere) {
    DerivedPage page;
    // The DynaWait behind the waiting call shows from which moment later times are counted, which
    // the marks alone could not tell.
    auto sequence = Seq({WaitCall("Hold", "p"), new Mark("A"), new DynaWait(100), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Called(), std::vector<std::string>{"Hold p"});
    ASSERT_NE(page.held, nullptr);
    // Four seconds pass without the trigger being raised, and nothing moves: a waiting call has no
    // time limit of its own here.
    page.Turn(5000);
    EXPECT_EQ(Marked(), "");

    page.RaiseHeld();
    // The call goes on in this turn, so the wait of 100 ms runs from 6000 and ends at 6100.
    // Counted from the start at 1000 it would long be over, and "B" would be marked together with
    // "A".
    page.Turn(6000);
    EXPECT_EQ(Marked(), "A");
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{100});  // from the moment it went on
    page.Turn(6100);
    EXPECT_EQ(Marked(), "A B");
}

TEST_F(Calls, AWaitingCallResolvesOnEachPageAndThroughTheComponent) {
    // The same command on a page of another class finds that class's
    // function, which raises the trigger at once.
    auto sequence = Seq({WaitCall("Hold"), new Mark("A")});
    DerivedPage first;
    sequence->Execute(&first, nullptr, DynaSeq::kPage);
    DerivedOtherPage second;
    sequence->Execute(&second, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Called(), (std::vector<std::string>{"Hold (null)", "Other"}));
    // Only the second page is turned. The first is still waiting on a trigger that nobody raises,
    // so just one "A" appears, although both pages ran the sequence.
    second.Turn(1000);
    EXPECT_EQ(Marked(), "A");

    // A component that takes the call holds the trigger: here it writes 1.
    doubles::ScopedRunnableAnswers script({.numberCalls = {{"Hold", 1}}});
    DerivedPage third;
    doubles::AddScriptedRunnable(third);
    sequence->Execute(&third, nullptr, DynaSeq::kPage);
    third.Turn(1000);
    EXPECT_EQ(Marked(), "A A");
    // Still the two calls from before: the component took the third call, so the class function
    // was not run as well.
    EXPECT_EQ(Called().size(), 2u);
}

TEST_F(Calls, AnUnknownWaitingCallWaitsUntilThePageDropsTheCallback) {
    // Held by pointer so that the page can be destroyed in the middle of the test, while the
    // sequence still exists.
    auto page = std::make_unique<DerivedPage>();
    platform::DebugMonitorCapture monitor;
    auto sequence = Seq({WaitCall("Nobody"), new Mark("A")});
    sequence->Execute(page.get(), nullptr, DynaSeq::kPage);
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0], (platform::DebugMonitorCapture::Entry{
                                        "VodororDLL_Error", "dynawcall Function Nobody not found, call ignored"}));
    page->Turn(9000);
    // Although the function is reported as ignored, the sequence does not go on: its continuation
    // is still stored long after the start. Only the end of the page removes it, and "A" is never
    // marked.
    EXPECT_EQ(DynaContinuations::Count(), 1u);
    page.reset();
    EXPECT_EQ(DynaContinuations::Count(), 0u);
    EXPECT_EQ(Marked(), "");
}

// ---- Commands on the page -------------------------------------------------------

// A page that records its navigation instead of leaving.
class NavigatingPage : public ScriptPage {
public:
    // A missing parameter is recorded as "(null)", since a null pointer must not be appended to a
    // string. This also keeps it apart from an empty parameter.
    int GotoGosubFilter(const char* page, const char* param) override {
        Called().push_back(std::string(page) + "|" + (param != nullptr ? param : "(null)"));
        return 1;
    }
    void Return(int code) override { Called().push_back("Return " + std::to_string(code)); }
    void UseScript(DynaPage* script) { m_pDynaPage = script; }
};

using Commands = Calls;

TEST_F(Commands, NavigationRadioCursorAndCancel) {
    // The page keeps only a pointer to this script, so the script is declared first: locals are
    // destroyed in reverse order, and the page is gone before its script.
    DynaPage script("P");
    // The names end in "Y", while the commands below use "X". The declarations are therefore found
    // only when the handler has rewritten the name, as in "rX" to "rY".
    auto* radio = new DynaRadio("rY");
    radio->AddButton("bY");
    script.AddRadio(radio);
    auto* member = new DynaButton_Scripted("bY");
    script.AddButton(member);
    NavigatingPage page;
    page.UseScript(&script);
    DynaButton_Scripted stored;
    ButtonRenamer clone;
    auto cancel = std::make_unique<DynaCancel>(DynaSeq::kMouseIn);
    cancel->SetDynaButton(&stored);

    // Both buttons get an Out sequence with its own mark, so the marks tell which button the
    // cancel command chose. release() passes ownership on to the button.
    clone.button.SetOutSeq(Seq({new Mark("clone out")}).release());
    stored.SetOutSeq(Seq({new Mark("stored out")}).release());

    platform::DebugMonitorCapture monitor;
    auto sequence =
        Seq({new DynaGosub("Next", "a"), new DynaGoto("Far", nullptr), new DynaReturn,
             new DynaRadioCom(new SimpString("rX")), new DynaCursorCom(new SimpString("cX")), cancel.release()});
    // The same sequence runs twice, first with the handler and then without. Each expectation
    // below therefore lists the results of the first run before those of the second.
    sequence->Execute(&page, &clone, DynaSeq::kPage);
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Called(),
              (std::vector<std::string>{"Next|a", "Far|(null)", "Return 0", "Next|a", "Far|(null)", "Return 0"}));
    // The radio group of the rendered name, once (without handler "rX" is
    // not declared).
    EXPECT_NE(page.GetOnButton("bY"), nullptr) << "the group's button";
    // Both entries are about cursors. The radio command of the second run names the undeclared
    // "rX" and adds no message of its own.
    ASSERT_EQ(monitor.Entries().size(), 2u);
    EXPECT_EQ(monitor.Entries()[0].second, "Cursor cY not found!");
    EXPECT_EQ(monitor.Entries()[1].second, "Cursor cX not found!");
    // Cancel(in): the Out sequence of the handler's button, else of the
    // stored one.
    EXPECT_EQ(Marked(), "clone out stored out");
}

// A sound output on the fake device and a wave collection with "beep".
class SoundCommands : public Calls {
protected:
    // A failed assertion here makes the test framework skip the test body, so no test runs without
    // its sound output. TearDown is still called.
    void SetUp() override {
        Calls::SetUp();
        ASSERT_TRUE(rig_.StartWithBeep());
    }
    void TearDown() override {
        // The collection is closed before the base fixture is taken down. The rig is a member and
        // goes last, when the fixture itself is destroyed.
        CloseWaveCollection();
        Calls::TearDown();
    }
    soundtest::SoundRig rig_;
};

TEST_F(SoundCommands, AWaitForASoundGoesOnWhenItEndsAndCountsFromThere) {
    ScriptPage page;
    auto wait = std::make_unique<DynaWaitSound>(new SimpString("beep"));
    wait->SetVolumeGroup(1);
    auto sequence = Seq({wait.release(), new Mark("A"), new DynaWait(50), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "");
    DWORD now = 1000;
    // Two clocks advance in each round, the sound clock by 200 and the page time by 10, until the
    // first mark appears. How many rounds this takes is not fixed, so the checks after it use the
    // page time reached and no constant.
    ASSERT_TRUE(soundtest::WaitFor([&] {
        soundtest::Now() = soundtest::Now() + 200;
        page.Turn(now += 10);
        return !Marks().empty();
    }));
    EXPECT_EQ(Marked(), "A");
    // The whole 50 ms are left at the turn in which the sound was found to have ended, so "B" is
    // due at that time plus 50.
    EXPECT_EQ(page.TimersLeft(), std::vector<DWORD>{50});
    page.Turn(now + 50);
    EXPECT_EQ(Marked(), "A B");
}

TEST_F(SoundCommands, StartAndStopSoundByTheRenderedName) {
    ScriptPage page;
    ButtonRenamer clone;
    auto start = std::make_unique<DynaStartSound>(new SimpString("beeX"));
    start->SetLooped(1);
    // The sequence is a temporary and is destroyed at the end of this statement. The count on the
    // next line thus also shows that the sound belongs to the page and not to the command that
    // started it.
    Seq({start.release(), new DynaStartSound(nullptr)})->Execute(&page, &clone, DynaSeq::kPage);
    EXPECT_EQ(page.SoundCount(), 1);  // "beeY"; a sound without name starts nothing
    auto stop = Seq({new DynaStopSound(new SimpString("beeX"))});
    // Without the handler the name stays "beeX", which matches no running sound, so the count
    // remains 1. The same command run with the handler looks for "beeY" and ends it.
    stop->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(page.SoundCount(), 1);
    stop->Execute(&page, &clone, DynaSeq::kPage);
    EXPECT_EQ(page.SoundCount(), 0);
}

// ---- Script text ------------------------------------------------------------------

TEST(DynaCommandSource, TextsOfTheCommands) {
    auto start = std::make_unique<DynaStartSound>(new SimpString("s"));
    start->SetVolumeGroup(3);
    start->SetLooped(1);
    auto waitSound = std::make_unique<DynaWaitSound>(new SimpString("w"));
    waitSound->SetVolumeGroup(2);
    // Each command is compared with the text at the same index below, so an entry added here needs
    // its text at the same place. The pairs with and without a parameter, channel or name show
    // which parts are left out when they are not set.
    const std::unique_ptr<DynaCom> commands[] = {
        std::move(start),
        std::make_unique<DynaStartSound>(nullptr),
        std::make_unique<DynaStopSound>(new SimpString("s")),
        std::unique_ptr<DynaCom>(Call("f")),
        std::unique_ptr<DynaCom>(Call("f", "a\tb")),
        std::unique_ptr<DynaCom>(WaitCall("g")),
        std::unique_ptr<DynaCom>(WaitCall("g", "p")),
        std::make_unique<DynaGosub>("Page", "x"),
        std::make_unique<DynaGoto>("Page", nullptr),
        std::make_unique<DynaReturn>(),
        std::make_unique<DynaWait>(-1),
        std::make_unique<DynaRadioCom>(new SimpString("r")),
        std::move(waitSound),
        std::make_unique<DynaWaitSound>(new SimpString("w")),
        std::make_unique<DynaCont>("obj"),
        std::make_unique<DynaCursorCom>(nullptr),
        std::make_unique<DynaStartSingleStep>(),
        std::make_unique<DynaStopSingleStep>(),
        std::make_unique<DynaSingleStep>(),
        std::make_unique<DynaCancel>(DynaSeq::kMouseIn),
        std::make_unique<DynaCancel>(DynaSeq::kClick),
    };
    // Call quotes its parameter and writes a tab as a backslash and a "t", while the waiting call
    // writes the parameter plainly, without quotes. A null name appears as an empty string in
    // quotes.
    const char* const texts[] = {
        "StartSound(\"s\", Channel(3), Looped)",
        "StartSound(\"\")",
        "StopSound(\"s\")",
        "Call(f)",
        "Call(f, \"a\\tb\")",
        "Wait(Call(g))",
        "Wait(Call(g,p))",
        "Gosub(Page, \"x\")",
        "Goto(Page)",
        "Return",
        "Wait(-1)",
        "Radio(\"r\")",
        "Wait(Sound(\"w\"), Channel(2))",
        "Wait(Sound(\"w\"))",
        "Cont(obj)",
        "Cursor(\"\")",
        "StartSingleStep",
        "StopSingleStep",
        "SingleStep",
        "Cancel(in)",
        "Cancel(unknown kind of sequence)",
    };
    // Stops the build when a command is added without its text or the other way round, so the loop
    // cannot run past the shorter array.
    static_assert(std::size(commands) == std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(std::string(commands[i]->DumpSource()), texts[i]);
}

// ---- Archives ---------------------------------------------------------------------

// Every command kind of this share with its fields set, stored and read back
// in one archive (each class's version word once), in the CAR and the CAS
// form; the script texts show the fields.
TEST(DynaCommandArchive, RoundTripsInBothForms) {
    const auto make = [] {
        auto sequence = std::make_unique<DynaSeq>();
        auto start = new DynaStartSound(new SimpString("s"));
        start->SetVolumeGroup(3);
        start->SetLooped(1);
        auto waitSound = new DynaWaitSound(new SimpString("w"));
        // A negative group checks that the sign survives storing and reading.
        waitSound->SetVolumeGroup(-2);
        // "Call" appears twice so that the second one is stored when its class is already known to
        // the archive. The sequence takes over each command created here.
        for (DynaCom* command : std::initializer_list<DynaCom*>{
                 Call("f", "p"), Call("f"), WaitCall("g", "q"), new DynaGosub("P", "x"), new DynaGoto("Q", nullptr),
                 new DynaReturn, start, new DynaStopSound(new SimpString("s")), new DynaWait(-7),
                 new DynaRadioCom(new SimpString("r")), waitSound, new DynaCont("o"), new DynaCursorCom(nullptr),
                 new DynaStartSingleStep, new DynaStopSingleStep, new DynaSingleStep,
                 new DynaCancel(DynaSeq::kRightClick)}) {
            sequence->AddCom(command);
        }
        return sequence;
    };
    auto sequence = make();
    const std::string expected(sequence->DumpSource());
    const std::string car = doubles::Stored([&](CArchive& ar) { ar << sequence.get(); });
    EXPECT_EQ(std::string(doubles::LoadObject<DynaSeq>(car)->DumpSource()), expected);

    // Storing and reading are passed as two functions, so that both happen inside the compact
    // round trip. The bytes stored above are in the other form and cannot be reused.
    testing_projects::CompactRoundTrip([&] { return doubles::Stored([&](CArchive& ar) { ar << sequence.get(); }); },
                                       [&](const std::string& bytes) {
                                           EXPECT_EQ(bytes.find("CObString"), std::string::npos);  // names are pooled
                                           EXPECT_EQ(std::string(doubles::LoadObject<DynaSeq>(bytes)->DumpSource()),
                                                     expected);
                                       });
}

// Commands of the old form in a sequence.
using testing_commands::NameObject;
using testing_commands::OldCommand;
using testing_commands::OldSequence;

TEST(DynaCommandArchive, OldVersions) {
    struct Case {
        std::string commandClass;
        std::string fields;
        std::string text;
    };
    const Case cases[] = {
        // A version-3 call: the parameter is a name, read into a plain string.
        {"DynaCall", Bytes({3, 0}) + NameObject("old") + Bytes({0x05, 0x80, 1}) + "f", "Call(f, \"old\")"},
        {"DynaCall", Bytes({4, 0, 0, 0}) + NameObject("f"), "Call(f, \"\")"},
        // Version 1: a wait for a sound without group, a radio group by name,
        // a cancel without button.
        {"DynaWaitSound", Bytes({1, 0}) + ClassRecord("SimpString") + Bytes({3, 0}) + NameObject("w"),
         "Wait(Sound(\"w\"))"},
        {"DynaRadioCom", Bytes({1, 0}) + NameObject("r"), "Radio(\"r\")"},
        {"DynaCancel", Bytes({1, 0, 0, 0}), "Cancel(in)"},
        {"DynaCancel", Bytes({2, 0, 0, 0, 2, 0}), "Cancel(unknown kind of sequence)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandClass);
        auto loaded = doubles::LoadObject<DynaSeq>(OldSequence(OldCommand(c.commandClass, c.fields)));
        // The sequence around the command adds the brackets, line ends and tabs, so each case
        // needs to state only the text of its single command.
        EXPECT_EQ(std::string(loaded->DumpSource()), "(\r\n\t\t" + c.text + "\r\n\t)");
    }

    // Versions outside each class's range.
    const std::pair<std::string, int> refused[] = {
        {"DynaCall", 2},       {"DynaCall", 6},     {"DynaWaitCall", 1},  {"DynaWaitCall", 4},  {"DynaGosub", 1},
        {"DynaGoto", 4},       {"DynaReturn", 0},   {"DynaReturn", 3},    {"DynaStopSound", 3}, {"DynaStartSound", 0},
        {"DynaWait", 3},       {"DynaRadioCom", 4}, {"DynaWaitSound", 0}, {"DynaWaitSound", 4}, {"DynaCont", 1},
        {"DynaSingleStep", 3}, {"DynaCancel", 0},   {"DynaCancel", 4},    {"DynaCursorCom", 2}};
    for (const auto& [commandClass, version] : refused) {
        SCOPED_TRACE(commandClass + " " + std::to_string(version));
        // Nothing but the version word is supplied, low byte first. The exception type matters: a
        // reader that accepted the version and then ran out of data would fail in another way, and
        // the test would notice.
        EXPECT_THROW(doubles::LoadObject<DynaSeq>(OldSequence(OldCommand(commandClass, Bytes({version, 0})))),
                     CNotSupportedException);
    }
}

}  // namespace
