// Mistakes a person makes in a presentation's scripts, each made in a copy
// of the sample that was compiled once without them: the compile command
// fails, names the file, the line and the name at fault, and leaves the
// archives of the good compile as they were, byte for byte, so that the
// launcher still plays the good show.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/endtoend/Processes.h"

namespace endtoend {
namespace {

namespace fs = std::filesystem;

// Opens in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, not an error; for a script this shows up later in CopyWithMistake, where the text
// to replace is not found.
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of a folder by its name, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // A sorted map makes two snapshots comparable with ==, whatever order the directory is listed
    // in. A file that is added, lost or changed makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadWhole(entry.path());
    }
    return files;
}

// The good folder is built once, and the tests read it without changing it. Each case works in a
// sibling folder named after it with a suffix, so cases cannot disturb each other or the reference
// archives.
class CompileMistakes : public testing::Test {
protected:
    // The sample compiled without mistakes, once for all cases.
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        good_ = fs::temp_directory_path() / ("ozmar-compile-mistakes-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left, since fs::copy without
        // options fails on files that already exist.
        fs::remove_all(good_);
        const fs::path sample = OZMAR_SAMPLE_SOURCES;
        // Also creates good_ itself, which the copies on the next line need as their parent.
        fs::create_directories(good_ / "out");
        for (const char* part : {"scripts", "pictures"}) fs::copy(sample / part, good_ / part);
        // The order matters: the project loads the archive that compiling walker.bo writes to
        // out/, so the base-object file has to be compiled first.
        for (const char* file : {"scripts/walker.bo", "scripts/sample.prj"}) {
            const Finished compiled = Compile(good_, file);
            // Once false, the flag stays false, and the output of each failed compile is
            // collected. The tests assert the flag first, so a sample that does not compile is
            // reported with its own messages instead of as a mistake wrongly detected.
            goodCompiled_ = goodCompiled_ && compiled.code == 0;
            if (compiled.code != 0) goodOutput_ += compiled.output;
        }
    }
    static void TearDownTestSuite() {
        // The overload with an error code does not throw for file system errors, so a failed
        // clean-up does not turn into a test failure.
        std::error_code ignored;
        fs::remove_all(good_, ignored);
    }

    // Runs the compiler with `folder` as the current folder, so the relative script name and the
    // out/ folder belong to that copy. The output file lies beside out/, not in it, and so stays
    // out of the snapshots.
    static Finished Compile(const fs::path& folder, const std::string& file) {
        return RunIn(folder.string(), {OZMAR_COMPILORA_PROGRAM, file}, {"OZMAR_AUDIO_BACKEND=fake"},
                     (folder / "compile.txt").string());
    }

    static fs::path good_;
    static bool goodCompiled_;
    static std::string goodOutput_;
};

fs::path CompileMistakes::good_;
// Has to start as true, because SetUpTestSuite combines each result into it with &&.
bool CompileMistakes::goodCompiled_ = true;
std::string CompileMistakes::goodOutput_;

// One mistake: in `script` (of scripts/), `from` becomes `to`; compiling
// `compiled` then reports "scripts/<script>:<line>: <said>", the line being
// the one the change is on (and `below` lines further).
struct Mistake {
    // Shown through SCOPED_TRACE, so that a failure tells which case of the table it came from.
    const char* what;
    const char* script;
    // The first occurrence in the script is the one replaced, so this text must be long enough to
    // pick out the intended place.
    const char* from;
    const char* to;
    // Can differ from `script`: a mistake in walker.seq, for example, is met by compiling
    // scripts/walker.bo.
    const char* compiled;
    // May be just the beginning of the message, and may be empty when file and line are all that
    // is checked.
    const char* said;
    // Needed when the replacement adds lines and the report belongs to a later one. The dialog
    // declared twice uses 1, because its second DIALOG is on the line after the change.
    int below = 0;
};

