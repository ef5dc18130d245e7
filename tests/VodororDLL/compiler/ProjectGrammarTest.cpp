// The project-file grammar: what a project file builds, its dependency
// fragment, the loading of separately compiled base objects and the
// reports of definitions that are missing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/mfc/Collections.h"
#include "Sources/Dib.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ScopedEnv.h"

namespace {

using compile_tests::CompileRun;
using compile_tests::Contains;
using compile_tests::Count;

// Compiles small project files and checks what they build. There are two ways to look: the files,
// printed text and boxes a run leaves behind, and a hook that examines the live Project while a
// dialog-mode compile waits in the base-object selection dialog. A hook set through WhileCompiling
// stays in place for the later compiles of the same test until another one replaces it.
class ProjectGrammar : public compile_tests::ProjectCompile {
protected:
    // A project file "p.car" whose project "demo" compiles to out/demo.car
    // with the sources in src/; `more` follows the project's parameters.
    CompileRun CompileProject(const std::string& parameters, const std::string& more = "", bool dialog = false) {
        Write("p.car", "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src + "')" +
                           parameters + "\n" + more);
        return Compile("p.car", dialog);
    }
    // A base object "hero" of the file with the given lines.
    CompileRun CompileHero(const std::string& lines) {
        return CompileProject("", "BASEOBJECT('hero') = FILENAME('hero'), " + lines);
    }
    // The hero's picture after the compile hook saw it.
    struct PictureSeen {
        // Stays false when the hook did not run, or found no hero or no such picture; the other
        // fields then keep what they held before.
        bool found = false;
        int hotX = 0, hotY = 0, scale = 0, weight = 0, tolerance = 0, jpeg = 0, undo = 0;
        int origX = 0, origY = 0, loadOnDemand = 0, noDither = 0;
        std::string file, mask, script;
    };
    // The look runs in the base-object dialog, after the quick compile read
    // the pictures' geometry: the pictures the cases name are real ones.
    void SeePicture(const char* name, PictureSeen& seen) {
        std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> grey(DibCreate(24, 4, 4));
        std::memset(dib::Pixels(grey.get()), 0x80, dib::ImageSize(grey.get()));
        for (const char* file : {"src/p.bmp", "src/m1.bmp", "src/m2.bmp"}) testing_bmp::WriteBmp(folder / file, grey.get());
        // The hook keeps the name pointer and a reference to `seen`, so both must stay valid
        // through the compile that follows. SeePicture only prepares: nothing is filled in before
        // Compile runs. It also switches the fixture to dialog mode, whatever the caller passes
        // for `dialog`.
        WhileCompiling([name, &seen](Project& project) {
            BaseObject* hero = project.Baseobjects("hero");
            ObjectPicture* picture = hero != nullptr ? hero->Pic(name) : nullptr;
            if (picture == nullptr) return;
            // The values are matched to PictureSeen's fields by position alone. Most are numbers,
            // so a swapped pair, such as jpeg and undo, would compile without an error; a new
            // field has to go in at the same place in both lists.
            seen = {true,
                    picture->GetHotX(),
                    picture->GetHotY(),
                    picture->GetScale(),
                    picture->GetWeight(),
                    picture->GetMaskTolerance(),
                    picture->GetJPegQuality(),
                    picture->GetUndoAntialiasing(),
                    picture->GetOrigXSize(),
                    picture->GetOrigYSize(),
                    picture->IsLoadedOnDemand(),
                    picture->IsNoDither(),
                    picture->GetPicFile() != nullptr ? static_cast<const char*>(*picture->GetPicFile()) : "<none>",
                    picture->GetMaskFile() != nullptr ? static_cast<const char*>(*picture->GetMaskFile()) : "<none>",
                    hero->GetScriptName()};
        });
    }
};

TEST_F(ProjectGrammar, TheWorkedExampleBuildsWhatItDeclaresAndItsFragment) {
    for (const char* name : {"main.pag", "texts.str", "ball.bo", "hero.seq", "walk1.bmp", "walk1m.bmp", "walk2.bmp"})
        Write(std::string("src/") + name, "// nothing yet\n");
    // These two replace the placeholders with content that can be parsed as a page file and a
    // string table. The placeholder ball.bo stays, so that the fragment finds a source for the
    // ball.
    Write("src/main.pag", "PAGE('main') = IGNOREKEYBOARD");
    Write("src/texts.str", "ENDOFFILE");
    std::filesystem::create_directories(folder / "out");
    // Written before the compile, so BASEOBJECT('ball') finds an archive to load and ball.boc does
    // not count among the archives the run saved.
    WriteBaseObjectArchive("out/ball.boc", "ball", "roll");
    Write("demo.car",
          "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src +
              "'), PAGE('main.pag'), STRINGS('texts.str'), BASEOBJECT('ball'), FONT('big')\n"
              "BASEOBJECT('hero') = FILENAME('hero'), SCRIPT('hero.seq'), {'walk1', 'walk1.bmp', 'walk1m.bmp', "
              "HOTSPOT(10, 20)}, {'walk2', 'walk2.bmp', SCALE(50)}\n"
              "FONT('big') = BASEOBJECT('hero'), PREFIX('chr'), ASCENT(12), DESCENT(3)\n"
              "TEXTFIELD('tf') = BASEOBJECT('hero'), OFFSET(2, 3), RIGHT, FIELD('walk1', 0, 10)\n"
              "CURSOR('c') = INACTIVE('a'), RIGHT LEFT ACTIVE('b'), OFFSET(1, 1)\n"
              "BUBBLE('b') = SEQUENCE('s'), TEXTDELAY(5), TEXT('big', 1, 2, CENTER, MAXWIDTH(100))\n");
    bool looked = false;
    WhileCompiling([&](Project& project) {
        looked = true;
        EXPECT_STREQ(project.GetName(), "demo");
        EXPECT_STREQ(project.GetDestDir(), out.c_str());
        EXPECT_STREQ(project.GetSourceFileName(), "demo.car");
        EXPECT_EQ(std::string(project.GetFirstFilePath()), src);
        ASSERT_EQ(project.GetPages()->GetCount(), 1);
        EXPECT_STREQ(*static_cast<DynaPage*>(project.GetPages()->GetHead())->GetFilename(), "main.pag");
        ASSERT_NE(project.GetStringFiles(), nullptr);
        EXPECT_STREQ(*static_cast<CObString*>(project.GetStringFiles()->GetHead()), "texts.str");
        BaseObject* hero = project.Baseobjects("hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_STREQ(hero->GetFileName(), "hero");
        EXPECT_STREQ(hero->GetScriptName(), "hero.seq");
        EXPECT_EQ(hero->GetPictures()->GetCount(), 2);
        ASSERT_NE(project.Baseobjects("ball"), nullptr) << "the compiled base object is the project's slave";
        // WriteBaseObjectArchive stored the ball with a project of its own. After loading, its
        // picture must answer the compiling project instead, the one the hook reached by following
        // GetMasterProject to the top.
        EXPECT_EQ(project.Baseobjects("ball")->Pic("roll")->GetProject(), &project);
        ASSERT_EQ(project.GetFontListPtr()->GetCount(), 1);
        auto* font = static_cast<Font*>(project.GetFontListPtr()->GetHead());
        EXPECT_STREQ(font->GetFontName(), "big");
        EXPECT_EQ(font->GetAscent(), 12);
        EXPECT_EQ(font->GetDescent(), 3);
        // Definitions no project parameter names are never built.
        EXPECT_EQ(project.GetTextFields()->GetCount(), 0);
        EXPECT_EQ(project.GetCursors()->GetCount(), 0);
        EXPECT_EQ(project.GetBubbles()->GetCount(), 0);
    });
    // No dialog flag is passed, but WhileCompiling has set looking_, so this runs in dialog mode.
    const CompileRun run = Compile("demo.car");
    EXPECT_TRUE(looked);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(run.printed, "");
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));

