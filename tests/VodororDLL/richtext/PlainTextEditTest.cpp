// Single-line entry fields on a real page, made by their declarations:
// the focus walk, numeric ranges and masks, and the keys.
#include "VodororDLL/richtext/PlainTextEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/ole/DataObject.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "Interfaces/AnimPageServices.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// The page's focused field is in sight.
class FocusPage : public testing_pages::ScriptScreenPage {
public:
    using ScriptScreenPage::ScriptScreenPage;
    // The page keeps the active field in m_edits; the pointer is null once the focus has been
    // dropped, as after Esc.
    TextEdit* CurrentEdit() const { return m_edits.m_pCurTextEdit; }
};

// These negative values travel in the lParam of a key message in place of a repeat count and say
// which modifier is held. Their sum, -3, means Ctrl and Shift together; a positive value is a
// count, so VK_RIGHT with 2 moves two characters.
constexpr long kCtrl = -1;
constexpr long kShift = -2;

// A page whose fields draw letters, digits and "-.*" 10 pixels wide; each
// field's text stands at (10, 20) and its caret 2 pixels right of it.
class FieldsPage : public testing::Test {
protected:
    // The glyphs go into the rig before the font is made from it, and the tile gets its name
    // before it joins the project, because the caret object refers to its picture by that name
    // only.
    FieldsPage() {
        for (const char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.*"))
            rig_.Add({c, 10, 8, 0, 0, 10});
        font_ = rig_.MakeFont();
        tile_.SetName("tile");
        project_->AddPicture(&tile_);
        auto* caret = new DynaObject("caret");
        caret->SetPosition(2, 0);
        caret->SetSeqName(new SimpString("tile"));
        page_.Script().AddObject(caret);
        // The clock starts at the value of now_, so that Elapse counts on from the time the page
        // already knows.
        animSetTime(1000);
    }
    // The project was given a pointer to the member tile_, which is destroyed before project_.
    // Taking the picture out here keeps the project from holding a dead pointer in between.
    ~FieldsPage() override {
        project_->RemovePicture(&tile_);
        animSetTime(0);
    }

    // The declaration of the field `name` showing `initial`, 200 pixels wide.
    DynaEdit* Declare(const std::string& name, const char* initial = "", short width = 200) {
        // The field finds its text by name, so text and field share a derived name, such as fText
        // for f. The initial content is set through the page, after both declarations have been
        // added to the script.
        const std::string textName = name + "Text";
        auto* text = new DynaText(textName.c_str());
        text->SetPos(10, 20);
        text->SetFont(font_);
        page_.Script().AddText(text);
        auto* field = new DynaEdit(name.c_str());
        field->SetText(new SimpString(textName.c_str()));
        field->SetCaret("caret");
        field->SetMaxwidth(width);
        page_.Script().AddEdit(field);
        page_.Text(textName.c_str(), initial);
        return field;
    }
    // Open makes the field live if needed and gives it the focus. Use Live to look without
    // changing anything: it gives null for a field that is declared but was not made yet.
    PlainTextEdit* Open(const char* name) { return dynamic_cast<PlainTextEdit*>(page_.Edit(name)); }
    PlainTextEdit* Live(const char* name) { return dynamic_cast<PlainTextEdit*>(page_.SearchEdit(name)); }

    // The value of data goes out as the lParam, so 1 is a single key press and kCtrl or kShift a
    // modified one. The result and the handled flag are separate answers; pass handledOut to see
    // the second.
    static int Key(PlainTextEdit* field, unsigned key, long data = 1, bool* handledOut = nullptr) {
        bool handled = false;
        const int result = field->DispatchKeyboardMessage(WM_KEYDOWN, key, static_cast<LPARAM>(data), handled);
        if (handledOut != nullptr) *handledOut = handled;
        return result;
    }
    // The cast to unsigned char keeps characters above 127 from turning into huge key codes by
    // sign extension. Only the handled flag comes back, not the result.
    static bool Char(PlainTextEdit* field, char c, long data = 1) {
        bool handled = false;
        field->DispatchKeyboardMessage(WM_CHAR, static_cast<unsigned char>(c), static_cast<LPARAM>(data), handled);
        return handled;
    }
    // Refused characters pass unnoticed here, so callers compare the text afterwards.
    static void Type(PlainTextEdit* field, const char* text) {
        for (; *text != '\0'; ++text) Char(field, *text);
    }
    // This is the text as it was typed, even when it is out of range. GetText on the same field
    // may differ: after 55 in a range from 1000000000 it gives the minimum, while this gives 55.
    static std::string Typed(PlainTextEdit* field) { return static_cast<const char*>(field->GetTypedText()); }
    // The characters the field shows now, from its cells.
    static std::string Shown(PlainTextEdit* field) {
        std::string shown;
        // The cells hold what is drawn, not what was typed: under the mask * they are stars, and
        // under a date mask they include the dots.
        const EditTextOnButton::CharData& cells = field->GetCharData();
        for (POSITION at = cells.GetHeadPosition(); at != nullptr;)
            shown += static_cast<char>(cells.GetNext(at)->m_nSpare);
        return shown;
    }
    TextEdit* Focused() { return page_.CurrentEdit(); }
    // The clock is moved before the timers are checked, and both get the same time, so a timer
    // that is due sees the moment it was due for.
    void Elapse(DWORD ms) {
        now_ += ms;
        animSetTime(now_);
        page_.CheckTimers(now_);
    }

    testing_fonts::PictureFontRig rig_{false};
    Font* font_ = nullptr;
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
    // The page is built from project_.get(), so it must stay declared after project_; it is then
    // also destroyed first.
    FocusPage page_{project_.get(), "Fields"};
    DWORD now_ = 1000;
};

// ---- Focus -------------------------------------------------------------------------------

TEST_F(FieldsPage, TabWithoutANextFieldIsLeftUnhandledAndTheWheelAlways) {
    // No next field is declared, so Tab has nowhere to go and is left to the caller, with the
    // focus unchanged.
    Declare("f", "abc");
    PlainTextEdit* f = Open("f");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(Char(f, '\t'));
    EXPECT_EQ(Focused(), f);
    bool handled = false;
    // The wheel distance stands in the high word of wParam; 120 is one notch.
    EXPECT_EQ(f->DispatchMouseWheelMessage(120 << 16, 0, handled), 0);
    EXPECT_FALSE(handled);
}

TEST_F(FieldsPage, TabWalksToTheNextEnabledFieldActivatingItAllSelected) {
    // The two fields form a ring, f to g and back to f. Only f is opened, so the walk itself has
    // to make g.
    Declare("f", "abc")->SetNextEntryField(new SimpString("g"), false);
    Declare("g", "xyz")->SetNextEntryField(new SimpString("f"), false);
    PlainTextEdit* f = Open("f");
    ASSERT_EQ(Live("g"), nullptr);
    EXPECT_TRUE(Char(f, '\t'));
    PlainTextEdit* g = Live("g");
    ASSERT_NE(g, nullptr) << "a field never activated is made";
    EXPECT_EQ(Focused(), g);
    // The first number is the caret, the second the other end of the selection: 0 and 3 select the
    // whole of xyz.
    EXPECT_EQ(g->GetFocus(), (std::pair<int, int>{0, 3}));

    // The ring's other member disabled: the focus stays.
    f->Disable();
    EXPECT_EQ(Focused(), g);
    // The walk goes from g to the disabled f and back to g, where it ends. Tab still counts as
    // handled, unlike in a field without a next one.
    EXPECT_TRUE(Char(g, '\t'));
    EXPECT_EQ(Focused(), g);
}

TEST_F(FieldsPage, ACycleOfDisabledFieldsThatMissesTheStartEnds) {
    // The walk from f runs g, h, g, h and never meets f again, so stopping only at the starting
    // field would loop forever.
    Declare("f")->SetNextEntryField(new SimpString("g"), false);
    Declare("g")->SetNextEntryField(new SimpString("h"), false);
    Declare("h")->SetNextEntryField(new SimpString("g"), false);
    // Fields are opened first because only a live one can be disabled here; f is opened last so
    // that it has the focus when Tab comes.
    Open("g")->Disable();
    Open("h")->Disable();
    PlainTextEdit* f = Open("f");
    EXPECT_TRUE(Char(f, '\t'));
    EXPECT_EQ(Focused(), f);
}

// ---- Ranges and masks ------------------------------------------------------------------------

TEST_F(FieldsPage, ARangeCompletesTypedDigitsToItsMinimum) {
    // The lone 1 is below 100, so zeros are appended until it reaches the range. They stay
    // selected, so the next digits overwrite them and 1, 2, 3 ends as 123.
    Declare("f")->SetRange(100, 999);
    PlainTextEdit* f = Open("f");
    Char(f, '1');
    EXPECT_EQ(Typed(f), "100");
    EXPECT_EQ(f->GetFocus(), (std::pair<int, int>{1, 3})) << "the appended 00 selected";
    Type(f, "23");
    EXPECT_EQ(Typed(f), "123");

    // Home and then Shift+End select the whole text, so the 1 replaces 123 and is completed to 100
    // again.
    Key(f, VK_HOME);
    Key(f, VK_END, kShift);
    Char(f, '1');
    Key(f, VK_BACK);
    EXPECT_EQ(Typed(f), "") << "Backspace right after the 1 takes the 00 too";

    // No completion beyond the maximum, counted in 64 bits.
    Declare("g")->SetRange(1000000000, 2147483647);
    // Appending zeros to 55 gives 550000000, still too small, and then 5500000000, which is too
    // large. Cut to 32 bits that would be 1205032704, which lies inside the range and would
    // wrongly be accepted.
    PlainTextEdit* g = Open("g");
    Type(g, "55");
    EXPECT_EQ(Typed(g), "55");
    EXPECT_EQ(g->GetFocus(), (std::pair<int, int>{2, 2}));
    // The value handed out is already the minimum, although the typed 55 still stands in the
    // field.
    EXPECT_EQ(std::string(g->GetText()), "1000000000");
}

TEST_F(FieldsPage, ARangeCorrectsTheTextTwoSecondsAfterTheLastRedrawOrOnLeaving) {
    Declare("f")->SetRange(10, 20);
    Declare("g");
    PlainTextEdit* f = Open("f");
    // The 1 is completed to 10 and Backspace takes both digits, so the active field is empty while
    // GetText already answers with the minimum.
    Char(f, '1');
    Key(f, VK_BACK);
    EXPECT_EQ(Typed(f), "");
    EXPECT_EQ(std::string(f->GetText()), "10");
    // 1999 and 1 milliseconds meet the limit of 2000 exactly, from both sides.
    Elapse(1999);
    EXPECT_EQ(Typed(f), "");
    Elapse(1);
    EXPECT_EQ(Typed(f), "10") << "an empty active field shows its minimum";

    // The order matters: the case that leaves the field comes last, so that f is inactive for the
    // check behind the loop.
    const struct {
        bool leave;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        Open("f");
        // End and then Shift+Home select the 10 left by the step before, so the 5 replaces it
        // instead of being added.
        Key(f, VK_END);
        Key(f, VK_HOME, kShift);
        Char(f, '5');
        EXPECT_EQ(Typed(f), "5") << "50 is past the maximum: no completion";
        if (c.leave) {
            Open("g");
        } else {
            Elapse(1000);
            Char(f, 'x');  // refused: no redraw, the timer keeps running
            // Together with the second before the refused x this makes 2000 ms. Had the x
            // restarted the timer, 1000 ms would still be missing.
            Elapse(1000);
        }
        EXPECT_EQ(Typed(f), "10") << (c.leave ? "on leaving" : "after 2000 ms");
        EXPECT_EQ(f->GetFocus(), (std::pair<int, int>{0, 0}));
    }

    // An inactive field is corrected at once.
    f->SetText("3");
    EXPECT_EQ(Typed(f), "10");
}

TEST_F(FieldsPage, ANegativeMinimumWithZeroBelowGivesZero) {
    // -9 is below the minimum of -5, but the correction goes to 0, which lies within the range,
    // and not to -5. As before, GetText gives the corrected value at once and the field shows it
    // after two seconds.
    Declare("f")->SetRange(-5, 100);
    PlainTextEdit* f = Open("f");
    Type(f, "-9");
    EXPECT_EQ(Typed(f), "-9");
    EXPECT_EQ(std::string(f->GetText()), "0");
    Elapse(2000);
    EXPECT_EQ(Typed(f), "0");
}

TEST_F(FieldsPage, MasksFilterAndFormatTyping) {
    // The beep counter runs on through the whole process, so only differences from this starting
    // value mean anything.
    const int beeps = platform::HeadlessBeepCount();
    // The column text is the content without the mask's own characters, shown is what is drawn.
    // For 99.99.9999, typing 1205 keeps 1205 and draws 12.05. with a dot after each full group.
    // Characters the mask does not admit vanish silently, as the g under HH; only the fourth digit
    // under 999 beeps, because the field is full.
    const struct {
        const char* mask;
        const char* typed;
        const char* text;
        const char* shown;
        int beeps;
    } cases[] = {
        {"*", "cx", "cx", "**", 0},
        {"+ABC", "abd", "AB", "AB", 0},
        {"~b", "abc", "ac", "ac", 0},
        {"999", "1234", "123", "123", 1},
        {"99.99.9999", "1205", "1205", "12.05.", 0},
        {"HH", "fg", "f", "f", 0},
        {"-99", "-1", "-1", "-1", 0},
    };
    int n = 0;
    int expectedBeeps = beeps;
    for (const auto& c : cases) {
        // Each mask gets a field of its own, so no text or mask carries over from the case before.
        const std::string name = "f" + std::to_string(n++);
        Declare(name, "");
        PlainTextEdit* f = Open(name.c_str());
        f->SetMask(c.mask);
        Type(f, c.typed);
        expectedBeeps += c.beeps;
        EXPECT_EQ(std::string(f->GetText()), c.text) << c.mask;
        EXPECT_EQ(Shown(f), c.shown) << c.mask;
        EXPECT_EQ(platform::HeadlessBeepCount(), expectedBeeps) << c.mask;
    }
}

TEST_F(FieldsPage, CopyFromAStarFieldBeepsAndLeavesTheClipboard) {
    // The clipboard is shared and may hold text already; it is emptied so that finding no text
    // later proves that nothing was copied.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    Declare("f", "secret");
    PlainTextEdit* f = Open("f");
    f->SetMask("*");
    const int beeps = platform::HeadlessBeepCount();
    Key(f, 'A', kCtrl);
    Key(f, 'C', kCtrl);
    Key(f, 'X', kCtrl);
    // Copy and cut beep once each, selecting all does not; the cut also leaves the text in place.
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 2);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(std::string(f->GetText()), "secret");