// A copy of the good folder with the mistake made in it; the pictures are
// only read.  The line the change is on, through `line`.
fs::path CopyWithMistake(const fs::path& good, const std::string& name, const Mistake& mistake, long& line) {
    // Appending to the string gives a sibling of the good folder, not a folder inside it.
    const fs::path folder = good.string() + "-" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(good / "scripts", folder / "scripts");
    // The good archives come along for two reasons: the test can see whether a failed compile
    // touches them, and a project compile finds walker.boc without walker.bo being compiled again.
    fs::copy(good / "out", folder / "out");
    // Removing the copy later deletes the link and leaves the pictures it points to, because
    // remove_all does not follow symbolic links.
    fs::create_directory_symlink(good / "pictures", folder / "pictures");
    const fs::path script = folder / "scripts" / mistake.script;
    std::string text = ReadWhole(script);
    const size_t at = text.find(mistake.from);
    // The empty path tells the caller that the table no longer matches the sample script; both
    // callers assert on it.
    if (at == std::string::npos) return fs::path();
    text.replace(at, std::string(mistake.from).size(), mistake.to);
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the compiler is started.
    std::ofstream(script, std::ios::binary) << text;
    // The text before `at` is untouched by the replacement, so counting its newlines still gives
    // the original line. With 11 newlines before the change the line is 12, or 13 when `below` is
    // 1.
    line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + mistake.below;
    return folder;
}

// The lines of a compile's output, up to the report a sanitizer may add at
// the end (its lines of dashes).
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    // The step is done at the end of the body. "a\n\nb" gives "a" and "b": the empty line is
    // skipped, and a last line without a newline still counts.
    for (size_t start = 0; start < output.size();) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // rfind with position 0 tests whether the line starts with the dashes. Everything from
        // there on is dropped.
        if (line.rfind("-----", 0) == 0) break;
        if (!line.empty()) lines.push_back(line);
        // Without this stop, end + 1 would wrap round to 0 and the loop would start again from the
        // beginning.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