    // The fragment has four parts: out/demo.car depends on the page and the string table; it
    // depends on ball.boc; ball.boc is made from ball.bo with $(PELMORIX); and ball.dep is
    // included if it exists. The hero's script and pictures are not listed. Inside one rule a
    // backslash, a line end and a tab join the entries.
    const std::string expected = out + "demo.car : \\\r\n\t\"" + src + "main.pag\"\\\r\n\t\"" + src +
                                 "texts.str\"\r\n\r\n" + out + "demo.car : \\\r\n\t\"" + out + "ball.boc\"\r\n\r\n" +
                                 out + "ball.boc : \\\r\n\t\"" + src + "ball.bo\"\r\n\t$(PELMORIX) " + src +
                                 "ball.bo\r\n\r\n!IF EXISTS(\"" + out + "ball.dep\")\r\n!INCLUDE \"" + out +
                                 "ball.dep\"\r\n!ENDIF\r\n";
    EXPECT_EQ(Read("out/demo.dep"), expected);
}

TEST_F(ProjectGrammar, TextFieldsCursorsAndBubblesAreBuiltFromDefinitionsAnywhereInTheFile) {
    Write("src/a.bmp");
    // The pictures and sequences the definitions name.
    Write("src/hero.seq", "'s' = 'glyph'\n'die' = 'glyph'\n");
    bool looked = false;
    WhileCompiling([&](Project& project) {
        looked = true;
        TextField* field = project.SearchTextField("tf");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetOffsetX(), 2);
        EXPECT_EQ(field->GetOffsetY(), 3);
        EXPECT_EQ(field->GetAlignment(), TextObjectNS::Right);
        // FIELD('glyph', 0, 10) spans the values 0 to 10: 5 gives the glyph, 20 lies outside and
        // gives null.
        EXPECT_EQ(field->GetTextFieldField(5), project.Baseobjects("hero")->Pic("glyph"));
        EXPECT_EQ(field->GetTextFieldField(20), nullptr);

        DynaCursor* cursor = project.GetCursor("c");
        ASSERT_NE(cursor, nullptr);
        // The cursor's pictures are checked through the bytes it stores: the names must turn up in
        // the archive's order, which is not the order of the definition (inactive, active, right,
        // right-left, focus).
        const std::string stored = testsupport::Stored([&](CArchive& ar) { cursor->Serialize(ar); });
        size_t at = 0;
        // Stored in the order right, right-left, focus, name, inactive, active.
        for (const char* name : {"pic-right", "pic-rightleft", "pic-focus", "pic-inactive", "pic-active"}) {
            const size_t found = stored.find(name, at);
            EXPECT_NE(found, std::string::npos) << name << " in its place";
            // The next search starts where this name was found, which ties the names to their
            // order. After a miss `at` stays, so the remaining names are still searched from the
            // last match.
            if (found != std::string::npos) at = found;
        }

        ASSERT_EQ(project.GetBubbles()->GetCount(), 1);
        auto* bubble = static_cast<Bubble*>(project.GetBubbles()->GetHead());
        EXPECT_STREQ(bubble->GetName(), "b");
        EXPECT_STREQ(bubble->GetSequenceName(), "s");
        EXPECT_STREQ(bubble->GetToDieSequenceName(), "die");
        EXPECT_EQ(bubble->GetTextDelay(), 5);
        ASSERT_EQ(bubble->GetLineList()->GetCount(), 2);
        auto* first = static_cast<BubbleLine*>(bubble->GetLineList()->GetHead());
        auto* second = static_cast<BubbleLine*>(bubble->GetLineList()->GetTail());
        EXPECT_EQ(first->GetFont(), project.SearchFont("f"));
        // Two null fonts would be equal, so the comparison before would pass without a font; this
        // check rules that out.
        EXPECT_NE(first->GetFont(), nullptr);
        EXPECT_EQ(first->GetXOffset(), 1);
        EXPECT_EQ(first->GetAlign(), TextObjectNS::Centre);
        EXPECT_EQ(first->GetMaxwidth(), 100);
        EXPECT_EQ(second->GetAlign(), TextObjectNS::Left);
        EXPECT_EQ(second->GetMaxwidth(), 0);
    });
    // The definitions stand in the reverse of the order they need: the bubble uses font f, defined
    // after it, and the font and the text field use the hero, which comes last. The project's
    // parameters name the text field, cursor, bubble and font, which is what gets them built.
    const CompileRun run = CompileProject(
        ", TEXTFIELD('tf'), CURSOR('c'), BUBBLE('b'), FONT('f')",
        "BUBBLE('b') = SEQUENCE('s'), TODIESEQUENCE('die'), TEXTDELAY(5), TEXT('f', 1, 2, CENTER, MAXWIDTH(100)),"
        "  TEXT('f', 3, 4, LEFT)\n"
        "CURSOR('c') = INACTIVE('pic-inactive'), ACTIVE('pic-active'), RIGHT ACTIVE('pic-right'),"
        "  RIGHT LEFT ACTIVE('pic-rightleft'), FOCUS('pic-focus'), OFFSET(1, 1)\n"
        "TEXTFIELD('tf') = BASEOBJECT('hero'), OFFSET(2, 3), RIGHT, FIELD('glyph', 0, 10)\n"
        "FONT('f') = BASEOBJECT('hero'), PREFIX('g'), SINGLECASE, COLOR(1, 2, 3), LINESPACING(4)\n"
        "BASEOBJECT('hero') = FILENAME('hero'), SCRIPT('hero.seq'), {'glyph', 'a.bmp'}, {'pic-inactive', 'a.bmp'},"
        "  {'pic-active', 'a.bmp'}, {'pic-right', 'a.bmp'}, {'pic-rightleft', 'a.bmp'}, {'pic-focus', 'a.bmp'}\n");
    EXPECT_TRUE(looked);
    EXPECT_EQ(run.result, 0) << run.printed;
}

