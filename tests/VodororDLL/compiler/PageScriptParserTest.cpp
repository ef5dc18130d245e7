// The page-script grammar: declarations, values and command sequences read
// into the page model, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using compiler_tests::ParseRun;

// The commands of a sequence, in order.
struct SeqCommands : DynaSeq {
    // Deriving from DynaSeq lets this helper name the list even where it is protected. A null
    // sequence gives an empty vector. The pointers are borrowed from the sequence and must not be
    // deleted or used after it is gone.
    static std::vector<DynaCom*> Of(const DynaSeq* seq) {
        std::vector<DynaCom*> commands;
        if (seq == nullptr) return commands;
        // The list through a member pointer: no cast of the sequence.
        const CObList& list = seq->*(&SeqCommands::m_ComList);
        // GetNext returns the command at p and moves p on, which is why the loop header has no
        // step of its own.
        for (POSITION p = list.GetHeadPosition(); p != nullptr;) commands.push_back(static_cast<DynaCom*>(list.GetNext(p)));
        return commands;
    }
};

// Joins the source form of the commands with " | ", so CALL(f) followed by WAIT(500) gives
// "Call(f) | Wait(500)". A null or empty sequence gives an empty text.
std::string Dump(const DynaSeq* seq) {
    std::string text;
    for (DynaCom* command : SeqCommands::Of(seq)) text += (text.empty() ? "" : " | ") + std::string(command->DumpSource());
    return text;
}

// Gives each test a new project with one page to parse into, and helpers to look up what the parse
// made. State lasts for the whole test: a second Parse works on the same page, which several tests
// use to check replacing and keeping.
class PageScriptGrammar : public testing::Test {
protected:
    PageScriptGrammar() { project->AddPage(page); page->SetProject(project.get()); }

    // The parser is new for each call, but it starts on the fixture's first page even when an
    // earlier script has added further pages.
    ParseRun Parse(const std::string& text) {
        pages parser;
        parser.SetProject(project.get());
        parser.SetPage(page);
        return compiler_tests::Run(parser, text);
    }
    // Returns null for an unknown name. Since a later declaration can replace a button, call this
    // again after each Parse instead of keeping the pointer.
    DynaButton* Button(const char* name) {
        const auto found = page->QueryDynamicButtons()->find(name);
        return found != page->QueryDynamicButtons()->end() ? found->second : nullptr;
    }
    DynaObject* Object(const char* name) {
        const auto found = page->QueryDynamicObjects()->find(name);
        return found != page->QueryDynamicObjects()->end() ? found->second : nullptr;
    }
    // Lists the names in the order of the page's list, so the test on key sequences also checks
    // their order.
    std::vector<std::string> KeySeqNames() {
        std::vector<std::string> names;
        CObList* list = page->QueryDynamicKeySequences();
        for (POSITION p = list->GetHeadPosition(); p != nullptr;)
            names.emplace_back(static_cast<DynaNamedSeq*>(list->GetNext(p))->GetName());
        return names;
    }

    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    DynaPage* page = new DynaPage(nullptr);  // the project's
};

TEST_F(PageScriptGrammar, EofStartsANewPageOfTheProject) {
    // The pages are counted relative to this number, so the test does not depend on how many the
    // project begins with.
    const int before = project->GetPages()->GetCount();
    const ParseRun run = Parse("PAGE('p1') = INIT() EOF PAGE('p2') = CLICK()");
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_STREQ(page->GetPageName(), "p1");
    ASSERT_EQ(project->GetPages()->GetCount(), before + 1);
    // The new page is appended at the tail, while 'p1' went to the page the parser was given.
    auto* second = static_cast<DynaPage*>(project->GetPages()->GetTail());
    EXPECT_STREQ(second->GetPageName(), "p2");
    EXPECT_EQ(second->GetProject(), project.get());
    EXPECT_EQ(page->GetInitSequence(), nullptr) << "an empty form sets nothing";

    // Lower-case keywords are accepted too. The EOF at the end adds a page although no declaration
    // follows it, and that page has an empty name.
    const ParseRun trailing = Parse("page() = ignorekeyboard EOF");
    ASSERT_EQ(trailing.result, 0) << trailing.printed;
    ASSERT_EQ(project->GetPages()->GetCount(), before + 2);
    EXPECT_STREQ(static_cast<DynaPage*>(project->GetPages()->GetTail())->GetPageName(), "");
    EXPECT_TRUE(page->GetIgnoreKeyboard());
}

