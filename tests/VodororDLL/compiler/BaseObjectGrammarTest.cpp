// The base-object-file grammar: the base object and its pictures, the
// fragment of its files, and what a missing picture file does to the
// archive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"

namespace {

using compile_tests::CompileRun;

// Runs the compiler on a one-line script for a base object named hero and checks what comes out:
// the result code, the printed text, the saved archives and the dependency fragment in out/. A
// test first writes the source files it needs and registers its callbacks, then calls CompileHero,
// because the pictures are looked at only from inside a callback while the project compiles.
// Values wanted afterwards are copied into locals of the test that the callbacks capture by
// reference.
class BaseObjectGrammar : public compile_tests::ProjectCompile {
protected:
    BaseObjectGrammar() { std::filesystem::create_directories(folder / "out"); }

    // Compiles "hero.bo": base object "hero" compiled to out/hero.boc, its
    // files in src/; `lines` follow.
    CompileRun CompileHero(const std::string& lines, bool dialog = false) {
        Write("hero.bo", "BASEOBJECT('hero') = FILENAME('hero'), DESTDIR('" + out + "'), PATH('" + src + "')" +
                             lines);
        return Compile("hero.bo", dialog);
    }

    // The defaults for undo and jpeg differ from every value the tests expect (0 or 1 for undo,
    // never 0 for jpeg), so a picture that was never recorded fails its check.
    struct Seen {
        int hotX = 0, hotY = 0, undo = -1, jpeg = 0;
    };
    // The pictures of hero while the project compiles.
    void See(std::map<std::string, Seen>& seen) {
        // The map is captured by reference and has to outlive the compile that follows.
        WhileCompiling([&seen](Project& project) {
            BaseObject* hero = project.Baseobjects("hero");
            if (hero == nullptr) return;
            CObList* pictures = hero->GetPictures();
            // GetNext returns the current picture and moves `at` on, so the loop header has no
            // step of its own.
            for (POSITION at = pictures->GetHeadPosition(); at != nullptr;) {
                auto* p = static_cast<ObjectPicture*>(pictures->GetNext(at));
                seen[p->GetName()] = {p->GetHotX(), p->GetHotY(), p->GetUndoAntialiasing(), p->GetJPegQuality()};
            }
        });
    }
};

TEST_F(BaseObjectGrammar, ABaseObjectFileBuildsItsPicturesAndSavesTheArchive) {
    // The files only have to exist: their content is a line of text, not bitmap data, and the
    // compile is still expected to return 0.
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "c-mask.bmp", "hero.seq"})
        Write(std::string("src/") + name, "// nothing yet\n");
    std::map<std::string, Seen> seen;
    See(seen);
    // Set by the callback and asserted after the compile; otherwise a callback that never ran
    // would skip its expectations unnoticed.
    bool looked = false;
    WhileCompiling([&](Project& project) {
        looked = true;
        EXPECT_STREQ(project.GetScriptName(), "hero.boc");
        EXPECT_STREQ(project.GetSourceFileName(), "hero.bo");
        BaseObject* hero = project.Baseobjects("hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_STREQ(hero->GetScriptName(), "hero.seq");
        EXPECT_EQ(hero->GetPictures()->GetCount(), 3);
        seen["c"].hotX = hero->Pic("c")->GetHotX();
        seen["c"].hotY = hero->Pic("c")->GetHotY();
        seen["a"].undo = hero->Pic("a")->GetUndoAntialiasing();
        seen["b"].undo = hero->Pic("b")->GetUndoAntialiasing();
        seen["a"].jpeg = hero->Pic("a")->GetJPegQuality();
        seen["b"].jpeg = hero->Pic("b")->GetJPegQuality();
    });
    // MASKMODE and JPEGQUALITY apply to the pictures that follow them, until changed: 'a' gets
    // SEPARATEMASK and OFF (undo 1, quality -1), 'b' gets ALPHACHANNEL and 75 (undo 0, quality
    // 75).
    const CompileRun run = CompileHero(
        ", SCRIPT('hero.seq'), MASKMODE(SEPARATEMASK), JPEGQUALITY(OFF), {'a', 'a.bmp'}, MASKMODE(ALPHACHANNEL),"
        " JPEGQUALITY(75), {'b', 'b.bmp'}, {'c', 'c.bmp', 'c-mask.bmp', HOTSPOT(10, 20), SCALE(50)}");
    ASSERT_TRUE(looked) << run.printed;
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/hero.boc"})) << "a base-object archive only";
    // SCALE(50) halves the hotspot although it is written after it: (10, 20) becomes (5, 10).
    EXPECT_EQ(seen["c"].hotX, 5);
    EXPECT_EQ(seen["c"].hotY, 10);
    EXPECT_EQ(seen["a"].undo, 1);
    EXPECT_EQ(seen["b"].undo, 0);
    EXPECT_EQ(seen["a"].jpeg, -1);
    EXPECT_EQ(seen["b"].jpeg, 75);
    // The script comes first, then the pictures in script order with the mask right after its
    // picture. Backslash, CRLF and tab stand between entries, with no continuation after the last.
    EXPECT_EQ(Read("out/hero.dep"), out + "hero.boc : \\\r\n\t\"" + src + "hero.seq\"\\\r\n\t\"" + src +
                                        "a.bmp\"\\\r\n\t\"" + src + "b.bmp\"\\\r\n\t\"" + src + "c.bmp\"\\\r\n\t\"" +
                                        src + "c-mask.bmp\"");
}