TEST_F(ProjectGrammar, PictureParametersAndTheirScaledHotspot) {
    // Halving the hotspot (-3, 7) gives -1.5 and 3.5, kept as -1 and 3: the fraction is cut toward
    // zero. HOTSPOT and SCALE may come in either order. Without SCALE the scale is 100, without
    // WEIGHT the weight is 1. WEIGHT(40000) comes back as 40000 - 65536 = -25536, its value as a
    // signed 16-bit number.
    struct Case {
        const char* parameters;
        int hotX, hotY, scale, weight;
    } cases[] = {
        {"HOTSPOT(-3, 7), SCALE(50)", -1, 3, 50, 1},
        {"SCALE(50), HOTSPOT(-3, 7)", -1, 3, 50, 1},
        {"HOTSPOT(-3, 7)", -3, 7, 100, 1},
        {"WEIGHT(40000), HOTSPOT(10, 20), SCALE(50)", 5, 10, 50, -25536},
    };
    for (const Case& c : cases) {
        PictureSeen seen;
        SeePicture("p", seen);
        const CompileRun run = CompileHero(std::string("{'p', 'p.bmp', ") + c.parameters + "}");
        ASSERT_TRUE(seen.found) << c.parameters << run.printed;
        EXPECT_EQ(seen.hotX, c.hotX) << c.parameters;
        EXPECT_EQ(seen.hotY, c.hotY) << c.parameters;
        EXPECT_EQ(seen.scale, c.scale) << c.parameters;
        EXPECT_EQ(seen.weight, c.weight) << c.parameters;
    }

    PictureSeen seen;
    SeePicture("p", seen);
    // BOX(30, 40) is expected as the original size although p.bmp is 4 x 4, and a bare file name
    // is still taken as the mask after other parameters.
    CompileHero("{'p', 'p.bmp', 'm1.bmp', MULTI, BOX(30, 40), LOADONDEMAND, NODITHER, MASKTOLERANCE(9), 'm2.bmp'}");
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.mask, "m2.bmp") << "a later mask name replaces the earlier";
    EXPECT_EQ(seen.origX, 30);
    EXPECT_EQ(seen.origY, 40);
    EXPECT_EQ(seen.loadOnDemand, 1);
    EXPECT_EQ(seen.noDither, 1);
    EXPECT_EQ(seen.tolerance, 9);

    // Emptied while the argument is evaluated, and the same object is passed on: `found` from the
    // run before can no longer satisfy the check below.
    SeePicture("p", seen = {});
    Write("src/set", "// nothing yet\n");
    const CompileRun absent = CompileHero("SCRIPT('set'), SCRIPT(\"\"), {'p', \"\"}");
    ASSERT_TRUE(seen.found) << absent.printed;
    EXPECT_EQ(seen.file, "<none>") << "an empty file name is none";
    EXPECT_EQ(seen.mask, "<none>");
    EXPECT_EQ(seen.script, "set") << "an empty script name leaves the script as it was";
}