    // Without the mask the selection goes through the clipboard.
    f->SetMask("");
    Key(f, 'A', kCtrl);
    Key(f, 'X', kCtrl);
    EXPECT_EQ(std::string(f->GetText()), "");
    // The cut emptied the field, and the first paste leaves the caret behind the pasted word, so
    // the second one appends to it.
    Key(f, 'V', kCtrl);
    Key(f, 'V', kCtrl);
    EXPECT_EQ(std::string(f->GetText()), "secretsecret");
}

// ---- Keys ----------------------------------------------------------------------------------

TEST_F(FieldsPage, BackspaceAtTheStartMovesBackOnlyWithFlow) {
    Declare("g", "xy");
    DynaEdit* declaration = Declare("f", "abc");
    // A fresh field normally starts with its whole text selected, and Backspace would delete it.
    // Starting in insert mode puts the caret at the start instead, which is the position under
    // test.
    declaration->SetStartWithInsert();
    PlainTextEdit* g = Open("g");
    PlainTextEdit* f = Open("f");
    Key(f, VK_BACK);
    EXPECT_EQ(Typed(f), "abc");
    EXPECT_EQ(Focused(), f);

    // The live field is removed so that Open makes a new one from the changed declaration. The
    // true passed next is what lets Backspace cross into the previous field.
    page_.KillEdit("f");
    declaration->SetPrevEntryField(new SimpString("g"), true);
    f = Open("f");
    bool handled = false;
    EXPECT_EQ(Key(f, VK_BACK, 1, &handled), 1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Typed(f), "abc");
    EXPECT_EQ(Focused(), g);
    // Going back leaves nothing selected, unlike Tab, which selects all of the field it enters.
    EXPECT_EQ(g->GetFocus(), (std::pair<int, int>{2, 2})) << "the caret at the end";
}

