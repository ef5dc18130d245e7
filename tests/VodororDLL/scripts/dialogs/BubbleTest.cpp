// Bubbles on pages: showing with and without text delay, lines against text
// objects, replacing texts, hiding to the to-die sequence or at once, the
// shown state per page and its end with the page, and the archives of the
// project's bubbles and the page's bubble declarations and commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptRunFixture.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// The fixture gives the declaration this depth, and the screen helper picks the bubble pictures
// out by it. Another object at the same depth would be counted as a bubble picture.
constexpr short kBubbleZ = 5;

class BubbleScreen : public LiveScreen16M {
public:
    explicit BubbleScreen(Page* page) : LiveScreen16M(nullptr, 200, 200, page) { AllocateBitmap(); }
    std::vector<TextObject*> Texts() const {
        std::vector<TextObject*> texts;
        // GetNext returns the current entry and moves the position on. The texts come out in list
        // order, and the tests compare them with the bubble's lines in that order.
        for (POSITION pos = m_TextObjects.GetHeadPosition(); pos != nullptr;)
            texts.push_back(static_cast<TextObject*>(m_TextObjects.GetNext(pos)));
        return texts;
    }
    // The bubble pictures (the text objects' own objects lie above them).
    std::vector<ActiveObject*> Pictures() const {
        std::vector<ActiveObject*> pictures;
        for (const auto& [z, object] : GetObjects()) {
            if (z == kBubbleZ) pictures.push_back(object);
        }
        return pictures;
    }
};

// A page with a screen of its own, which it deletes as a page does, after
// the page-end notice.
class BubblePage : public Page {
public:
    // The base gets null for nearly everything. The script and the screen are set in the body, so
    // the screen is built when the page's base part already exists.
    BubblePage(Project* project, DynaPage* script)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        m_pDynaPage = script;
        m_pScreen = new BubbleScreen(this);
    }
    // The script belongs to the fixture, not to the page. Clearing the pointer here, before the
    // base destructor runs, means that the base finds no script.
    ~BubblePage() override { m_pDynaPage = nullptr; }

    BubbleScreen& Screen() const { return *static_cast<BubbleScreen*>(m_pScreen); }
    // One turn's timers at the time.
    void Turn(DWORD now) {
        // The clock is set before the timers are checked, and it stays there afterwards. A command
        // executed after Turn(1100) therefore counts its delay from 1100.
        animSetTime(now);
        CheckTimers(now);
    }
    std::size_t TimerCount() const { return m_timers.m_Timers.size(); }
};

// A project bubble "tip" with three lines, placed as "b" at (10, 20) by the
// page script; the page has a screen of its own.
class Bubbles : public script_tests::ScriptRun {
protected:
    // The pool receives the addresses of two fixture members, so the sequence names "appear" and
    // "die" lead to pictures that the tests can compare by pointer.
    Bubbles() {
        project_->GetPicturePool()->emplace("appear", &appear_);
        project_->GetPicturePool()->emplace("die", &die_);
        declaration_->SetBubble(new SimpString("tip"));
        declaration_->SetPos(10, 20);
        declaration_->SetZOrder(kBubbleZ);
        // The declaration is handed to the script here. The fixture keeps its raw pointer to
        // change or deactivate it and never deletes it.
        script_.AddBubble(declaration_);
        // The letters go in before the font is made, and every line built by DeclareTip uses that
        // font.
        testing_fonts::AddCodeLetters(letters_);
        font_ = letters_.MakeFont();
    }