TEST_F(PageScriptGrammar, KeySequencesAreNamedByTextOrKeyBytes) {
    const ParseRun run = Parse("PAGE() = KEY 13(RETURN), KEY CHAR 65(RETURN), KEY 'F1'(RETURN), KEY(RETURN), KEY 'none'()");
    ASSERT_EQ(run.result, 0) << run.printed;
    // KEY 13 is stored as the byte 13 ('\r') followed by a byte 1, while KEY CHAR 65 is the
    // character 'A' alone. The KEY without a name goes to the page's own key sequence, and the
    // empty KEY 'none'() leaves no entry.
    EXPECT_EQ(KeySeqNames(), (std::vector<std::string>{"\r\x01", "A", "F1"}));
    EXPECT_NE(page->GetKeySequence(), nullptr);
}

TEST_F(PageScriptGrammar, AdjacentLiteralsJoinWithTheirEscapes) {
    // After C++ has read this literal the script still holds its own escapes: \x41 is hexadecimal
    // and \101 octal, both 'A', \9 gives a tab, \q just q, and \" a quote. The blank between two
    // literals does not stop them from joining.
    const ParseRun run = Parse("PAGE('a'\"b\\x41\"'c' \"\\101\\9\\q\\\"\") = IGNOREKEYBOARD");
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_STREQ(page->GetPageName(), "abAcA\tq\"");
}