TEST_F(ProjectGrammar, MaskModeAndJpegQualityAreInheritedWhenAnObjectStarts) {
    // The rows walk through the levels. Row 1 sets both values on the project, and the picture
    // gets them through the hero. Row 2 sets them on the hero before the picture, row 3 on the
    // picture itself. In row 4 they come after the picture and do not reach it. In row 5 OFF on
    // the hero outweighs the project's 75. HIGH, MED and LOW read back as 90, 60 and 30; -1 stands
    // for no quality set, or OFF.
    struct Case {
        const char* project;
        const char* lines;
        int undo, jpeg;
    } cases[] = {
        {", MASKMODE(SEPARATEMASK), JPEGQUALITY(HIGH)", "{'p', 'p.bmp'}", 1, 90},
        {"", "MASKMODE(SEPARATEMASK), JPEGQUALITY(LOW), {'p', 'p.bmp'}", 1, 30},
        {"", "{'p', 'p.bmp', MASKMODE(SEPARATEMASK), JPEGQUALITY(MED)}", 1, 60},
        {"", "{'p', 'p.bmp'}, MASKMODE(SEPARATEMASK), JPEGQUALITY(75)", 0, -1},
        {", JPEGQUALITY(75)", "JPEGQUALITY(OFF), {'p', 'p.bmp'}", 0, -1},
    };
    for (const Case& c : cases) {
        PictureSeen seen;
        SeePicture("p", seen);
        CompileProject(c.project, std::string("BASEOBJECT('hero') = FILENAME('hero'), ") + c.lines);
        ASSERT_TRUE(seen.found) << c.lines;
        EXPECT_EQ(seen.undo, c.undo) << c.project << c.lines;
        EXPECT_EQ(seen.jpeg, c.jpeg) << c.project << c.lines;
    }
    // A project setting made after the base object started does not reach it.
    PictureSeen seen;
    SeePicture("p", seen);
    CompileProject("", "BASEOBJECT('hero') = FILENAME('hero'), {'p', 'p.bmp'}\nPROJECT('x') = MASKMODE(SEPARATEMASK)");
    EXPECT_EQ(seen.undo, 0);
}