    // Adds a project bubble whose line i lies at offset (i, 10 * i), with alignment 1 and no
    // maximum width. With three lines the offsets are (1, 10), (2, 20) and (3, 30). An empty
    // sequence name means that there is none.
    void DeclareTip(const char* appear, const char* toDie, int32_t delay, int lines = 3, const char* name = "tip") {
        auto* tip = new Bubble(name, appear, toDie, delay);
        for (int i = 1; i <= lines; ++i)
            tip->AddLine(new BubbleLine(font_, static_cast<short>(i), static_cast<short>(10 * i),
                                        static_cast<TextObjectNS::Alignment>(1), 0));
        project_->AddBubble(tip);
    }
    // A command showing "b" with the texts, the second one at offset (5, 7).
    static std::unique_ptr<DynaBubbleCom> Command(std::initializer_list<const char*> texts, const char* name = "b") {
        auto command = std::make_unique<DynaBubbleCom>(new SimpString(name));
        short offset = 0;
        for (const char* text : texts) {
            command->AddLine(new DynaBubbleComLine(new SimpString(text), offset, static_cast<short>(offset * 7 / 5)));
            offset = static_cast<short>(offset == 0 ? 5 : 0);
        }
        return command;
    }
    // Gives one entry for each text object, not for each visible text: an object without text
    // reads back as an empty string, so the length shows how many objects exist.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (TextObject* text : screen_->Texts()) texts.push_back(testing_fonts::DrawnText(text->GetPicture()));
        return texts;
    }

    // Letters one pixel wide: a shown text reads back from its picture.
    testing_fonts::PictureFontRig letters_{false};
    Font* font_ = nullptr;
    // The order of the members matters: the page is built from the project and the script, so both
    // come before it, and it is destroyed before them.
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture appear_{4, 4, 1, 2, 3, 0};
    UniPicture die_{4, 4, 4, 5, 6, 0};
    DynaPage script_{"P"};
    DynaBubble* declaration_ = new DynaBubble("b");
    std::unique_ptr<BubblePage> page_ = std::make_unique<BubblePage>(project_.get(), &script_);
    // Points into the current page. A test that replaces the page must set this again before it
    // calls Shown().
    BubbleScreen* screen_ = &page_->Screen();
};

// With delay 0 the texts are set before Execute returns. A command on a bubble that is already
// open only refills the existing text objects, which the comparison of the object pointers proves.
TEST_F(Bubbles, WithoutDelayTheTextsShowDuringTheCommandAndASecondCommandReplacesThem) {
    DeclareTip("appear", "die", 0);
    auto first = Command({"one", "two"});
    first->Execute(page_.get(), nullptr);
    ASSERT_EQ(screen_->Pictures().size(), 1u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "two", ""})) << "the third text object is emptied";
    const std::vector<TextObject*> texts = screen_->Texts();
    EXPECT_EQ(texts[1]->GetActiveObject()->GetNextPosition(0), CPoint32(16, 47))
        << "placed at the bubble's position plus the line's (12, 40), moved by the command line's offset (5, 7), "
           "centred (3 pixels wide)";

    // Texts go to lines by position. The bubble has three lines, so the fourth text has nowhere to
    // go and is dropped.
    auto again = Command({"a", "b", "c", "surplus"});
    again->Execute(page_.get(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(screen_->Texts(), texts) << "the same text objects";
    EXPECT_EQ(screen_->Pictures().size(), 1u) << "no new picture";
}

// The text objects exist from the first command on but stay empty until the timer fires. The clock
// starts at 1000, so a delay of 300 is due at 1300.
TEST_F(Bubbles, ADelayShowsTheTextsWhenItsTimerFires) {
    DeclareTip("appear", "", 300);
    auto first = Command({"one"});
    auto second = Command({"two"});
    auto third = Command({"three"});
    first->Execute(page_.get(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
    second->Execute(page_.get(), nullptr);  // only the lines change while the timer runs
    // One unit before the timer is due, so nothing may show yet.
    page_->Turn(1299);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
    page_->Turn(1300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"two", "", ""}));
    // The delay timer works once: after firing it is gone from the page's list.
    EXPECT_EQ(page_->TimerCount(), 0u);

    // The timer has fired: a later command on the open bubble shows at once.
    third->Execute(page_.get(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"three", "", ""}));
}

TEST_F(Bubbles, AStaleDelayTimerShowsNothingOnANewShowing) {
    DeclareTip("", "", 300);
    auto first = Command({"one"});
    first->Execute(page_.get(), nullptr);
    // Hiding leaves the first timer, due at 1300, behind. The next two steps show the bubble again
    // at 1100, so that the old timer fires in the middle of the new wait.
    declaration_->Deactivate(page_.get());
    page_->Turn(1100);
    first->Execute(page_.get(), nullptr);  // a new showing with a timer of its own, due at 1400
    // Only the old timer is due here. If it acted on the new showing, "one" would appear 100 too
    // early.
    page_->Turn(1300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""})) << "the first showing's timer finds nothing";
    page_->Turn(1400);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "", ""}));
}

