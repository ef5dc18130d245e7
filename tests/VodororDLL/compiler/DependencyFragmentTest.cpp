// The dependency fragments: their file names and the paths the make tool
// must read back as written.
#include <gtest/gtest.h>

#include <string>

#include "VodororDLL/compiler/DependencyFragment.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"

namespace {

using compile_tests::CompileRun;

// The last extension of the file name is replaced, so a.b.cars becomes a.b.dep. A dot in a folder
// name is no extension: out.d\demo keeps its folder and gets .dep appended, with either kind of
// slash. An empty stem gives the bare .dep.
TEST(DependencyFragmentName, TheExtensionOfTheFileNameGivesWayToDep) {
    struct Case {
        const char* stem;
        const char* name;
    } cases[] = {
        {"C:\\out\\demo.car", "C:\\out\\demo.dep"},  {"C:\\out\\demo", "C:\\out\\demo.dep"},
        {"C:\\out.d\\demo", "C:\\out.d\\demo.dep"},  {"/out.d/demo", "/out.d/demo.dep"},
        {"C:\\out\\a.b.cars", "C:\\out\\a.b.dep"},   {"", ".dep"},
    };
    for (const Case& c : cases) EXPECT_EQ(DependencyFragment::FileNameFor(c.stem), c.name) << c.stem;
}

// The text is compared byte for byte, CR LF line ends and tabs included. A dollar from a path is
// doubled so that the make tool reads it as a plain character, while the dollar of $(PELMORIX)
// stays single because that macro has to be expanded.
TEST(DependencyFragmentText, PathsAreWrittenSoTheMakeToolReadsThemBack) {
    DependencyFragment fragment("x.dep");
    fragment.Head("C:\\out\\$(A).car");
    fragment.Entry("C:\\src\\$(X)\\main.pag");
    fragment.BaseObjectBlock("T", "D\\", "n", "C:\\my src\\$n.bo");
    EXPECT_EQ(fragment.Text(),
              "C:\\out\\$$(A).car : \\\r\n\t\"C:\\src\\$$(X)\\main.pag\"\r\n\r\n"
              "T : \\\r\n\t\"D\\n.boc\"\r\n\r\n"
              "D\\n.boc : \\\r\n\t\"C:\\my src\\$$n.bo\"\r\n"
              "\t$(PELMORIX) \"C:\\my src\\$$n.bo\"\r\n\r\n"
              "!IF EXISTS(\"D\\n.dep\")\r\n!INCLUDE \"D\\n.dep\"\r\n!ENDIF\r\n");
    EXPECT_TRUE(fragment.Unwritable().empty());

    for (const char* bad : {"a\"b", "a\rb", "a\nb"}) {
        DependencyFragment refused("x.dep");
        refused.Head("T");
        refused.Entry("fine");
        refused.Entry(bad);
        // A second bad path after the first shows that the first one is kept and not overwritten.
        refused.Entry("also\"bad");
        EXPECT_EQ(refused.Unwritable(), bad) << "the first path that cannot be written";
    }
}

class FragmentSafety : public compile_tests::ProjectCompile {};

TEST_F(FragmentSafety, DollarsAreDoubledAndBlanksQuotedOnTheCommandLine) {
    std::filesystem::create_directories(folder / "src/$(X)");
    std::filesystem::create_directories(folder / "my src");
    Write("src/$(X)/main.pag");
    Write("my src/ball.bo");
    const std::string other = folder.SystemName("my src") + "\\";
    Write("p.car", "PROJECT('p') = FILENAME('p.car'), DESTDIR('" + out + "'), PATH('" + src + "$(X)\\'), PATH('" +
                       other + "'), PAGE('main.pag'), BASEOBJECT('ball')");
    const CompileRun run = Compile("p.car");
    const std::string fragment = Read("out/p.dep");
    EXPECT_NE(fragment.find("\t\"" + src + "$$(X)\\main.pag\""), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("\t$(PELMORIX) \"" + other + "ball.bo\"\r\n"), std::string::npos) << fragment;
    // The compiled ball is missing: the compile stops unsaved and keeps the
    // fragment, whose rule builds the ball.
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ(run.result, 1);
}

// The dialog run shows the report and the summary as two boxes, while the console run prints the
// report alone. Neither leaves out/p.dep behind, so no rule with a broken path can reach the make
// tool.
TEST_F(FragmentSafety, APathWithAQuoteStopsBeforeAnyFragmentIsWritten) {
    std::filesystem::create_directories(folder / "src/a\"b");
    Write("src/a\"b/main.pag", "PAGE('main') = IGNOREKEYBOARD");
    Write("p.car", "PROJECT('p') = FILENAME('p.car'), DESTDIR('" + out + "'), PATH('" + src +
                       "a\"b\\'), PAGE('main.pag')");
    const std::string report = "Can't write the dependency file " + out +
                               "p.dep: the path " + src + "a\"b\\main.pag holds a double quote or a line end";

    const CompileRun dialog = Compile("p.car", true);
    EXPECT_EQ(dialog.boxes, (std::vector<std::string>{report, "1 error; nothing written"}));
    EXPECT_FALSE(Exists("out/p.dep"));
    EXPECT_TRUE(dialog.saved.empty());

    const CompileRun console = Compile("p.car");
    EXPECT_EQ(console.printed, report + "\n");
    EXPECT_FALSE(Exists("out/p.dep"));
    EXPECT_EQ(console.result, 1);

    // The base object meets the same refusal through its picture entry; main.pag serves as the
    // picture file because it already exists in the quoted folder.
    Write("hero.bo", "BASEOBJECT('hero') = FILENAME('hero'), DESTDIR('" + out + "'), PATH('" + src +
                         "a\"b\\'), {'p', 'main.pag'}");
    const CompileRun object = Compile("hero.bo", true);
    EXPECT_EQ(object.boxes.size(), 2u);
    EXPECT_FALSE(Exists("out/hero.dep"));
}

}  // namespace