TEST_F(FieldsPage, EscRestoresTheCommittedTextAndDropsTheFocusWithoutShift) {
    Declare("f", "abc");
    PlainTextEdit* f = Open("f");
    Type(f, "x");
    Key(f, VK_ESCAPE, kShift);
    EXPECT_EQ(Typed(f), "abc");
    EXPECT_EQ(Focused(), f);

    // The restored text is no longer selected and the caret is at its start, so yz goes in front
    // of abc instead of replacing it.
    Type(f, "yz");
    bool handled = false;
    EXPECT_EQ(Key(f, VK_RETURN, 1, &handled), 0) << "the page runs the Enter sequence";
    EXPECT_TRUE(handled);
    // The q comes after Enter, so Esc takes back only the q.
    Type(f, "q");
    Key(f, VK_ESCAPE);
    EXPECT_EQ(Typed(f), "yzabc") << "Enter committed the text";
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(Key(f, 'a'), 0) << "a field without the focus takes nothing";
}

TEST_F(FieldsPage, AFreshFieldIsReplacedByTheFirstCharacterAndAFullOneBeeps) {
    Declare("f", "abc");
    PlainTextEdit* f = Open("f");
    // The whole text is still selected, so the x takes its place.
    Char(f, 'x');
    EXPECT_EQ(Typed(f), "x");

    DynaEdit* limited = Declare("g", "abc");
    limited->SetMaxChars(3);
    limited->SetStartWithInsert();
    PlainTextEdit* g = Open("g");
    const int beeps = platform::HeadlessBeepCount();
    // The field already holds its three characters and nothing is selected, so the d is refused
    // with a beep.
    Key(g, VK_END);
    Char(g, 'd');
    EXPECT_EQ(Typed(g), "abc");
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 1);
    // Shift+Left selects the c; putting d in its place keeps the length at three, so the limit
    // does not object.
    Key(g, VK_LEFT, kShift);
    Char(g, 'd');
    EXPECT_EQ(Typed(g), "abd") << "replacing a selection passes";
}