TEST_F(PageScriptGrammar, NumbersAreWrappedThirtyTwoBitArithmetic) {
    struct Case {
        const char* expression;
        long value;
    };
    // Operators of equal rank go from left to right: 10-4-3 is 3, and 100/7*7 is 14*7 = 98.
    // Division truncates towards zero, so -7/2 is -3. 4294967297 is 2^32 + 1 and wraps to 1. The
    // minimum divided by -1 wraps back to the minimum, a division that would overflow in plain C++
    // int arithmetic.
    const Case cases[] = {
        {"640*2", 1280},           {"1+2*3", 7},        {"(1+2)*3", 9},         {"10-4-3", 3},
        {"-7/2", -3},              {"-(2+3)", -5},      {"4294967297", 1},      {"2147483647+1", -2147483647 - 1},
        {"-2147483648/-1", -2147483647 - 1},            {"100/7*7", 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // DELAY only carries the number out of the parser. Each round declares 'o' again on the
        // same page, so the check relies on the latest object being the one found.
        const ParseRun run = Parse(std::string("OBJECT('o') = DELAY(") + c.expression + ")");
        ASSERT_EQ(run.result, 0) << run.printed;
        ASSERT_NE(Object("o"), nullptr);
        EXPECT_EQ(Object("o")->GetDelay(), c.value);
    }
}

TEST_F(PageScriptGrammar, PageSettings) {
    const ParseRun run = Parse(
        "PAGE('p') = SIZE(640*2, 480), KEYSET(258), CLASS('cls'), COLOR(TRUE), VALUE('v', 5),\n"
        "  VALUE('r', RAND(1, 6)), CURSOR('unknown'), CANCELDRAG(), RIGHT CLICK(RETURN)");
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(page->GetXSize(), 1280);
    EXPECT_EQ(page->GetYSize(), 480);
    // Only the low byte of the key set is kept: 258 is 256 + 2, which leaves 2.
    EXPECT_EQ(page->GetKeySet(), 2);
    EXPECT_EQ(page->GetColorMode(), static_cast<DynaPage::ColorMode>(2));
    // An unknown cursor name leaves the cursor null and does not fail the parse.
    EXPECT_EQ(page->GetDynaCursor(), nullptr);
    ASSERT_EQ(page->QueryDynamicValues()->GetCount(), 2);
    // Values are kept in the order of the script, so the head is 'v'. Its constant can be read
    // with a null argument; 'r' is random and is only counted.
    auto* value = static_cast<DynaValue*>(page->QueryDynamicValues()->GetHead());
    EXPECT_STREQ(value->GetName(), "v");
    EXPECT_EQ(value->GetValue()->GetValue(nullptr), 5);
    EXPECT_NE(page->GetRClickSequence(), nullptr);
    // A second script changes the size of the same page: SCREEN replaces the width of 1280 by the
    // marker -1.
    EXPECT_EQ(Parse("PAGE() = SIZE(SCREEN)").result, 0);
    EXPECT_EQ(page->GetXSize(), -1);
}

TEST_F(PageScriptGrammar, ObjectAndButtonDeclarations) {
    const ParseRun run = Parse(
        "OBJECT('o') = ZORDER(BACKGROUND), POS(3, -4), DRAGABLE, TILED(5, 6)\n"
        "BUTTON('l') = DRAGABLE\n"
        "BUTTON('r') = RIGHT DRAGABLE RESTRICT(CTRL, SHIFT, 0, 90, 180) VISIBILITY(2), STEP(1, 2),\n"
        "  DOWN REPEAT(100, 50), (RETURN), RIGHT DOWN IGNORE, DRAGABLE(1, 2, 3, 4) RESTRICT(45)");
    ASSERT_EQ(run.result, 0) << run.printed;
    DynaObject* object = Object("o");
    ASSERT_NE(object, nullptr);
    // BACKGROUND stands for the fixed depth -32767.
    EXPECT_EQ(object->GetZOrder(), -32767);
    EXPECT_EQ(object->GetPosition().x, 3);
    EXPECT_EQ(object->GetPosition().y, -4);
    EXPECT_EQ(object->GetTiledXSize(), 5);

    DynaButton* left = Button("l");
    ASSERT_NE(left, nullptr);
    // DRAGABLE without limits takes the full range of a 16-bit number. The right-hand form below
    // starts one higher, at -32767, so the two defaults must not be merged.
    EXPECT_EQ(left->GetDragMinX(), -32768);
    EXPECT_EQ(left->GetDragMinY(), -32768);
    EXPECT_EQ(left->GetDragMaxX(), 32767);
    EXPECT_EQ(left->GetDragMaxY(), 32767);

    DynaButton* right = Button("r");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetRDragMinX(), -32767);
    EXPECT_EQ(right->GetRDragMinY(), -32767);
    EXPECT_EQ(right->GetRDragMaxX(), 32767);
    EXPECT_EQ(right->GetDragMinX(), 1);
    EXPECT_EQ(right->GetDragMaxY(), 4);
    ASSERT_NE(right->GetRestricts(), nullptr);
    // Each RESTRICT adds one entry, in script order: the right-hand one comes first, the left-hand
    // one second.
    ASSERT_EQ(right->GetRestricts()->size(), 2u);
    const DynaButton::Restrict* first = right->GetRestricts()->front();
    EXPECT_TRUE(first->m_bRight);
    // CTRL and SHIFT combine to 3, and no modifier gives 0. The numbers after the modifiers become
    // the list of angles.
    EXPECT_EQ(first->m_lModifiers, 3);
    EXPECT_EQ(*first->m_pAngles, (std::list<LONG>{0, 90, 180}));
    EXPECT_FALSE(right->GetRestricts()->back()->m_bRight);
    EXPECT_EQ(right->GetRestricts()->back()->m_lModifiers, 0);
    // The first number of REPEAT is the delay before repeating starts, the second the delay
    // between repeats.
    EXPECT_EQ(right->GetDownInitialDelay(), 100);
    EXPECT_EQ(right->GetDownDelay(), 50);
    EXPECT_NE(right->GetDownSeq(), nullptr);
    EXPECT_TRUE(right->GetRDownIgnore());
}

TEST_F(PageScriptGrammar, ASecondButtonReplacesTheFirstWhileDialogsAreAllKept) {
    ASSERT_EQ(Parse("BUTTON('b') = STEP(1, 1) BUTTON('b') = STEP(2, 2) DIALOG('d') = BUTTON('b') "
                    "DIALOG('d') = OBJECT('o')")
                  .result,
              0);
    ASSERT_EQ(page->QueryDynamicButtons()->size(), 1u);
    // Step 2 shows that the later button won; edits and menus of the same name keep the first
    // instead. Both dialogs named 'd' remain in their list.
    EXPECT_EQ(Button("b")->GetStepX(), 2);
    EXPECT_EQ(page->QueryDynamicDialogs()->GetCount(), 2);
}

