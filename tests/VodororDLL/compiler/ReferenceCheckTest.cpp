// The names scripts use, resolved once the whole project has been read:
// names used before their definition or defined in another file resolve;
// each that does not is a report "<file>:<line>: ..." with a hint, and the
// compile writes nothing.  Scripts the engine parses outside a compile are
// not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "Sources/Dib.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using compile_tests::CompileRun;

// Nearest picks from the given names by the number of slips, and a swap of neighbours counts as
// one: 'sceond2' is a swap plus an added 2, two slips from 'second'. Letter case alone does not
// keep a name from matching.
TEST(ReferenceHints, TheNearestNameCloseEnoughToBeMeant) {
    // The list holds a tie on purpose: 'w00c' is one letter away from both w00a and w00b, so the
    // order of the list decides.
    const std::vector<std::string> names = {"start", "second", "walk", "TITLE", "ab", "w00a", "w00b"};
    const struct {
        const char* name;
        const char* nearest;  // "" for none
    } cases[] = {
        {"strat", "start"},                           // two letters swapped
        {"Start", "start"},                           // letter case only
        {"title", "TITLE"},   {"secnd", "second"},    // one dropped
        {"secnod", "second"}, {"sceond2", "second"},  // two slips in a long name
        {"wlk", "walk"},      {"walks", "walk"},      // one added
        {"stop", ""},                                 // two slips in a short name are too many
        {"xy", ""},                                   // too short to guess
        {"w00c", "w00a"},                             // the first of equally near ones
        {"elsewhere", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReferenceCheck::Nearest(c.name, names), c.nearest) << c.name;
    }
    // The hint starts with a space so that it can be appended to a message as it is. With no near
    // name it is empty and the message stays unchanged.
    EXPECT_EQ(ReferenceCheck::Hint("strat", names), " (did you mean 'start'?)");
    EXPECT_EQ(ReferenceCheck::Hint("elsewhere", names), "");
}

// Googletest builds a new fixture object for each test, so the constructor writes a fresh, valid
// project every time. The tests then spoil one or more places, mostly with Change(), compile, and
// compare the reports with prefixes made by At(). The line breaks in the scripts below fix the
// line numbers that the tests expect.
class ReferencesInACompile : public compile_tests::ProjectCompile {
protected:
    // A project of two pages, a string table and a base object whose
    // scripts use every kind of name the check resolves, some before they
    // are declared and some from other files.
    ReferencesInACompile() {
        std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> grey(DibCreate(24, 4, 4));
        std::memset(dib::Pixels(grey.get()), 0x80, dib::ImageSize(grey.get()));
        testing_bmp::WriteBmp(folder / "src/p.bmp", grey.get());
        Write("p.car", "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src +
                           "'),\n"
                           "    PAGE('one.pag'), PAGE('two.pag'), STRINGS('t.str'), FIRSTPAGE('one')\n"
                           "BASEOBJECT('hero') = FILENAME('hero'), SCRIPT('hero.seq'), {'stand', 'p.bmp'}\n");
        // The sequence uses the picture 'stand', which is defined in p.car and not in this script.
        Write("src/hero.seq", "'idle' = 'stand'\n");
        Write("src/t.str", "HELLO = ENGLISH('Hello');\nENDOFFILE\n");
        Write("src/one.pag",
              "PAGE('one') = COLOR(TRUE), SIZE(10, 10), BASEOBJECT('hero'),\n"
              "    INIT(OBJECT('guy'), TEXT('greeting', LOCAL('HELLO')), BUTTON('next'), WAIT(1), GOTO(two))\n"
              "OBJECT('guy') = SEQUENCE('idle')\n"
              "FORMATTEDTEXT('greeting') = FONT('Liberation Sans', SIZE(10))\n"
              "BUTTON('next') = INACTNAME('stand'), CLICK(GOSUB(two))\n");
        Write("src/two.pag", "PAGE('two') = COLOR(TRUE), SIZE(10, 10), INIT(RETURN)\n");
    }

    // Replaces the first `from` of a file by `to`.
    void Change(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = Read(file);
        const size_t at = text.find(from);
        // The assertion returns from this helper only, not from the calling test, which goes on
        // with the file unchanged and the failure recorded.
        ASSERT_NE(at, std::string::npos) << from << " in " << file;
        Write(file, text.replace(at, from.size(), to));
    }