// The page component's paste types the text in at the caret: a line feed
// after a carriage return is dropped, other control characters become
// blanks (which this font lacks, so they are skipped like any character the
// field cannot show), the mask filters, and a full field beeps and stops.
TEST_F(FieldsPage, APasteFromThePageComponentTypesAtTheCaret) {
    DynaEdit* limited = Declare("f", "ab");
    limited->SetMaxChars(6);
    limited->SetStartWithInsert();
    Declare("d", "");
    PlainTextEdit* f = Open("f");
    ASSERT_NE(f, nullptr);
    auto* component = new COAnimPage(nullptr, &page_, false);
    IAnimPageObjects* objects = nullptr;
    component->QueryInterface(IID_IAnimPageObjects, reinterpret_cast<void**>(&objects));
    ASSERT_NE(objects, nullptr);

    // With the caret at the start, the pasted characters end up before ab.
    Key(f, VK_HOME);
    const int beeps = platform::HeadlessBeepCount();
    // The line break becomes one blank and the tab another, and both are skipped. Then x, y, z and
    // u fill the field from two characters to six, v beeps, and w is not tried, which is why there
    // is one beep and not two.
    objects->EditTextPaste("f", "x\r\ny\tzuvw");
    EXPECT_EQ(Typed(f), "xyzuab") << "typed at the caret until the field was full";
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 1);

    // An unknown name and a field that was declared but not opened are both passed over; pasting
    // does not make a field.
    objects->EditTextPaste("nofield", "q");
    objects->EditTextPaste("d", "q");
    EXPECT_EQ(page_.SearchEdit("d"), nullptr) << "a field that is not live takes nothing";
    objects->Release();
}