TEST_F(PageScriptGrammar, CommandsAreAppendedInOrderWithTheirKeywordsPositions) {
    const ParseRun run = Parse("PAGE() =\n  CLICK(CALL(f), WAIT(500),\n GOTO(page2, 'start'))");
    ASSERT_EQ(run.result, 0) << run.printed;
    const std::vector<DynaCom*> commands = SeqCommands::Of(page->GetClickSequence());
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(Dump(page->GetClickSequence()), "Call(f) | Wait(500) | Goto(page2, \"start\")");
    struct Where {
        short firstLine, firstColumn, lastLine, lastColumn;
    };
    const Where expected[] = {{2, 9, 2, 12}, {2, 18, 2, 21}, {3, 2, 3, 5}};
    for (size_t i = 0; i < commands.size(); ++i) {
        const DynaCom::FilePos at = commands[i]->GetSourcePos();
        EXPECT_EQ(at.firstLine, expected[i].firstLine) << i;
        EXPECT_EQ(at.firstColumn, expected[i].firstColumn) << i;
        EXPECT_EQ(at.lastLine, expected[i].lastLine) << i;
        EXPECT_EQ(at.lastColumn, expected[i].lastColumn) << i;
    }
}

TEST_F(PageScriptGrammar, EveryCommandForm) {
    const ParseRun run = Parse(
        "PAGE() = INIT(CALL(f, 'p'), GOSUB(g), GOSUB(g, 'x'), OBJECT('o'), ~OBJECT('o'), STARTSOUND('s', LOOPED),\n"
        " STARTSOUND('s', CHANNEL(2), LOOPED), STOPSOUND('s'), BUTTON('b'), ~BUTTON('b'), ~MENU('m'),\n"
        " WAIT(SOUND('s'), CHANNEL(3)), WAIT(CALL(w, 'x')), DISABLEBUTTONS, ENABLEBUTTONS, DISABLE('b'),\n"
        " ENABLE('b'), DIALOG('d'), ~DIALOG('d'), RADIO('r'), ~RADIO('r'), ~EDITTEXT('e'), CONTINUE('o'),\n"
        " STARTSINGLESTEP, STOPSINGLESTEP, SINGLESTEP, ~CANCEL(IN), ~BUBBLE('b'), CURSOR('c'), HELP('t'), HELP(),\n"
        " CALL(pick) = 'a' | 'b', CALL(proc, LOCAL('nolabel')))");
    ASSERT_EQ(run.result, 1) << "CALL(...) = ... is a string, not a command";
    // The same commands again, with the two string forms of CALL now inside OBJECT(...), where a
    // string is allowed.
    const ParseRun good = Parse(
        "PAGE() = INIT(CALL(f, 'p'), GOSUB(g), GOSUB(g, 'x'), OBJECT('o'), ~OBJECT('o'), STARTSOUND('s', LOOPED),\n"
        " STARTSOUND('s', CHANNEL(2), LOOPED), STOPSOUND('s'), BUTTON('b'), ~BUTTON('b'), ~MENU('m'),\n"
        " WAIT(SOUND('s'), CHANNEL(3)), WAIT(CALL(w, 'x')), DISABLEBUTTONS, ENABLEBUTTONS, DISABLE('b'),\n"
        " ENABLE('b'), DIALOG('d'), ~DIALOG('d'), RADIO('r'), ~RADIO('r'), ~EDITTEXT('e'), CONTINUE('o'),\n"
        " STARTSINGLESTEP, STOPSINGLESTEP, SINGLESTEP, ~CANCEL(IN), ~BUBBLE('b'), CURSOR('c'), HELP('t'), HELP(),\n"
        " OBJECT(CALL(pick) = 'a' | 'b'), OBJECT(CALL(proc, LOCAL('nolabel'))))");
    ASSERT_EQ(good.result, 0) << good.printed;
    // This is exactly the number of commands in the second script, so nothing of the refused one
    // before it remains in the sequence.
    EXPECT_EQ(SeqCommands::Of(page->GetInitSequence()).size(), 33u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. It compares the text of the first 13 commands; the rest are covered by the count.
    EXPECT_EQ(Dump(page->GetInitSequence()).rfind(
                  "Call(f, \"p\") | Gosub(g) | Gosub(g, \"x\") | Object(\"o\") | ~Object(\"o\") | "
                  "StartSound(\"s\", Looped) | StartSound(\"s\", Channel(2), Looped) | StopSound(\"s\") | "
                  "Button(\"b\") | ~Button(\"b\") | ~Menu(\"m\") | Wait(Sound(\"s\"), Channel(3)) | Wait(Call(w,x)) | ",
                  0),
              0u);
}

TEST_F(PageScriptGrammar, WaitCallTakesANameNotAString) {
    // LOCAL(...) is accepted as the argument of a CALL that yields a string, as in
    // OBJECT(CALL(proc, LOCAL('nolabel'))), but not in the CALL of a WAIT.
    const ParseRun run = Parse("PAGE() = CLICK(WAIT(CALL(f, LOCAL('x'))))");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.printed, "istream:1: expected a quoted name or '\"' before LOCAL\n");
}

