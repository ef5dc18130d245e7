// The compile command (Compilora) as a person runs it: the sample's scripts
// and drawn pictures copied into a folder of their own, laid out as the
// sample's build folder is (scripts/, pictures/, out/), compiled there with
// the command, the walker's base-object file first and then the project;
// the player launcher then plays the CAS archive it wrote, headless, to its
// end.  A missing file and a syntax error in each kind of script fail the
// command with a message naming the file, and so does a page that is a
// folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/endtoend/Processes.h"

namespace endtoend {
namespace {

namespace fs = std::filesystem;

class CompileCommand : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ozmar-compile-command-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        const fs::path sample = OZMAR_SAMPLE_SOURCES;
        ASSERT_TRUE(fs::exists(sample / "pictures/walk-00-a.png"))
            << "the sample's pictures are not drawn in " << sample;
        fs::create_directories(folder_ / "out");
        for (const char* part : {"scripts", "pictures"}) fs::copy(sample / part, folder_ / part);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    Finished Compile(const std::string& file) {
        return RunIn(folder_.string(), {OZMAR_COMPILORA_PROGRAM, file}, {"OZMAR_AUDIO_BACKEND=fake"},
                     (folder_ / "compile.txt").string());
    }

    fs::path folder_;
};

TEST_F(CompileCommand, CompilesTheSampleThatTheLauncherThenPlaysToItsEnd) {
    const Finished walker = Compile("scripts/walker.bo");
    ASSERT_EQ(walker.code, 0) << walker.output;
    const Finished project = Compile("scripts/sample.prj");
    ASSERT_EQ(project.code, 0) << project.output;
    for (const char* archive : {"walker.boc", "sample.car", "sample.cas", "walk.WYA", "scene.WYC", "sample.PIN"}) {
        EXPECT_TRUE(fs::exists(folder_ / "out" / archive)) << archive;
    }

    const std::string registry = (folder_ / "registry").string();
    const Finished played = RunIn(
        folder_.string(), {OZMAR_LAUNCORA_PROGRAM, "OzmarSample", (folder_ / "out/sample.cas").string(), "Server=None"},
        {"OZMAR_WINDOW_BACKEND=headless", "OZMAR_AUDIO_BACKEND=fake", "SDL_AUDIODRIVER=dummy",
         "OZMAR_MACHINE_REGISTRY=" + registry, "OZMAR_USER_REGISTRY=" + registry + "-user",
         "XDG_CONFIG_HOME=" + (folder_ / "config").string()},
        (folder_ / "played.txt").string());
    EXPECT_EQ(played.code, 0) << played.output;
}

// A script made unreadable (a stray ")" before its first line), or a file
// that is not there: the command fails and names the file.
struct Failure {
    const char* what;
    const char* broken;    // script of scripts/ spoilt; null: none
    const char* compiled;  // the file given to the command
    const char* named;     // what the output must name
};

TEST_F(CompileCommand, FailsNamingTheFileWhenAFileIsMissingOrAScriptDoesNotParse) {
    const Failure failures[] = {
        {"missing project file", nullptr, "scripts/missing.prj", "scripts/missing.prj"},
        {"missing base-object file", nullptr, "scripts/missing.bo", "scripts/missing.bo"},
        {"project file", "sample.prj", "scripts/sample.prj", "sample.prj"},
        {"page", "walk.pag", "scripts/sample.prj", "walk.pag"},
        {"string table", "texts.str", "scripts/sample.prj", "texts.str"},
        {"base-object file", "walker.bo", "scripts/walker.bo", "walker.bo"},
        {"sequence of a base object", "walker.seq", "scripts/walker.bo", "walker.seq"},
    };
    const fs::path scripts = folder_ / "scripts";
    ASSERT_EQ(Compile("scripts/walker.bo").code, 0);
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        std::string original;
        if (failure.broken != nullptr) {
            std::ifstream in(scripts / failure.broken, std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ASSERT_FALSE(original.empty()) << failure.broken;
            std::ofstream(scripts / failure.broken, std::ios::binary) << ")\n" << original;
        }
        const Finished compile = Compile(failure.compiled);
        EXPECT_NE(compile.code, 0) << compile.output;
        EXPECT_NE(compile.output.find(failure.named), std::string::npos) << compile.output;
        if (failure.broken != nullptr) std::ofstream(scripts / failure.broken, std::ios::binary) << original;
    }
}

// A page whose script is cut off inside a declaration, and a page that names
// a folder (the fixtures of compile-failures/, each compiled in a copy of its
// own): the command ends with exit code 1, not with a signal, and says which
// file and line.
TEST_F(CompileCommand, APageThatDoesNotParseOrIsAFolderFailsNamingTheFileAndTheLine) {
    const struct {
        const char* fixture;
        const char* named;
    } cases[] = {
        {"page_syntax_error", "scripts/p.pag:3: expected CALL, but x is not a keyword"},
        {"page_is_folder", "out:1: file cannot be read: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const fs::path copy = folder_ / c.fixture;
        fs::copy(fs::path(OZMAR_COMPILE_FAILURES) / c.fixture, copy, fs::copy_options::recursive);
        // The destination folder, which a page names here; git keeps no
        // empty folder.
        fs::create_directories(copy / "out");
        const Finished compile = RunIn(copy.string(), {OZMAR_COMPILORA_PROGRAM, "t.prj"}, {"OZMAR_AUDIO_BACKEND=fake"},
                                       (folder_ / (std::string(c.fixture) + ".txt")).string());
        EXPECT_EQ(compile.code, 1) << compile.output;
        EXPECT_NE(compile.output.find(c.named), std::string::npos) << compile.output;
        EXPECT_NE(compile.output.find("\nt.prj: 1 error in 1 file; nothing written\n"), std::string::npos)
            << compile.output;
    }
}

// Letters outside ASCII are said as the person wrote them, in a script
// saved as UTF-8 or as Windows-1252 alike, and printed in UTF-8: the whole
// letter after a bare page name, the page name a hint suggests, and the
// project file's own name.
TEST_F(CompileCommand, LettersOutsideAsciiAreSaidAsWrittenInEitherEncoding) {
    const struct {
        const char* encoding;
        const char* sharpS;    // ß
        const char* capitalO;  // Ö
    } encodings[] = {{"utf-8", "\xC3\x9F", "\xC3\x96"}, {"windows-1252", "\xDF", "\xD6"}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.encoding);
        const fs::path show = folder_ / e.encoding;
        fs::create_directories(show / "scripts");
        std::ofstream(show / "\xC3\x96lbild.prj", std::ios::binary)
            << "PROJECT('s') = FILENAME('s.car'), DESTDIR('out\\'), PATH('scripts\\'),\n"
               "    PAGE('p.pag'), FIRSTPAGE('Olbild')\n";
        std::ofstream(show / "scripts/p.pag", std::ios::binary)
            << "PAGE('" << e.capitalO << "lbild') = SIZE(10, 10)\n"
            << "BUTTON('b') = CLICK(GOTO(Fu" << e.sharpS << "weg))\n";
        const Finished compile = RunIn(show.string(), {OZMAR_COMPILORA_PROGRAM, "\xC3\x96lbild.prj"},
                                       {"OZMAR_AUDIO_BACKEND=fake"}, (folder_ / "letters.txt").string());
        EXPECT_EQ(compile.code, 1);
        for (const char* said :
             {"scripts/p.pag:2: expected ')' or ',' before '\xC3\x9F'\n",
              "\xC3\x96lbild.prj:2: unknown page 'Olbild' in FIRSTPAGE (did you mean '\xC3\x96lbild'?)\n",
              "\xC3\x96lbild.prj: 2 errors in 2 files; nothing written\n"}) {
            EXPECT_NE(compile.output.find(said), std::string::npos) << said << "in:\n" << compile.output;
        }
    }
}

TEST_F(CompileCommand, AnswersHelpWithItsUsageAndAMissingArgumentWithAnError) {
    const Finished help = Compile("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.output.rfind("usage: Compilora <file>\n", 0), 0u) << help.output;
    EXPECT_EQ(Compile("-h").output, help.output);
    const Finished none = RunIn(folder_.string(), {OZMAR_COMPILORA_PROGRAM}, {}, (folder_ / "none.txt").string());
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.output, help.output);
}

}  // namespace
}  // namespace endtoend