    // "<file>:<line>: " as the reports name a file of the project.
    std::string At(const std::string& file, int line) {
        // The project file lies in the folder itself, the scripts in src. The source path is
        // joined by plain concatenation, so src has to end with its separator.
        const std::string path = file == "p.car" ? folder / file : src + file;
        return ReferenceCheck::At(path, line);
    }
};

// The baseline for the other tests of this fixture: the unchanged project compiles without any
// output, so what they see reported comes from their own change.
TEST_F(ReferencesInACompile, NamesDeclaredLaterOrInOtherFilesResolve) {
    const CompileRun run = Compile("p.car");
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(run.printed, "");
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

TEST_F(ReferencesInACompile, EachNameThatDoesNotResolveIsReportedAndNothingIsSaved) {
    // One row spoils one name. The line is where the name is used, not where it should have been
    // declared. A null said marks the row whose text depends on the source folder and is put
    // together in the loop. The 'Two' row shows that page names must match in letter case, even
    // though the hint looks past it.
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        int line;
        const char* said;
    } cases[] = {
        {"one.pag", "GOTO(two)", "GOTO(tow)", 2, "unknown page 'tow' in GOTO (did you mean 'two'?)"},
        {"one.pag", "GOSUB(two)", "GOSUB(Two)", 5, "unknown page 'Two' in GOSUB (did you mean 'two'?)"},
        {"p.car", "FIRSTPAGE('one')", "FIRSTPAGE('oen')", 2, "unknown page 'oen' in FIRSTPAGE (did you mean 'one'?)"},
        {"one.pag", "LOCAL('HELLO')", "LOCAL('HELO')", 2,
         "unknown string key 'HELO' in LOCAL: no string table has it (did you mean 'HELLO'?)"},
        {"one.pag", "OBJECT('guy'),", "OBJECT('gyu'),", 2,
         "unknown object 'gyu' in OBJECT: the page declares no such OBJECT and no base object has such a sequence "
         "or picture (did you mean 'guy'?)"},
        {"one.pag", "SEQUENCE('idle')", "SEQUENCE('idel')", 3,
         "unknown sequence 'idel' in SEQUENCE of object 'guy': no base object of the project has it (did you mean "
         "'idle'?)"},
        {"one.pag", "BASEOBJECT('hero')", "BASEOBJECT('heroes')", 1,
         "unknown base object 'heroes' in BASEOBJECT (did you mean 'hero'?)"},
        {"one.pag", "BUTTON('next'),", "BUTTON('nxt'),", 2,
         "unknown button 'nxt' in BUTTON: the page declares no such BUTTON (did you mean 'next'?)"},
        {"one.pag", "INACTNAME('stand')", "INACTNAME('stnd')", 5,
         "unknown picture or sequence 'stnd' in INACTNAME of button 'next': no base object of the project has it "
         "(did you mean 'stand'?)"},
        {"one.pag", "TEXT('greeting',", "TEXT('greting',", 2,
         "unknown text 'greting' in TEXT: the page declares no such TEXT or FORMATTEDTEXT (did you mean "
         "'greeting'?)"},
        {"hero.seq", "'idle' = 'stand'", "'idle' = 'stnad'", 1,
         "unknown picture 'stnad' in sequence 'idle': no base object of the project has it (did you mean 'stand'?)"},
        {"one.pag", "WAIT(1)", "DIALOG('ask'), WAIT(1)", 2,
         "unknown dialog 'ask' in DIALOG: the page declares no such DIALOG"},
        {"one.pag", "WAIT(1)", "~RADIO('choice'), WAIT(1)", 2,
         "unknown radio group 'choice' in ~RADIO: the page declares no such RADIO"},
        {"one.pag", "WAIT(1)", "MENU('more'), WAIT(1)", 2,
         "unknown menu 'more' in MENU: the page declares no such MENU"},
        {"one.pag", "WAIT(1)", "BUBBLE('tip', 'hello'), WAIT(1)", 2,
         "unknown bubble 'tip' in BUBBLE: the page declares no such BUBBLE"},
        {"one.pag", "CLICK(GOSUB(two))", "CURSOR('hand'), CLICK(GOSUB(two))", 5,
         "unknown cursor 'hand' in CURSOR of button 'next': the project file defines no such CURSOR"},
        {"p.car", "{'stand', 'p.bmp'}", "{'stand', 'q.bmp'}", 3, nullptr},
    };
    // These are the files that the rows change. They are kept before the change and written back
    // after it, so one row's mistake does not reach the next.
    const std::string sources[] = {"p.car", "src/one.pag", "src/hero.seq"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::map<std::string, std::string> kept;
        for (const std::string& source : sources) kept[source] = Read(source);
        Change(c.file == std::string("p.car") ? "p.car" : "src/" + std::string(c.file), c.from, c.to);
        const std::string said = c.said != nullptr
                                     ? std::string(c.said)
                                     : "picture 'q.bmp' for 'stand' not found (looked in: the current folder, " +
                                           Parse::DisplayName(src.c_str()) + ")";
        const CompileRun run = Compile("p.car");
        EXPECT_EQ(run.result, 1);
        // Comparing the whole output also rules out follow-up reports. With BASEOBJECT('heroes')
        // the page loses its base object, yet 'idle' and 'stand' are not reported, since they are
        // looked up in the base objects of the whole project. With 'stnad' the sequence 'idle'
        // still counts as defined for the page that uses it.
        EXPECT_EQ(run.printed, At(c.file, c.line) + said + "\n");
        EXPECT_TRUE(run.saved.empty());
        for (const auto& [source, text] : kept) Write(source, text);
    }
}