TEST_F(ProjectGrammar, SyntaxErrorsStopBeforeAnythingIsWrittenOrCompiled) {
    // Each text follows PATH(...) in the project line; the last begins with a line end and so is a
    // definition of its own, in which RIGHT, accepted for a text field, is an error for a font.
    const char* cases[] = {
        ", PAGES('a')",         // a keyword followed by letters
        ", FLAG('a')",          // reserved
        ", SIZE(1)",            // reserved
        ", PAGE('')",           // two apostrophes are no string
        ", PAGE(main)",         // names are quoted
        ", FIRSTPAGE(\"\")",    // an absent name where a text is needed
        "\nFONT('f') = PREFIX('a'), RIGHT",
    };
    for (const char* text : cases) {
        const CompileRun run = CompileProject(text);
        EXPECT_EQ(run.result, 1) << text;
        EXPECT_TRUE(run.saved.empty()) << text;
        // A syntax error ends the run before a dependency fragment is left; a missing compiled
        // base object, by contrast, leaves the fragment behind for the make tool.
        EXPECT_FALSE(Exists("out/demo.dep")) << text;
        EXPECT_TRUE(run.boxes.empty()) << text;
        EXPECT_FALSE(run.printed.empty()) << "console mode prints the report instead: " << text;
    }
    EXPECT_NE(CompileProject(", FIRSTPAGE(\"\")").printed.find("FIRSTPAGE"), std::string::npos);
}

// A file of comments is an empty project file: it names no archive, so the
// compile says so at the file's name and writes nothing, not even a fragment
// without a name.
TEST_F(ProjectGrammar, AFileOfCommentsIsAnEmptyProject) {
    Write("empty.car", "// nothing\n/* at\n all */  \r\n");
    // A fragment without a name would be .dep in the current folder. The current folder is
    // therefore the temporary one, where Exists looks.
    const testsupport::ScopedCurrentFolder here(folder.path());
    const CompileRun run = Compile("empty.car");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.printed, folder / "empty.car" + ": the project file is empty\n");
    EXPECT_TRUE(run.saved.empty());
    EXPECT_FALSE(Exists(".dep"));
}

TEST_F(ProjectGrammar, OnlyConsecutiveRepeatsOfADependencyAreLeftOut) {
    // (A source that is not found fails the compile, which then keeps no
    // fragment.)
    Write("src/a.pag", "PAGE('a') = IGNOREKEYBOARD");
    Write("src/b.str", "ENDOFFILE");
    // A dependency is compared with the one before it, not with the whole list: a, a, b, a becomes
    // a, b, a.
    const CompileRun run = CompileProject(", PAGE('a.pag'), PAGE('a.pag'), STRINGS('b.str'), PAGE('a.pag')");
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(Read("out/demo.dep"), out + "demo.car : \\\r\n\t\"" + src + "a.pag\"\\\r\n\t\"" + src +
                                        "b.str\"\\\r\n\t\"" + src + "a.pag\"");
}