TEST_F(PageScriptGrammar, CancelRefersToTheCurrentButtonAndFollowsItsReplacement) {
    // The order of the declarations is what matters here: INIT comes before any button, REINIT
    // after the first 'b', and FOCUS after the second 'b' has replaced it.
    const ParseRun run = Parse(
        "PAGE() = INIT(CANCEL(CLICK))\n"
        "BUTTON('b') = CLICK(CANCEL(IN), RIGHT CANCEL(CLICK)), DEAD(CANCEL(CLICK)), DEAD(CANCEL(CLICK))\n"
        "PAGE() = REINIT(CANCEL(CLICK))\n"
        "BUTTON('b') = STEP(1, 1)\n"
        "PAGE() = FOCUS(CANCEL(CLICK))");
    ASSERT_EQ(run.result, 0) << run.printed;
    // The cast is unchecked, so use this only on sequences that begin with CANCEL. With an empty
    // or null sequence, at(0) throws instead of reading past the end.
    auto cancelOf = [](DynaSeq* seq) { return static_cast<DynaCancel*>(SeqCommands::Of(seq).at(0)); };
    EXPECT_EQ(cancelOf(page->GetInitSequence())->GetDynaButton(), nullptr);
    EXPECT_EQ(cancelOf(page->GetInitSequence())->GetKind(), DynaSeq::kClick);
    // When this CANCEL was read, the first button was current. Replacing that button must also
    // update the command, or it would keep pointing at the old one.
    EXPECT_EQ(cancelOf(page->GetReinitSequence())->GetDynaButton(), Button("b")) << "re-pointed to the second";
    EXPECT_EQ(cancelOf(page->GetFocusSequence())->GetDynaButton(), Button("b"));
}

TEST_F(PageScriptGrammar, BubbleCommandLinesAndHelpWithoutTopic) {
    const ParseRun run = Parse("PAGE() = CLICK(BUBBLE('tip', 'line one', 'line two'(5, 7)), HELP())");
    ASSERT_EQ(run.result, 0) << run.printed;
    const std::vector<DynaCom*> commands = SeqCommands::Of(page->GetClickSequence());
    ASSERT_EQ(commands.size(), 2u);
    // The first text names the bubble and the others are its lines. The pair of numbers after a
    // line is optional and is printed only where it was given.
    EXPECT_EQ(Dump(page->GetClickSequence()), "Bubble(\"tip\", \"line one\", \"line two\"(5, 7)) | Help()");
    // Columns on the first line of a script count from 0, on later lines from 1. "PAGE() = CLICK("
    // is 15 characters long, so BUBBLE begins at 15.
    EXPECT_EQ(commands[0]->GetSourcePos().firstColumn, 15);
}