// The texts go at once in both rounds. The picture is settled in the next animation cycle: it
// changes to the to-die sequence if the bubble names one, and otherwise leaves the screen.
TEST_F(Bubbles, HidingPlaysTheToDieSequenceOrKillsThePictureAndDeletesTheTexts) {
    for (const bool withToDie : {true, false}) {
        SCOPED_TRACE(withToDie ? "to-die sequence" : "none");
        // The project still holds the first round's bubble, so the second round needs a name of
        // its own. The declaration is then pointed at that name.
        const char* tip = withToDie ? "tip" : "tip without to-die";
        DeclareTip("appear", withToDie ? "die" : "", 0, 3, tip);
        declaration_->SetBubble(new SimpString(tip));
        auto command = Command({"one"});
        command->Execute(page_.get(), nullptr);
        ASSERT_EQ(screen_->Pictures().size(), 1u);
        // Kept so that the test can tell a picture that changed its sequence from a new object put
        // in its place.
        ActiveObject* picture = screen_->Pictures()[0];

        declaration_->Deactivate(page_.get());
        EXPECT_TRUE(screen_->Texts().empty()) << "the texts are killed";
        // Deactivate alone doesn't finish the picture. One cycle has to run before its new
        // sequence, or its removal, can be seen.
        screen_->AnimationCycle(nullptr, 1);
        if (withToDie) {
            ASSERT_EQ(screen_->Pictures(), std::vector<ActiveObject*>{picture});
            EXPECT_EQ(picture->GetCurrentPic(), &die_);
            // The test ends the to-die picture by hand instead of playing it out. A further cycle
            // then takes it off the screen.
            VodororKillActObj(picture);
            screen_->AnimationCycle(nullptr, 2);
        }
        EXPECT_TRUE(screen_->Pictures().empty());
        // Hiding a bubble that is already hidden must change nothing, so scripts needn't check
        // first.
        declaration_->Deactivate(page_.get());  // hidden: nothing
        ActiveObject::ClearFree();
    }
}

// The to-die name "die" has no effect here: with no appear sequence there is no picture that could
// play it.
TEST_F(Bubbles, WithoutAppearSequenceOnlyTheTextsShow) {
    DeclareTip("", "die", 0, 2);
    auto command = Command({"one", "two"});
    command->Execute(page_.get(), nullptr);
    EXPECT_TRUE(screen_->Pictures().empty());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "two"}));
    // The bubble is still open, so the same command reuses its two text objects. A second set
    // would make the count 4.
    command->Execute(page_.get(), nullptr);
    EXPECT_EQ(screen_->Texts().size(), 2u) << "showing again builds no second set of texts";
}

// Three lookups fail in turn: the project bubble, the page script's declaration and the appear
// picture. The screen must stay empty after each of them.
TEST_F(Bubbles, WhatCannotBeFoundShowsNothing) {
    auto unknown = Command({"one"}, "unknown");
    auto command = Command({"one"});
    command->Execute(page_.get(), nullptr);  // no project bubble "tip"
    unknown->Execute(page_.get(), nullptr);
    // Now the bubble exists, but its appear sequence names an unknown picture. Unlike an empty
    // sequence name, which still shows the texts, this shows nothing at all.
    DeclareTip("no such picture", "", 0);
    command->Execute(page_.get(), nullptr);
    EXPECT_TRUE(screen_->Texts().empty());
    EXPECT_TRUE(screen_->GetObjects().empty());
}

// The declaration and the command live on in the script and the test while the page goes, so the
// state of the showing has to end with the page.
TEST_F(Bubbles, APageThatEndsDropsItsBubblesAndAnotherPageBuildsAnew) {
    DeclareTip("appear", "", 0);
    auto command = Command({"one"});
    command->Execute(page_.get(), nullptr);
    // The bubble is still open here on purpose: no Deactivate comes first, so the end of the page
    // has to do the clearing.
    page_.reset();  // deletes the texts (a leak shows under the sanitizers)

    // The new page may even get the old one's address. Any state left over would then pass for an
    // open bubble, and no new text objects would be built.
    page_ = std::make_unique<BubblePage>(project_.get(), &script_);
    // The old pointer went with the old page, and Shown() reads through this one.
    screen_ = &page_->Screen();
    BubblePage* other = page_.get();
    command->Execute(other, nullptr);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "", ""}));
    declaration_->Deactivate(other);
    EXPECT_TRUE(screen_->Texts().empty());
    screen_->AnimationCycle(nullptr, 1);
    ActiveObject::ClearFree();
}