TEST_F(ProjectGrammar, AMissingCompiledBaseObjectIsReportedOnceAndStopsTheCompileWithItsBlock) {
    const testsupport::ScopedEnv english("LC_ALL", "C");
    Write("src/ball.bo");
    const std::string file = folder / "p.car";
    const std::string ball = file + ": Can't load BaseObject file " + out +
                             "ball.boc: it has not been compiled yet; compile its base-object file first: Compilora " +
                             folder.path() + "/src/ball.bo";
    const std::string again = "Some BaseObjects are new or still missing, run again! (once the base-object files are "
                              "compiled)";
    const CompileRun console = CompileProject(", BASEOBJECT('ball'), BASEOBJECT('cube')");
    // The order is the ball's report, the request to run again, then the cube's report: the
    // request comes once, after the first missing object. The text is compared as a prefix because
    // the cube's report goes on with the current folder. The ball has a source in src/, so its
    // report names the command to run; the cube has none, so its report lists the places searched.
    EXPECT_EQ(console.printed.rfind(ball + "\n" + again + "\n" + file + ": Can't load BaseObject file " + out +
                                        "cube.boc: it has not been compiled yet; no base-object file cube.bo to "
                                        "compile was found (looked for: cube.bo, " +
                                        src + "cube.bo (relative names are taken from the current folder ",
                                    0),
              0u)
        << console.printed;
    EXPECT_EQ(Count(console.printed, "\n"), 3) << "and nothing more: the compile stops";
    EXPECT_EQ(console.result, 1);
    EXPECT_TRUE(console.saved.empty());
    // The fragment stays, so that the make tool builds the ball.
    const std::string fragment = Read("out/demo.dep");
    EXPECT_EQ(Count(fragment, "$(PELMORIX) " + src + "ball.bo\r\n"), 1);
    EXPECT_EQ(Count(fragment, "cube"), 0) << "no block without a source";

    const CompileRun dialog = CompileProject(", BASEOBJECT('ball')", "", true);
    // Both texts come as boxes and nothing is printed. No closing count follows, unlike after the
    // reports of missing definitions.
    EXPECT_EQ(dialog.boxes, (std::vector<std::string>{ball, again}));
    EXPECT_EQ(dialog.printed, "");
}

TEST_F(ProjectGrammar, MissingDefinitionsGoOnInConsoleModeAndStopInDialogMode) {
    // Each report names the line of the file that names what is missing:
    // the project parameter, or the definition.
    const auto at = [this](int line) { return folder / "p.car" + ":" + std::to_string(line) + ": "; };
    // `report` is the complete console text without its last line end; the font with neither
    // BASEOBJECT nor PREFIX gives two reports. A name close to a defined one adds a suggestion:
    // 'her' leads to 'hero' and 'cursor' to 'cursr', while 'nobody', in a file without base
    // objects, gets none.
    struct Case {
        const char* parameters;
        const char* more;
        std::string report;
    } cases[] = {
        {", FONT('x')", "", at(1) + "Font x not found"},
        {", FONT('x')", "FONT('x') = BASEOBJECT('nobody'), PREFIX('p')",
         at(2) + "BaseObject of Font x not found: no base object 'nobody'"},
        {", FONT('x')", "FONT('x') = ASCENT(1)",
         at(2) + "BaseObject of Font x not found: the definition names no BASEOBJECT\n" + at(2) +
             "Font x has no prefix"},
        {", FONT('x')", "FONT('x') = BASEOBJECT('her'), PREFIX('p')\nBASEOBJECT('hero') = FILENAME('hero')",
         at(2) + "BaseObject of Font x not found: no base object 'her' (did you mean 'hero'?)"},
        {", TEXTFIELD('t')", "", at(1) + "TextField t not found"},
        {", TEXTFIELD('t')", "TEXTFIELD('t') = LEFT",
         at(2) + "BaseObject of TextField t not found: the definition names no BASEOBJECT"},
        {", TEXTFIELD('t')", "TEXTFIELD('t') = BASEOBJECT('hero'), FIELD('nothing', 1, 2)\n"
                              "BASEOBJECT('hero') = FILENAME('hero')",
         at(2) + "Error: Field nothing of TextField t not found"},
        {", CURSOR('c')", "", at(1) + "Cursor c not found"},
        {", CURSOR('cursor')", "CURSOR('cursr') = OFFSET(1, 1)", at(1) + "Cursor cursor not found (did you mean 'cursr'?)"},
        {", BUBBLE('b')", "", at(1) + "Bubble b not found"},
        {", BUBBLE('b')", "BUBBLE('b') = TEXT('nofont', 1, 2, RIGHT)",
         at(2) + "Error: Font nofont in Bubble b not found"},
    };
    for (const Case& c : cases) {
        const CompileRun console = CompileProject(c.parameters, c.more);
        EXPECT_EQ(console.printed, c.report + "\n") << c.more;
        EXPECT_TRUE(console.saved.empty()) << "the compile goes on, and fails: " << c.report;
        EXPECT_EQ(console.result, 1) << c.report;

        const CompileRun dialog = CompileProject(c.parameters, c.more, true);
        // Dialog mode stops at the first report, so of a text with two lines just the first is
        // expected. Without a line end find gives npos, and substr returns the whole report.
        const std::string first = c.report.substr(0, c.report.find('\n'));
        EXPECT_EQ(dialog.boxes, (std::vector<std::string>{first, "1 error in 1 file; nothing written"})) << c.report;
        EXPECT_TRUE(dialog.saved.empty()) << c.report;
        EXPECT_EQ(dialog.result, 1);
    }
}