TEST_F(PageScriptGrammar, FailuresThatAbortTheParse) {
    struct Case {
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        {"PAGE() = SIZE(10/0, 1)", "istream:1: Error: Division by zero in source file\n"},
        {"TEXT('t') = FONT('x')", "istream:1: Error: Font x not found\n"},
        {"TEXT('t') =\n  FONT('x', RGB(1, 2, 3))", "istream:2: Error: Font x not found\n"},
        {"TEXT('t') = TEXTFIELD('tf')", "istream:1: Error: TextField tf not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ParseRun run = Parse(c.script);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.printed, c.printed);
        // An abort of this kind returns 1 like a syntax error but leaves the error record all
        // zero. Only the record tells the two apart.
        EXPECT_TRUE(compiler_tests::Same(run.error, {0, 0, 0, 0, 0}));
    }
}

TEST_F(PageScriptGrammar, SyntaxErrorsGiveTheMessageAndTheRecord) {
    struct Case {
        const char* script;
        const char* message;
        // Holds the code, first line, first column, last line and last column, in that order.
        // Before "::" C++ looks only for types and namespaces, so the fixture's method Parse does
        // not hide this name.
        Parse::PARSEERROR error;
    };
    const Case cases[] = {
        // Long lists of what could follow without a mark among them are left out.
        {"BOLD", "istream:1: BOLD does not belong here\n", {1, 1, 0, 1, 3}},
        {"PAGE() = IGNOREKEYBOARD,\n\n  // comment\n  #", "istream:4: '#' does not belong here\n", {1, 4, 3, 4, 3}},
        {"PAGE() =", "istream:1: the file ends too early\n", {1, 1, 7, 1, 7}},
        // A long list is cut to the marks that close or separate.
        {"PAGE() = CLICK(BOLD)", "istream:1: expected ')' or one of 28 other words before BOLD\n",
         {1, 1, 15, 1, 18}},
        // A missing parenthesis is noticed at the next declaration: the
        // message names the line of the last token taken, and that one too.
        {"PAGE() = INIT(WAIT(1)\n\nOBJECT('o') = DELAY(1)",
         "istream:1: expected ')' or ',' before OBJECT on line 3\n", {1, 3, 1, 3, 6}},
        // A word that is no keyword is named whole, on its own line.
        {"PAGE() = INIT(RETURN,\n  JUMP(second))", "istream:2: JUMP is not a keyword here\n",
         {1, 2, 3, 2, 3}},
        {"PAGE('p') = SIZE(1, 2) SIZE(3, 4)",
         "istream:1: expected ',' or one of 17 other words before SIZE\n", {1, 1, 23, 1, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ParseRun run = Parse(c.script);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.printed, c.message);
        // Same gives only true or false, so the fields are printed to show which one differs.
        EXPECT_TRUE(compiler_tests::Same(run.error, c.error))
            << run.error.code << " " << run.error.firstLine << " " << run.error.firstColumn << " "
            << run.error.lastLine << " " << run.error.lastColumn;
    }
}

TEST_F(PageScriptGrammar, EveryPrefixOfAScriptIsAcceptedOrRefusedWithoutLoss) {
    // Cut anywhere, every text the parse took is freed once: by the object
    // it was handed to (a menu entry's icon and font, a bubble command's
    // text, a declaration's name, a command's label) or else by the parser
    // (the sanitizers watch).
    const std::string script =
        "PAGE('p') = SIZE(10, 10), KEY 'k'(RETURN), CLICK(BUBBLE('t', 'l1', 'l2'(1, 2)), GOTO(lab, 'n'))\n"
        "MENUENTRY('e') = ICON('i', OFFSET(1, 2), ON(CALL(g, 'a'))), TEXT(FONT('f', RGB(1, 2, 3)), 'x'),\n"
        "    ENABLED(CALL(h))\n"
        "MENU('m') = TOPPICS('a', 'b', 'c'), ENTRY(LOCAL('L'), CURRENT(CALL(c, 'p')))\n"
        "FORMATTEDTEXT('ft') = FONT(\"a\" 'b', BOLD, SIZE(3))\n"
        "BUTTON('b') = ACTNAME(CALL(pic) = 'x' | 'y'), RIGHT DRAGABLE RESTRICT(CTRL, 1, 2),\n"
        "    CLICK(TEXT('t', 'v'), ~BUTTON('b'))\n";
    // The whole script must parse first; otherwise the prefixes might all stop at the same early
    // error and never reach the later forms.
    const ParseRun whole = Parse(script);
    ASSERT_EQ(whole.result, 0) << whole.printed;
    for (size_t length = 0; length < script.size(); ++length) {
        SCOPED_TRACE(script.substr(0, length));
        // Every prefix gets its own project, so whatever it allocated is released before the next
        // round. The parser is declared after the project and is therefore destroyed first.
        testing_projects::ProjectPtr cut = testing_projects::MakeProject();
        auto* cutPage = new DynaPage(nullptr);  // the project's
        cut->AddPage(cutPage);
        cutPage->SetProject(cut.get());
        pages parser;
        parser.SetProject(cut.get());
        parser.SetPage(cutPage);
        const ParseRun run = compiler_tests::Run(parser, script.substr(0, length));
        // A prefix may end after a complete declaration and be accepted, or break off and give a
        // syntax error with code 1. A stack overflow (result 2) or an abort with an empty record
        // would fail here.
        EXPECT_TRUE(run.result == 0 || (run.result == 1 && run.error.code == 1)) << run.result << run.printed;
    }
}

TEST_F(PageScriptGrammar, AnOpenQuoteIsReportedAndScanningGoesOn) {
    const ParseRun run = Parse("PAGE(\"open\n) = KEYSET(7)");
    // The open quote is printed but does not change the result, so a caller that looks only at the
    // result will not notice it. The text ends at the line break, which gives the name "open", and
    // KEYSET on the next line is still read.
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(run.printed, "istream:1: quote not closed: a text in double quotes must end on the line it starts\n");
    EXPECT_STREQ(page->GetPageName(), "open");
    EXPECT_EQ(page->GetKeySet(), 7);
}

TEST_F(PageScriptGrammar, ABareNameMustFollowItsParenthesisDirectly) {
    // A blank or a quote before the name of a page or a function: the
    // message says what belongs there, and the parse ends as at any syntax
    // error.
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"PAGE() = CLICK(RETURN), INIT(CALL( f))",
         "istream:1: expected a function name without quotes directly after '(', as in CALL(Remember)\n"},
        {"PAGE() = CLICK(RETURN),\n INIT(GOTO('second'))",
         "istream:2: expected a page name without quotes directly after '(', as in GOTO(second)\n"},
    };
    for (const auto& c : cases) {
        const auto run = Parse(c.text);
        EXPECT_EQ(run.result, 1) << c.text;
        EXPECT_EQ(run.printed, c.said);
        // A failed parse does not undo what was already stored: CLICK was complete before the
        // faulty INIT.
        EXPECT_NE(page->GetClickSequence(), nullptr) << "what was read before stays";
    }
}