TEST_F(BaseObjectGrammar, QualitiesHaveTheirNumbers) {
    struct Case {
        const char* quality;
        // "high" shows that case does not matter; plain numbers pass through unchanged, even a
        // negative one.
        int value;
    } cases[] = {{"LOW", 30}, {"MED", 60}, {"high", 90}, {"OFF", -1}, {"75", 75}, {"-7", -7}};
    for (const Case& c : cases) {
        Write("src/p.bmp");
        // A fresh map for each case keeps the previous quality from satisfying this one.
        std::map<std::string, Seen> seen;
        See(seen);
        CompileHero(std::string(", {'p', 'p.bmp', JPEGQUALITY(") + c.quality + ")}");
        EXPECT_EQ(seen["p"].jpeg, c.value) << c.quality;
    }
}

TEST_F(BaseObjectGrammar, AMissingPictureIsListedPrintedAndTheOldFilesKept) {
    // Only b.bmp exists, so 'a' lacks both files, 'b' only its mask and 'c' its picture.
    Write("src/b.bmp");
    Write("out/hero.boc", "old");
    const CompileRun run = CompileHero(", {'a', 'a.bmp', 'a-mask.bmp'}, {'b', 'b.bmp', 'b-mask.bmp'}, {'c', 'c.bmp'}");
    // The fragment's entries, then each file with the line that names it and
    // the folders it was looked for in.
    const std::string line = folder / "hero.bo" + ":1: ";
    const std::string looked = " not found (looked in: the current folder, " + Parse::DisplayName(src.c_str()) + ")\n";
    // Three "Missing file" entries but four detailed lines: the mask of 'a' appears only in the
    // second group. A missing picture is listed with the src path, a missing mask by its bare
    // name.
    EXPECT_EQ(run.printed, "Missing file " + src + "a.bmp\nMissing file b-mask.bmp\nMissing file " + src + "c.bmp\n" +
                               line + "picture 'a.bmp' for 'a'" + looked + line + "mask 'a-mask.bmp' for 'a'" + looked +
                               line + "mask 'b-mask.bmp' for 'b'" + looked + line + "picture 'c.bmp' for 'c'" + looked);
    EXPECT_TRUE(run.saved.empty()) << "nothing compiled, nothing saved";
    EXPECT_EQ(Read("out/hero.boc"), "old") << "a failed compile leaves the last good archive";
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(Exists("out/hero.dep")) << "nor keeps the fragment it wrote";
}

TEST_F(BaseObjectGrammar, BothFilesMissingListOnlyThePicture) {
    // Both found paths are empty and so equal: the mask adds nothing.
    const CompileRun run = CompileHero(", {'a', 'a.bmp', 'a-mask.bmp'}");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(run.printed.rfind("Missing file " + src + "a.bmp\n", 0), 0u) << run.printed;
    // An empty picture name is no missing file: the fragment ends after the colon and the compile
    // succeeds.
    const CompileRun none = CompileHero(", {'a', \"\"}");
    EXPECT_EQ(Read("out/hero.dep"), out + "hero.boc : ") << none.printed;
    EXPECT_EQ(none.result, 0);
}

TEST_F(BaseObjectGrammar, SyntaxErrorsAndAbsentNamesEndTheParse) {
    struct Case {
        const char* lines;
        const char* named;  // in the message
    } cases[] = {
        {"\nBASEOBJECT('second') = FILENAME('x')", "expected end of file or ',' before BASEOBJECT on line 2"},
        {", FILENAME(\"\")", "FILENAME"},
        {", PATH(\"\")", "PATH"},
        {", DESTDIR(\"\")", "DESTDIR"},
        {", {\"\", 'a.bmp'}", "picture"},
        {", {'a', 'a.bmp', MULTI}", "MULTI is not a keyword here"},
    };
    // A missing picture also gives result 1, so the text searched for in the output is what ties
    // each failure to its own cause.
    for (const Case& c : cases) {
        const CompileRun run = CompileHero(c.lines);
        EXPECT_EQ(run.result, 1) << c.lines;
        EXPECT_TRUE(run.saved.empty()) << c.lines;
        EXPECT_FALSE(Exists("out/hero.dep")) << c.lines;
        EXPECT_TRUE(run.boxes.empty()) << c.lines;
        EXPECT_NE(run.printed.find(c.named), std::string::npos) << "console mode prints it: " << run.printed;
    }
}

TEST_F(BaseObjectGrammar, TheFragmentIsNamedAfterTheFileName) {
    // The picture has to exist, since a failed compile does not keep the fragment read below.
    Write("src/p.bmp");
    const CompileRun run = CompileHero(", {'p', 'p.bmp'}");
    const std::string fragment = Read("out/hero.dep");
    EXPECT_EQ(fragment.rfind(out + "hero.boc : ", 0), 0u) << fragment << run.printed;
}

TEST_F(BaseObjectGrammar, InDialogModeTheDialogShowsTheFileBeingRead) {
    Write("src/p.bmp");
    std::string status;
    AnswerSelections([&](const compile_tests::Selection& shown) {
        CProgressDlg* dialog = shown.progress;
        // Starts empty, so without a progress dialog the status comparison fails instead of
        // reading an unset buffer.
        char text[512] = "";
        if (dialog != nullptr) GetDlgItemTextA(dialog->m_hWnd, CProgressDlg::IDC_STATUS, text, sizeof text);
        status = text;
    });
    // No picture: no geometry is gathered before the dialogs show.
    const CompileRun run = CompileHero("", true);
    EXPECT_EQ(status, "Reading BaseObject File " + folder / "hero.bo");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/hero.boc"}));
}

}  // namespace