TEST_F(FieldsPage, ArrowsMoveByCharactersAndWords) {
    Declare("f", "ab cd.ef");
    PlainTextEdit* f = Open("f");
    // In each pair the caret comes first and the fixed end of the selection second. In ab cd.ef,
    // Ctrl+Right goes from 2 to the start of cd at 3 and then to the dot at 5. Shift+Right moves
    // only the caret, giving 6 and 5, and Ctrl+Shift+Left takes it back to 3 with 5 kept.
    const struct {
        unsigned key;
        long data;
        std::pair<int, int> focus;
    } steps[] = {
        {VK_HOME, 1, {0, 0}},     {VK_RIGHT, 2, {2, 2}},  {VK_RIGHT, kCtrl, {3, 3}}, {VK_RIGHT, kCtrl, {5, 5}},
        {VK_RIGHT, kShift, {6, 5}}, {VK_LEFT, 1, {5, 5}}, {VK_LEFT, -3, {3, 5}},     {VK_END, 1, {8, 8}},
    };
    for (const auto& s : steps) {
        Key(f, s.key, s.data);
        EXPECT_EQ(f->GetFocus(), s.focus) << s.key << " " << s.data;
    }
}

TEST_F(FieldsPage, CtrlShiftACyclesTheCaseAndDisablingPassesTheFocusOn) {
    Declare("f", "ab cd")->SetNextEntryField(new SimpString("g"), false);
    Declare("g", "xy");
    PlainTextEdit* f = Open("f");
    for (const char* expected : {"Ab Cd", "AB CD", "ab cd"}) {
        // -3 is kCtrl and kShift together. The third press brings back the spelling of the start.
        Key(f, 'A', -3);
        EXPECT_EQ(Typed(f), expected);
    }
    f->Disable();
    EXPECT_FALSE(f->IsEnabled());
    // Live is used because Open would give g the focus itself and so hide whether disabling f did.
    EXPECT_EQ(Focused(), Live("g"));
    EXPECT_EQ(Key(f, 'A', kCtrl), 0) << "a disabled field has lost the focus";
}

TEST_F(FieldsPage, AScrollingFieldKeepsTheCaretInItsWindow) {
    // At 10 pixels a character, the 50-pixel window has room for five of the twenty typed.
    Declare("f", "", 50)->SetAutoHScroll();
    PlainTextEdit* f = Open("f");
    // The text starts at 10 and the caret picture stands 2 pixels to its right, so the caret may
    // lie from 12 to 62, both included.
    const int base = 10 + 2;
    for (int i = 0; i < 20; ++i) {
        Char(f, static_cast<char>('a' + i));
        const int x = f->GetCaretObject()->GetCurrentPosition().x;
        EXPECT_GE(x, base) << i;
        EXPECT_LE(x, base + 50) << i;
    }
    EXPECT_EQ(Typed(f).size(), 20u);
    EXPECT_LE(Shown(f).size(), 5u);
    EXPECT_EQ(Shown(f).back(), 't') << "the text scrolled left";
}

}  // namespace