TEST_F(PageScriptGrammar, LimitsOfThePage) {
    std::string many = "PAGE() = IGNOREKEYBOARD\n";
    // A long run of declarations must not use up the parser's stack, unlike the deep nesting
    // further down.
    for (int i = 0; i < 5000; ++i) many += "DIALOG('d" + std::to_string(i) + "') = BUTTON('b')\n";
    ASSERT_EQ(Parse(many).result, 0);
    EXPECT_EQ(page->QueryDynamicDialogs()->GetCount(), 5000);

    const ParseRun longText = Parse("PAGE(\"" + std::string(30000, 'x') + "\") = IGNOREKEYBOARD");
    // Only the start of the output is shown on failure, since it could repeat the very long name.
    EXPECT_EQ(longText.result, 0) << longText.printed.substr(0, 200);

    // Each open parenthesis must be remembered until it is closed, so 20001 of them exceed the
    // parser's stack. This gives result 2, not 1, and a message without a source line or line
    // break.
    const std::string nested = "OBJECT('o') = DELAY(" + std::string(20001, '(') + "1" + std::string(20001, ')') + ")";
    const ParseRun deep = Parse(nested);
    EXPECT_EQ(deep.result, 2);
    EXPECT_EQ(deep.printed, "parser stack overflow");
}

}  // namespace