TEST_F(ProjectGrammar, InConsoleModeTheCompileGoesOnAfterEachReportAndKeepsNothing) {
    const CompileRun run =
        CompileProject(", FONT('x'), TEXTFIELD('t'), BUBBLE('b')",
                       "FONT('x') = ASCENT(1)\nTEXTFIELD('t') = LEFT\nBUBBLE('b') = TEXT('none', 1, 2, LEFT)");
    // The reports follow the order of the project's parameters: font, text field, bubble. Each
    // search begins at the previous match; on a miss the ASSERT leaves the test, so npos is not
    // used as a starting place.
    size_t at = 0;
    for (const char* report : {"BaseObject of Font x not found", "Font x has no prefix",
                               "BaseObject of TextField t not found", "Error: Font none in Bubble b not found"}) {
        at = run.printed.find(report, at);
        ASSERT_NE(at, std::string::npos) << report << " in " << run.printed;
    }
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.saved.empty()) << "a failed compile keeps nothing it wrote";
    EXPECT_FALSE(Exists("out/demo.dep"));
}

TEST_F(ProjectGrammar, ACancelledCompileSavesNothing) {
    AnswerSelections([](const compile_tests::Selection& shown) { shown.Cancel(); });
    const CompileRun run = CompileProject("", "", true);
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(Exists("out/demo.dep")) << "nor the fragment it had written";
}

TEST_F(ProjectGrammar, AScaleOfZeroOrLessIsAStoppingReport) {
    Write("src/p.bmp");
    Write("src/q.bmp");
    const CompileRun console = CompileHero("{'p', 'p.bmp', SCALE(0)}");
    EXPECT_EQ(console.printed, folder / "p.car" + ":2: Picture p has a scale of 0: it must be above 0\n");
    EXPECT_EQ(console.result, 1);
    const CompileRun dialog = CompileProject("", "BASEOBJECT('hero') = {'q', 'q.bmp', SCALE(-5)}", true);
    EXPECT_EQ(dialog.boxes, (std::vector<std::string>{folder / "p.car" + ":2: Picture q has a scale of -5: it must "
                                                                          "be above 0",
                                                      "1 error in 1 file; nothing written"}));
}

TEST_F(ProjectGrammar, TheDialogIsOpenedAndTheProjectCompilesWithIt) {
    std::string status;
    bool open = false;
    AnswerSelections([&](const compile_tests::Selection& shown) {
        // Runs for each selection dialog that shows, so the values kept are those of the last
        // showing. The window is checked before its text is read; without one the status stays
        // empty and the comparison below fails.
        CProgressDlg* dialog = shown.progress;
        open = dialog != nullptr && IsWindow(dialog->m_hWnd) != 0;
        char text[512] = "";
        if (open) GetDlgItemTextA(dialog->m_hWnd, CProgressDlg::IDC_STATUS, text, sizeof text);
        status = text;
    });
    const CompileRun run = CompileProject("", "", true);
    EXPECT_TRUE(open);
    EXPECT_EQ(status, "Reading Project File " + folder / "p.car");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

}  // namespace