// Two mistakes on the same line give a single box with both reports joined by a line break. Unlike
// the printed form there is none after the last one. The reports follow the order in the script,
// LOCAL before GOTO, although the changes are made the other way round.
TEST_F(ReferencesInACompile, AllAreReportedTogetherInOneBoxInDialogMode) {
    Change("src/one.pag", "GOTO(two)", "GOTO(tow)");
    Change("src/one.pag", "LOCAL('HELLO')", "LOCAL('NOPE')");
    const CompileRun run = Compile("p.car", true);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(
        run.boxes,
        (std::vector<std::string>{At("one.pag", 2) + "unknown string key 'NOPE' in LOCAL: no string table has it\n" +
                                  At("one.pag", 2) + "unknown page 'tow' in GOTO (did you mean 'two'?)"}));
    EXPECT_TRUE(run.saved.empty());
}

TEST_F(ReferencesInACompile, APageThatStopsEarlyIsNotBlamedForWhatItDidNotDeclare) {
    // The declarations after the error are not read: the commands that use
    // them are not reported, the syntax error is.
    Change("src/one.pag", "OBJECT('guy') = SEQUENCE('idle')", "OBJECT('guy') = SEQUENCE('idle') #");
    const CompileRun run = Compile("p.car");
    EXPECT_EQ(run.result, 1);
    EXPECT_NE(run.printed.find(At("one.pag", 3) + "expected ',' or one of 17 other words before '#'"), std::string::npos) << run.printed;
    // The reports for unresolved names begin with "unknown", so its absence shows that none was
    // made for greeting or next.
    EXPECT_EQ(run.printed.find("unknown"), std::string::npos) << run.printed;
}