// Each round builds three text objects and one picture, then drops them. Any left behind would add
// up over the hundred rounds and be seen at the end.
TEST_F(Bubbles, ShowingAndHidingAHundredTimesLeavesNoTextObject) {
    DeclareTip("appear", "", 0);
    auto command = Command({"one", "two"});
    for (int i = 0; i < 100; ++i) {
        command->Execute(page_.get(), nullptr);
        declaration_->Deactivate(page_.get());
        // One cycle per round removes the hidden picture. The time passed in rises from 1 to 100,
        // so it never repeats.
        screen_->AnimationCycle(nullptr, static_cast<DWORD>(i + 1));
    }
    EXPECT_TRUE(screen_->Texts().empty());
    EXPECT_TRUE(screen_->GetObjects().empty());
    ActiveObject::ClearFree();
}

// An open bubble uses the lines of the command that showed it. A command deleted during the delay
// must take them back, or the timer would read freed lines.
TEST_F(Bubbles, ACommandThatGoesLeavesItsBubbleWithoutLines) {
    DeclareTip("", "", 300);
    auto command = Command({"one"});
    command->Execute(page_.get(), nullptr);
    command.reset();
    page_->Turn(1300);  // the timer finds no lines
    // The three text objects from the showing remain and are only left empty.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
}

// ---- Archives and script text ---------------------------------------------------

TEST(BubbleArchive, AVersion1BubbleHasNoNameOrSequences) {
    testing_projects::ArchiveText b;
    for (int32_t delay : {300, 0}) {
        b.Object("Bubble");
        b.Word(1);  // before every bubble of version 1
        b.Dword(static_cast<unsigned>(delay));
        // The line's own version word is 1 too and comes before each line. Then follow a null
        // font, the offsets 3 and 4, alignment 2 and width 80. No count was written, so the null
        // after the line ends the list.
        b.Object("BubbleLine");
        b.Word(1);
        b.Null().Word(3).Word(4).Word(2).Word(80);
        b.Null();
    }
    doubles::Loading in(b.str());
    auto first = testsupport::ReadOwned<Bubble>(in.ar());
    auto second = testsupport::ReadOwned<Bubble>(in.ar());
    for (Bubble* bubble : {first.get(), second.get()}) {
        EXPECT_STREQ(bubble->GetName(), "");
        EXPECT_TRUE(bubble->IsNamed(""));
        EXPECT_STREQ(bubble->GetSequenceName(), "");
        EXPECT_STREQ(bubble->GetToDieSequenceName(), "");
        ASSERT_EQ(bubble->GetLineList()->GetCount(), 1);
        const auto* line = static_cast<BubbleLine*>(bubble->GetLineList()->GetHead());
        EXPECT_EQ(std::vector<int>({line->GetXOffset(), line->GetYOffset(), static_cast<int>(line->GetAlign()),
                                    line->GetMaxwidth()}),
                  (std::vector<int>{3, 4, 2, 80}));
    }
    EXPECT_EQ(first->GetTextDelay(), 300);
}