TEST_F(CompileMistakes, EachFailsNamingFileLineAndNameAndLeavesTheGoodArchives) {
    ASSERT_TRUE(goodCompiled_) << goodOutput_;
    const std::map<std::string, std::string> reference = Snapshot(good_ / "out");
    // Guards the comparisons below: if out/ held no archives, finding it unchanged would prove
    // nothing.
    ASSERT_TRUE(reference.count("sample.cas") == 1 && reference.count("walker.boc") == 1);

    const Mistake mistakes[] = {
        {"a page script missing ')'", "start.pag", "GOTO(walk))", "GOTO(walk)", "scripts/sample.prj",
         "expected ')' or ',' before OBJECT on line"},
        {"an unknown command", "start.pag", "BUTTON('go'), TEXT('golabel'", "JUMP(second), TEXT('golabel'",
         "scripts/sample.prj", "JUMP is not a keyword"},
        {"a missing comma in a sequence script", "walker.seq", "GOSUB('walk')), GOSUB('stop1'),\n",
         "GOSUB('walk')), GOSUB('stop1')\n", "scripts/walker.bo", "expected ')' or ',' before REPEAT on line"},
        {"an unknown page in GOTO", "walk.pag", "CLICK(GOTO(start))", "CLICK(GOTO(strat))", "scripts/sample.prj",
         "unknown page 'strat' in GOTO (did you mean 'start'?)"},
        {"an unknown first page", "sample.prj", "FIRSTPAGE('start')", "FIRSTPAGE('first')", "scripts/sample.prj",
         "unknown page 'first' in FIRSTPAGE"},
        {"an unknown string key", "start.pag", "LOCAL('INFO')", "LOCAL('NOPE')", "scripts/sample.prj",
         "unknown string key 'NOPE' in LOCAL"},
        {"an unknown sequence for an object", "start.pag", "SEQUENCE('ball')", "SEQUENCE('flyy')", "scripts/sample.prj",
         "unknown sequence 'flyy' in SEQUENCE of object 'ball'"},
        {"a missing picture file", "sample.prj", "{'ball', 'ball.png', 'ball.png'}",
         "{'ball', 'nothere.png', 'ball.png'}", "scripts/sample.prj",
         "picture 'nothere.png' for 'ball' not found (looked in: the current folder, scripts/, pictures/"},
        {"a missing base object", "walk.pag", "BASEOBJECT('scene')", "BASEOBJECT('scenery')", "scripts/sample.prj",
         "unknown base object 'scenery' in BASEOBJECT (did you mean 'scene'?)"},
        {"a bad project line", "sample.prj", "PAGE('walk.pag')", "PAGES('walk.pag')", "scripts/sample.prj",
         "expected '(', but PAGES is not a keyword"},
        {"an unknown font", "start.pag", "TEXT('title') = FONT('title')", "TEXT('title') = FONT('titel')",
         "scripts/sample.prj", "Error: Font titel not found (did you mean 'title'?)"},
        {"an unknown sequence in a sequence script", "walker.seq", "REPEAT(PATH('leg2'), GOSUB('walk'))",
         "REPEAT(PATH('leg2'), GOSUB('wlak'))", "scripts/walker.bo",
         "unknown sequence 'wlak' in GOSUB: base object 'walker' has no such sequence (did you mean 'walk'?)"},
    };
    // Keeps the folder of the last case for the launcher run after the loop.
    fs::path last;
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.what);
        long line = 0;
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case. The clean-up at the end rebuilds the folder names from the same index.
        const fs::path folder = CopyWithMistake(good_, std::to_string(&mistake - mistakes), mistake, line);
        ASSERT_FALSE(folder.empty()) << mistake.from << " in " << mistake.script;

        const Finished compile = Compile(folder, mistake.compiled);
        EXPECT_NE(compile.code, 0) << compile.output;
        const std::string said =
            "scripts/" + std::string(mistake.script) + ":" + std::to_string(line) + ": " + mistake.said;
        // The report may stand anywhere in the output here; the next test is the stricter one
        // about position and number of messages.
        EXPECT_NE(compile.output.find(said), std::string::npos) << said << "\nin:\n" << compile.output;
        // Compared inside EXPECT_TRUE, so a failure prints the short note and not the bytes of the
        // archives.
        EXPECT_TRUE(Snapshot(folder / "out") == reference) << "out/ changed";
        last = folder;
    }

    // The launcher plays what the failed compiles left.
    const std::string registry = (last / "registry").string();
    // One folder is enough, since each out/ was compared with the same reference. The registry and
    // configuration paths lie inside the copy and are removed with it.
    const Finished played =
        RunIn(last.string(), {OZMAR_LAUNCORA_PROGRAM, "OzmarSample", (last / "out/sample.cas").string(), "Server=None"},
              {"OZMAR_WINDOW_BACKEND=headless", "OZMAR_AUDIO_BACKEND=fake", "SDL_AUDIODRIVER=dummy",
               "OZMAR_MACHINE_REGISTRY=" + registry, "OZMAR_USER_REGISTRY=" + registry + "-user",
               "XDG_CONFIG_HOME=" + (last / "config").string()},
              (last / "played.txt").string());
    EXPECT_EQ(played.code, 0) << played.output;
    // The copies are removed only now because the launcher needed the last one.
    for (size_t i = 0; i < std::size(mistakes); ++i) {
        std::error_code ignored;
        fs::remove_all(good_.string() + "-" + std::to_string(i), ignored);
    }
}