TEST_F(ReferencesInACompile, NamesAScriptThatStoppedWouldHaveDefinedAreNotBlamedOnTheirUsers) {
    // The syntax error is the one message: the keys of a string table, the
    // sequences of a sequence script and the name of a page after the error
    // are not reported where other files use them.
    const struct {
        const char* file;
        const char* from;
        const char* to;
        int line;
    } cases[] = {
        {"t.str", "HELLO = ", "# HELLO = ", 1},
        {"hero.seq", "'idle' = 'stand'", "'other' = DSET('stand')\n'idle' = 'stand'", 1},
        {"two.pag", "PAGE('two')", "# PAGE('two')", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string source = "src/" + std::string(c.file);
        const std::string kept = Read(source);
        Change(source, c.from, c.to);
        const CompileRun run = Compile("p.car");
        EXPECT_EQ(run.result, 1);
        // A match at position 0 means that the output starts with the place of the syntax error.
        // The rest of the message is left open.
        EXPECT_EQ(run.printed.rfind(At(c.file, c.line), 0), 0u) << run.printed;
        // Printed reports end with a line break, so one break means one report.
        EXPECT_EQ(std::count(run.printed.begin(), run.printed.end(), '\n'), 1) << run.printed;
        EXPECT_TRUE(run.saved.empty());
        Write(source, kept);
    }
}

TEST_F(ReferencesInACompile, ANameDefinedTwiceNamesBothLines) {
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* said;  // after "<file>:<line of the second>: "
        // Decides the expected result: 1 for an error, 0 for a warning that lets the compile
        // succeed.
        bool error;
    } cases[] = {
        {"one.pag", "BUTTON('next') =", "DIALOG('d') = BUTTON('next')\nDIALOG('d') = BUTTON('next')\nBUTTON('next') =",
         "DIALOG 'd' is declared twice on this page (first on line 5)", true},
        {"one.pag", "OBJECT('guy') = SEQUENCE('idle')",
         "OBJECT('guy') = SEQUENCE('idle')\nOBJECT('guy') = SEQUENCE('idle')",
         "warning: OBJECT 'guy' is declared twice on this page (first on line 3); this one replaces it", false},
        {"hero.seq", "'idle' = 'stand'", "'idle' = 'stand'\n'idle' = 'stand'",
         "sequence 'idle' is defined twice in this script (first on line 1)", true},
        {"t.str", "ENDOFFILE", "HELLO = ENGLISH('Hi');\nENDOFFILE",
         "warning: string key 'HELLO' is defined twice in this table (first on line 1); this one replaces it", false},
        {"p.car",
         "BASEOBJECT('hero') =", "CURSOR('c') = OFFSET(0, 0)\nCURSOR('c') = OFFSET(1, 1)\nBASEOBJECT('hero') =",
         "CURSOR 'c' is defined twice in this file (first on line 3)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string source = c.file == std::string("p.car") ? "p.car" : "src/" + std::string(c.file);
        const std::string kept = Read(source);
        Change(source, c.from, c.to);
        const CompileRun run = Compile("p.car");
        // A search, not a comparison of the whole output: the text names the line of the first
        // definition, and the prefix with the second line is not compared here.
        EXPECT_NE(run.printed.find(c.said), std::string::npos) << run.printed;
        EXPECT_EQ(run.result, c.error ? 1 : 0) << run.printed;
        Write(source, kept);
    }
}

// The same kind of unresolved picture that fails a project compile is a mere warning here: the
// result is 0 and the archive is written.
TEST_F(ReferencesInACompile, ABaseObjectFileOnlyNotesPicturesOfOtherBaseObjects) {
    // Compiled on its own, the base object cannot know the pictures of the
    // others that the page will show beside it.
    Write("hero.bo", "BASEOBJECT('hero') = FILENAME('hero'), DESTDIR('" + out + "'), PATH('" + src +
                         "'), SCRIPT('hero.seq'), {'stand', 'p.bmp'}");
    // Replaces the fixture's script. 'stand' is a picture of this base object and 'ground' is not,
    // so the one warning is about 'ground'.
    Write("src/hero.seq", "'idle' = SEQ('stand', 'ground')\n");
    const CompileRun run = Compile("hero.bo");
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(run.printed, At("hero.seq", 1) +
                               "warning: picture 'ground' in sequence 'idle' is not a picture of this base object\n");
    // A base object compiles to a single .boc archive, with no CAS archive beside it.
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/hero.boc"}));
}

TEST(ReferencesAtRunTime, AScriptTheEngineParsesIsNotChecked) {
    // Its names may refer to the project of the host that runs it.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    auto* page = new DynaPage(nullptr);
    // The page is handed to the project and not deleted by the test.
    project->AddPage(page);
    page->SetProject(project.get());
    pages parser;
    // The parser gets its project and page before the run, since no compile is there to set them
    // up.
    parser.SetProject(project.get());
    parser.SetPage(page);
    const compiler_tests::ParseRun run =
        compiler_tests::Run(parser, "PAGE('p') = CLICK(GOTO(nowhere), OBJECT('none'), TEXT('t', LOCAL('KEY')))");
    // The script uses a page, an object, a text and a string key that are defined nowhere, which a
    // compile would report. Here it parses with result 0 and prints nothing.
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.printed, "");
    // No check is current outside a compile, so there is nothing to collect the names that the
    // parser meets.
    EXPECT_EQ(ReferenceCheck::Current(), nullptr);
}

}  // namespace