// The same bubble is stored twice to check that the archive keeps its identity, and the
// declaration and the command are compared through their script text.
TEST(BubbleArchive, BubblesDeclarationsAndCommandsRoundTrip) {
    Bubble bubble("tip", "appear", nullptr, 250);
    bubble.AddLine(new BubbleLine(nullptr, 1, 2, static_cast<TextObjectNS::Alignment>(2), 90));
    DynaBubble declaration("b");
    declaration.SetBubble(new SimpString("tip"));
    // The group name doesn't appear in the dumped text, so the comparisons with expectedText say
    // nothing about it.
    declaration.SetGroupName(new SimpString("g"));
    declaration.SetPos(-3, 4);
    declaration.SetZOrder(7);
    DynaBubbleCom command(new SimpString("b"));
    command.AddLine(new DynaBubbleComLine(new SimpString("one"), 0, 0));
    command.AddLine(new DynaBubbleComLine(new SimpString("two"), 5, -7));
    const std::string expectedText = "Bubble(\"b\") =\r\n\tBubble(\"tip\"),\r\n\tPos(-3, 4),\r\n\tZOrder(7)\r\n\r\n";
    EXPECT_EQ(std::string(declaration.DumpSource()), expectedText);
    // The offset of a text is written only where it isn't zero: "one" at (0, 0) stands alone,
    // while "two" carries its (5, -7).
    EXPECT_EQ(std::string(command.DumpSource()), "Bubble(\"b\", \"one\", \"two\"(5, -7))");
    // Parts that were never set are left out, down to the comma, so a bare declaration dumps as
    // its head and an empty line.
    EXPECT_EQ(std::string(DynaBubble("e").DumpSource()), "Bubble(\"e\") =\r\n\r\n");

    const std::string bytes =
        doubles::Stored([&](CArchive& ar) { ar << &bubble << &bubble << &declaration << &command; });
    doubles::Loading in(bytes);
    auto loaded = testsupport::ReadOwned<Bubble>(in.ar());
    // A raw pointer, because the second read gives the object that loaded already owns. A second
    // owner would delete it twice.
    CObject* again = nullptr;
    in.ar() >> again;
    EXPECT_EQ(again, loaded.get());
    auto loadedDeclaration = testsupport::ReadOwned<DynaBubble>(in.ar());
    auto loadedCommand = testsupport::ReadOwned<DynaBubbleCom>(in.ar());
    EXPECT_TRUE(loaded->IsNamed("tip"));
    EXPECT_STREQ(loaded->GetSequenceName(), "appear");
    EXPECT_EQ(loaded->GetTextDelay(), 250);
    ASSERT_EQ(loaded->GetLineList()->GetCount(), 1);
    EXPECT_EQ(static_cast<BubbleLine*>(loaded->GetLineList()->GetHead())->GetMaxwidth(), 90);
    EXPECT_EQ(std::string(loadedDeclaration->DumpSource()), expectedText);
    EXPECT_EQ(std::string(loadedCommand->DumpSource()), std::string(command.DumpSource()));
}

// Version 4 has a sequence before the name and one more word after the depth. Both must be read
// past, though neither is kept.
TEST(BubbleArchive, OldDeclarationsDropTheirSequenceAndExtraWord) {
    testing_projects::ArchiveText b;
    for (const char* name : {"x", "y"}) {
        b.Object("DynaBubble");
        b.Version("DynaBubble", 4);  // read once: 4 is above the per-object limit
        b.Object("DynaSeq");
        b.Version("DynaSeq", 2).Null();  // an empty sequence, dropped
        b.Name(name);
        b.Null();  // no bubble name
        // Position (1, 2), depth 3 and then the extra word. The marker 0xBEEF must not turn up in
        // the dumped text.
        b.Word(1).Word(2).Word(3).Word(0xBEEF);
    }
    doubles::Loading in(b.str());
    auto first = testsupport::ReadOwned<DynaBubble>(in.ar());
    auto second = testsupport::ReadOwned<DynaBubble>(in.ar());
    EXPECT_EQ(std::string(first->DumpSource()), "Bubble(\"x\") =\r\n\tPos(1, 2),\r\n\tZOrder(3)\r\n\r\n");
    // The second name comes out right only if the first object's extra word was consumed.
    // Otherwise reading would go on two bytes too early.
    EXPECT_TRUE(second->IsNamed("y"));
}

TEST(BubbleArchive, VersionsOutsideTheirRangesAreRefused) {
    const std::pair<const char*, int> refused[] = {{"Bubble", 0},           {"Bubble", 4},     {"BubbleLine", 0},
                                                   {"BubbleLine", 3},       {"DynaBubble", 0}, {"DynaBubble", 8},
                                                   {"DynaBubbleComLine", 3}};
    for (const auto& [cls, version] : refused) {
        SCOPED_TRACE(std::string(cls) + " " + std::to_string(version));
        testing_projects::ArchiveText b;
        b.Object(cls);
        // Nothing follows the version word. The refusal must therefore come before any field is
        // read, or the archive would run out and raise a different exception.
        b.Word(static_cast<unsigned>(version));
        EXPECT_THROW(doubles::LoadObject<CObject>(b.str()), CNotSupportedException);
    }
}

}  // namespace