// Mistakes whose report a person acts on at once: each is one message in
// plain words at the file and line to look at (no word of the parser or the
// scanner), then the compile's one summary line; exit code 1, out/ as it
// was.
TEST_F(CompileMistakes, EachIsOneMessageAtItsLineThenTheSummary) {
    ASSERT_TRUE(goodCompiled_) << goodOutput_;
    const std::map<std::string, std::string> reference = Snapshot(good_ / "out");

    const char* kProject = "scripts/sample.prj";
    const char* kWalker = "scripts/walker.bo";
    const Mistake mistakes[] = {
        {"a quote left open in the project file", "sample.prj", "PAGE('walk.pag')", "PAGE('walk.pag)", kProject,
         "quote not closed"},
        {"a quote left open in a page script", "start.pag", "OBJECT('ball') =", "OBJECT('ball) =", kProject,
         "quote not closed"},
        {"a double quote left open in a page script", "start.pag", "FONT('Liberation Sans',",
         "FONT(\"Liberation Sans,", kProject, "quote not closed"},
        {"a quote left open in a sequence script", "walker.seq", "'stop1' = 's03'(1000)", "'stop1 = 's03'(1000)",
         kWalker, "quote not closed"},
        {"a quote left open in a string table", "texts.str", "ENGLISH('Welcome')", "ENGLISH('Welcome)", kProject,
         "quote not closed"},
        {"a quote left open in a base-object file", "walker.bo", "SCRIPT('walker.seq')", "SCRIPT('walker.seq)",
         kWalker, "quote not closed"},
        {"a quoted page name where a bare one belongs", "start.pag", "'name'), GOTO(walk))",
         "'name'), GOTO('walk'))", kProject,
         "expected a page name without quotes directly after '(', as in GOTO(second)"},
        {"a dialog declared twice", "start.pag", "BUTTON('go') =",
         "DIALOG('d') = BUTTON('go')\nDIALOG('d') = BUTTON('go')\nBUTTON('go') =", kProject,
         "DIALOG 'd' is declared twice on this page (first on line", 1},
        {"an unknown dialog", "start.pag", "WAIT(10000)", "DIALOG('ask'), WAIT(10000)", kProject,
         "unknown dialog 'ask' in DIALOG: the page declares no such DIALOG"},
        {"an unknown menu", "start.pag", "WAIT(10000)", "MENU('choices'), WAIT(10000)", kProject,
         "unknown menu 'choices' in MENU: the page declares no such MENU"},
        {"a sequence script that fails, whose sequences a page uses", "scene.seq", "'background' = 'background'(0)",
         "'background' = DSET('background'(0))", kProject, ""},
    };
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.what);
        long line = 0;
        // The prefix "one-" keeps these folders apart from those of the test above, which use the
        // bare index.
        const fs::path folder =
            CopyWithMistake(good_, "one-" + std::to_string(&mistake - mistakes), mistake, line);
        ASSERT_FALSE(folder.empty()) << mistake.from << " in " << mistake.script;

        const Finished compile = Compile(folder, mistake.compiled);
        EXPECT_EQ(compile.code, 1) << compile.output;
        const std::vector<std::string> lines = Lines(compile.output);
        // Has to be an ASSERT, because lines[0] and lines[1] are read below.
        ASSERT_EQ(lines.size(), 2u) << "one message and the summary in:\n" << compile.output;
        const std::string said =
            "scripts/" + std::string(mistake.script) + ":" + std::to_string(line) + ": " + mistake.said;
        // The message must start with the expected text, so nothing may come before the file name.
        EXPECT_EQ(lines[0].rfind(said, 0), 0u) << said << "\nin:\n" << compile.output;
        for (const char* word : {"parse error", "flex", "scanner", "token", "Some operation failed", "does not parse"}) {
            EXPECT_EQ(compile.output.find(word), std::string::npos) << word << " in:\n" << compile.output;
        }
        // The summary names the file given to the compiler, not the script at fault: a mistake in
        // walker.seq ends with a line about scripts/walker.bo.
        EXPECT_EQ(lines[1], std::string(mistake.compiled) + ": 1 error in 1 file; nothing written");
        EXPECT_TRUE(Snapshot(folder / "out") == reference) << "out/ changed";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// Scripts saved with a UTF-8 byte-order mark, as many editors save them,
// compile as the same scripts without it.
TEST_F(CompileMistakes, ScriptsThatBeginWithAByteOrderMarkCompile) {
    ASSERT_TRUE(goodCompiled_) << goodOutput_;
    const fs::path folder = good_.string() + "-bom";
    fs::remove_all(folder);
    // Here out/ starts empty instead of being copied, so the sample.cas looked for at the end can
    // only come from these compiles.
    fs::create_directories(folder / "out");
    fs::copy(good_ / "scripts", folder / "scripts");
    fs::create_directory_symlink(good_ / "pictures", folder / "pictures");
    for (const auto& entry : fs::directory_iterator(folder / "scripts")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".prj" && extension != ".bo" && extension != ".seq" && extension != ".pag" &&
            extension != ".str") {
            continue;
        }
        // The text must be read before the next line, which empties the file as it opens it for
        // writing.
        const std::string text = ReadWhole(entry.path());
        std::ofstream(entry.path(), std::ios::binary) << "\xEF\xBB\xBF" << text;
    }
    // The base-object file goes first again, since this out/ holds no walker archive from the good
    // compile.
    for (const char* file : {"scripts/walker.bo", "scripts/sample.prj"}) {
        const Finished compiled = Compile(folder, file);
        EXPECT_EQ(compiled.code, 0) << file << ":\n" << compiled.output;
    }
    EXPECT_TRUE(fs::exists(folder / "out/sample.cas"));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace endtoend
