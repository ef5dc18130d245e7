// The compiler's entry: the grammar a path takes, and what each failure of
// a compile ends in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using compile_tests::CompileRun;

class CompilerEntry : public compile_tests::ProjectCompile {};

TEST_F(CompilerEntry, PathsEndingInBoTakeTheBaseObjectGrammar) {
    // Valid base-object text, but no project file: PATH is no base-object
    // line of a project file.  Without FILENAME and DESTDIR a base object's
    // fragment is ".dep" in the current folder: the compiles run in the
    // test's own folder.
    const testsupport::ScopedCurrentFolder here(folder.path());
    const std::string text = "BASEOBJECT('b') = PATH('" + src + "')";
    struct Case {
        const char* name;
        bool baseObject;
    } cases[] = {{"BALL.BO", true}, {"ball.Bo", true}, {"x.bo", true},  {"ball.boc", false},
                 {"demo.car", false}, {"ab", false},   {"bo", false}};
    for (const Case& c : cases) {
        Write(c.name, text);
        const CompileRun run = Compile(c.name);
        EXPECT_EQ(run.printed.find(" before PATH") == std::string::npos, c.baseObject) << c.name << run.printed;
    }
}

TEST_F(CompilerEntry, AUserExceptionReleasesTheLockAndEndsWithTheSummary) {
    const testsupport::ScopedEnv english("LC_ALL", "C");
    Write("hero.bo", "BASEOBJECT('hero') = SCRIPT('nowhere.seq')");
    ASSERT_EQ(Project::LockProject(), 1);
    const CompileRun run = Compile("hero.bo");
    // Console mode prints its reports and shows no box: where boxes are
    // lines too (the compile command) a box as well said everything twice.
    EXPECT_TRUE(run.boxes.empty());
    const std::string file = folder / "hero.bo";
    EXPECT_EQ(run.printed.rfind(file + ":1: Script nowhere.seq not found; looked for: nowhere.seq (relative names "
                                       "are taken from the current folder ",
                                0),
              0u)
        << run.printed;
    EXPECT_EQ(run.printed.substr(run.printed.find('\n') + 1), "1 error in 1 file; nothing written\n");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(Project::LockProject(), 1) << "released";
    Project::UnlockProject();
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr) << "no pool left selected";
}

TEST_F(CompilerEntry, ALockExceptionEndsTheCompileWithoutAWord) {
    // The lock exception comes out of the compile steps (here the screen
    // dialog), as saving gives it when the lock is held.
    AnswerSelections([](const compile_tests::Selection& shown) {
        shown.Cancel();
        throw CLockException();
    });
    ASSERT_EQ(Project::LockProject(), 1);
    const testsupport::ScopedCurrentFolder here(folder.path());
    Write("p.car", "PROJECT('p') = FILENAME('p.car')");
    const CompileRun run = Compile("p.car", true);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(Project::LockProject(), 0) << "the lock stays with its holder";
    Project::UnlockProject();
}

TEST_F(CompilerEntry, OtherExceptionsReportThemselves) {
    const testsupport::ScopedCurrentFolder here(folder.path());
    // The archive cannot be created where a folder of its name stands.
    std::filesystem::create_directories(folder / "out.car");
    Write("p.car", "PROJECT('p') = FILENAME('out.car')");
    ASSERT_EQ(Project::LockProject(), 1);
    const CompileRun run = Compile("p.car");
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.printed, "out.car: access denied (Is a directory).\n");
    const CompileRun dialog = Compile("p.car", true);
    EXPECT_EQ(dialog.boxes, (std::vector<std::string>{"out.car: access denied (Is a directory)."}));
    EXPECT_EQ(Project::LockProject(), 1) << "released";
    Project::UnlockProject();

    // A source that cannot be opened: the parser's fatal box, then the
    // entry's summary.
    const CompileRun missing = Compile("nothing.car");
    ASSERT_EQ(missing.boxes.size(), 1u);
    EXPECT_NE(missing.boxes[0].find("File not found: "), std::string::npos) << missing.boxes[0];
    EXPECT_EQ(missing.printed, "1 error in 1 file; nothing written\n");
    EXPECT_EQ(missing.result, 1);
}

TEST_F(CompilerEntry, TheResultTellsAFailedCompile) {
    const testsupport::ScopedCurrentFolder here(folder.path());
    Write("good.car", "PROJECT('p') = FILENAME('p.car')");
    EXPECT_EQ(Compile("good.car").result, 0);
    Write("syntax.car", "PROJECT('p') = PAGES('x')");
    EXPECT_EQ(Compile("syntax.car").result, 1);
    Write("stop.car", "PROJECT('p') = FONT('nowhere')");
    EXPECT_EQ(Compile("stop.car").result, 1);
    Write("missing.bo", "BASEOBJECT('b') = {'p', 'p.bmp'}");
    EXPECT_EQ(Compile("missing.bo").result, 1);
    std::filesystem::remove(folder / "p.car");
    CompileAnimation((folder / "good.car").c_str(), false);
    EXPECT_TRUE(Exists("p.car") && Exists("p.cas")) << "the plain entry compiles alike";
}

// Not a check: the console time of a generated project of 100 base objects
// whose scripts hold 50 sequences each (run it by name to see the figure).
TEST_F(CompilerEntry, DISABLED_ConsoleTimeOfAGeneratedProject) {
    Write("src/a.bmp");
    Write("src/b.bmp");
    std::string project = "PROJECT('big') = FILENAME('big.car'), DESTDIR('" + out + "'), PATH('" + src + "')\n";
    for (int object = 0; object < 100; ++object) {
        const std::string name = "bo" + std::to_string(object);
        project += "BASEOBJECT('" + name + "') = FILENAME('" + name + "'), SCRIPT('" + name +
                   ".seq'), {'a', 'a.bmp', HOTSPOT(1, 2)}, {'b', 'b.bmp', SCALE(50)}\n";
        std::string script;
        for (int sequence = 0; sequence < 50; ++sequence)
            script += "'s" + std::to_string(sequence) + "' = 0-15 : SEQ('a', 'b') 16-31 : SEQ(-'a', -'b')\n";
        Write("src/" + name + ".seq", script);
    }
    Write("big.car", project);
    int frameCtrls = 0;
    WhileCompiling([&frameCtrls](Project& project) {
        for (int object = 0; object < 100; ++object)
            frameCtrls += project.Baseobjects(("bo" + std::to_string(object)).c_str())->GetNumOfFrameCtrls();
    });
    const auto start = std::chrono::steady_clock::now();
    const CompileRun run = Compile("big.car");
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(run.result, 0) << run.printed.substr(0, 2000);
    std::printf("frame controls: %d\n", frameCtrls);
    std::printf("console compile of 100 base objects x 50 sequences: %.1f ms\n", elapsed.count());
}

}  // namespace
