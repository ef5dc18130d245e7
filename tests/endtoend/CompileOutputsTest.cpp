// What the compile command (Compilora) leaves in the destination folder, on
// a copy of the drawn sample: a compile either puts a whole new set of
// archives in place or leaves the last good set as it was.  A compile
// killed at stepped moments never leaves a set that the player launcher
// plays wrongly; a compile that fails leaves the good set byte for byte and
// no temporary behind.  And what the command says: one line for a clean
// compile, the folder it made, where a script was looked for, and the
// base-object file to compile first when its archive is missing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/Processes.h"

extern char** environ;

namespace endtoend {
namespace {

namespace fs = std::filesystem;

std::string ReadAllOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAllOf(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadAllOf(entry.path());
    }
    return files;
}

// Everything in a folder and below, hidden files included, by relative
// name: a file with its bytes, a folder as "<folder>".
std::map<std::string, std::string> Listing(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_directory() ? std::string("<folder>") : ReadAllOf(entry.path());
    }
    return entries;
}

// Replaces the first `from` in the file by `to`.
void Spoil(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadAllOf(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    WriteAllOf(file, text);
}

// The sanitizer's leak options of the test with its list of used
// suppressions left out, which it would print at every exit.
std::string QuietLeakOptions() {
    const char* options = std::getenv("LSAN_OPTIONS");
    return std::string("LSAN_OPTIONS=") + (options != nullptr ? options : "") + ":print_suppressions=0";
}

// Starts the compile command in `folder` with its output in `scratch`.
pid_t StartCompileIn(const fs::path& folder, const std::string& file, const fs::path& scratch) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> env = {"OZMAR_AUDIO_BACKEND=fake", QuietLeakOptions()};
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = OZMAR_COMPILORA_PROGRAM;
    std::vector<char*> argv = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class CompileOutputs : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ozmar-compile-outputs-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        const fs::path sample = OZMAR_SAMPLE_SOURCES;
        ASSERT_TRUE(fs::exists(sample / "pictures/walk-00-a.png"))
            << "the sample's pictures are not drawn in " << sample;
        fs::create_directories(folder_);
        for (const char* part : {"scripts", "pictures"}) fs::copy(sample / part, folder_ / part);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    Finished Compile(const std::string& file, const fs::path& in = {}) {
        return RunIn((in.empty() ? folder_ : in).string(), {OZMAR_COMPILORA_PROGRAM, file},
                     {"OZMAR_AUDIO_BACKEND=fake", QuietLeakOptions()}, (folder_ / "compile.txt").string());
    }
    // Compiles the walker's base-object file, then the project.
    void CompileAll() {
        const Finished walker = Compile("scripts/walker.bo");
        ASSERT_EQ(walker.code, 0) << walker.output;
        const Finished project = Compile("scripts/sample.prj");
        ASSERT_EQ(project.code, 0) << project.output;
    }
    // Makes out/ hold exactly the files of `set`.
    void PutInOut(const std::map<std::string, std::string>& set) {
        fs::remove_all(folder_ / "out");
        fs::create_directories(folder_ / "out");
        for (const auto& [name, bytes] : set) WriteAllOf(folder_ / "out" / name, bytes);
    }
    // The player launcher on out/sample.cas, headless, without servers.
    Finished Play() {
        const std::string registry = (folder_ / "registry").string();
        return RunIn(folder_.string(), {OZMAR_LAUNCORA_PROGRAM, "OzmarSample", "out/sample.cas", "Server=None"},
                     {"OZMAR_WINDOW_BACKEND=headless", "OZMAR_AUDIO_BACKEND=fake", "SDL_AUDIODRIVER=dummy",
                      "OZMAR_MACHINE_REGISTRY=" + registry, "OZMAR_USER_REGISTRY=" + registry + "-user",
                      "XDG_CONFIG_HOME=" + (folder_ / "config").string(), QuietLeakOptions()},
                     (folder_ / "played.txt").string());
    }

    fs::path folder_;
};

// Which set a file under its real name belongs to.
enum class Version { kMissing, kOld, kNew, kBoth, kNeither };

Version VersionOf(const std::map<std::string, std::string>& now, const std::map<std::string, std::string>& old,
                  const std::map<std::string, std::string>& fresh, const std::string& name) {
    const auto file = now.find(name);
    if (file == now.end()) return Version::kMissing;
    const auto before = old.find(name);
    const bool isOld = before != old.end() && file->second == before->second;
    const bool isNew = file->second == fresh.at(name);
    if (isOld && isNew) return Version::kBoth;  // the same bytes in both sets
    if (isOld) return Version::kOld;
    return isNew ? Version::kNew : Version::kNeither;
}

TEST_F(CompileOutputs, AKilledCompileLeavesTheOldSetTheNewSetOrNoProjectArchive) {
    // The good out/ from before: the sample with another title text, another
    // walker position, another ball picture and another ground, so that
    // every archive differs from the new one.
    const fs::path scripts = folder_ / "scripts";
    const std::string texts = ReadAllOf(scripts / "texts.str");
    const std::string walk = ReadAllOf(scripts / "walk.pag");
    const std::string ball = ReadAllOf(folder_ / "pictures/ball.png");
    Spoil(scripts / "texts.str", "'Welcome'", "'Hello'");
    Spoil(scripts / "walk.pag", "POS(296, 40)", "POS(300, 44)");
    fs::copy_file(folder_ / "pictures/caret.png", folder_ / "pictures/ball.png", fs::copy_options::overwrite_existing);
    fs::copy_file(folder_ / "pictures/background.png", folder_ / "pictures/ground.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(folder_ / "pictures/walk-01-a.png", folder_ / "pictures/walk-00-a.png",
                  fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(CompileAll());
    const auto old = FolderBytes(folder_ / "out");
    WriteAllOf(scripts / "texts.str", texts);
    WriteAllOf(scripts / "walk.pag", walk);
    WriteAllOf(folder_ / "pictures/ball.png", ball);
    fs::copy(fs::path(OZMAR_SAMPLE_SOURCES) / "pictures/walk-00-a.png", folder_ / "pictures/walk-00-a.png",
             fs::copy_options::overwrite_existing);
    fs::copy(fs::path(OZMAR_SAMPLE_SOURCES) / "pictures/ground.png", folder_ / "pictures/ground.png",
             fs::copy_options::overwrite_existing);

    // The reference: the same compile, not killed, and how long it takes.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Compile("scripts/walker.bo").code, 0);
    const auto walkerTime = std::chrono::steady_clock::now() - started;
    started = std::chrono::steady_clock::now();
    ASSERT_EQ(Compile("scripts/sample.prj").code, 0);
    const auto projectTime = std::chrono::steady_clock::now() - started;
    const auto fresh = FolderBytes(folder_ / "out");
    for (const char* name : {"sample.car", "sample.cas", "scene.WYC", "walker.WYC", "walk.WYA"}) {
        ASSERT_NE(old.at(name), fresh.at(name)) << name << ": the sets must differ to be told apart";
    }

    // Kill points: stepped over each compile's time.  The project's first
    // compile is killed at once and its last is not killed at all, so that
    // an old and a new set come out whatever the machine's load does to the
    // steps between.
    struct KillPoint {
        const char* file;
        std::chrono::steady_clock::duration after;
    };
    constexpr auto kNotKilled = std::chrono::steady_clock::duration::max();
    std::vector<KillPoint> points;
    for (int step = 1; step <= 4; ++step) points.push_back({"scripts/walker.bo", walkerTime * step / 4});
    points.push_back({"scripts/sample.prj", std::chrono::steady_clock::duration::zero()});
    for (int step = 1; step <= 15; ++step) points.push_back({"scripts/sample.prj", projectTime * step / 16});
    points.push_back({"scripts/sample.prj", kNotKilled});
    int oldSets = 0;
    int newSets = 0;
    int refused = 0;
    for (const KillPoint& point : points) {
        SCOPED_TRACE(std::string(point.file) + " killed after " +
                     std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(point.after).count()) +
                     " ms");
        // The walker's compile finds the new walker archive's base object
        // only in the new set; the project's compile reads it.
        PutInOut(old);
        if (std::string(point.file) == "scripts/sample.prj") {
            for (const char* name : {"walker.boc", "walker.dep"}) WriteAllOf(folder_ / "out" / name, fresh.at(name));
        }
        const auto before = FolderBytes(folder_ / "out");
        const pid_t compile = StartCompileIn(folder_, point.file, folder_ / "killed.txt");
        ASSERT_GT(compile, 0);
        if (point.after != kNotKilled) {
            std::this_thread::sleep_for(point.after);
            kill(compile, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(compile, &status, 0), compile);

        const auto now = FolderBytes(folder_ / "out");
        // Under the real names: the files of either set, never a partial one.
        for (const auto& [name, bytes] : fresh) {
            EXPECT_NE(VersionOf(now, before, fresh, name), Version::kNeither) << name;
        }
        // A project archive this compile writes, when in place, stands
        // beside the companions of its own set that this compile writes.
        const bool walker = std::string(point.file) == "scripts/walker.bo";
        const std::vector<std::string> archives =
            walker ? std::vector<std::string>{"walker.boc"} : std::vector<std::string>{"sample.car", "sample.cas"};
        const std::vector<std::string> companions =
            walker ? std::vector<std::string>{"walker.WYC"}
                   : std::vector<std::string>{"walker.WYC", "scene.WYC", "ground.WYC", "glyphs.WYC", "walk.WYA"};
        for (const std::string& archive : archives) {
            const Version version = VersionOf(now, before, fresh, archive);
            if (version == Version::kMissing || version == Version::kBoth) continue;
            for (const std::string& companion : companions) {
                const Version beside = VersionOf(now, before, fresh, companion);
                EXPECT_TRUE(beside == version || beside == Version::kBoth) << archive << " beside " << companion;
            }
        }
        const std::string project = walker ? "walker.boc" : "sample.cas";
        const Version projectVersion = VersionOf(now, before, fresh, project);
        if (projectVersion == Version::kOld) ++oldSets;
        if (projectVersion == Version::kNew) ++newSets;
        if (projectVersion == Version::kMissing && !walker) {
            // The launcher refuses at once, naming the file.
            const Finished played = Play();
            EXPECT_NE(played.code, 0) << played.output;
            EXPECT_NE(played.output.find("sample.cas"), std::string::npos) << played.output;
            ++refused;
        }
    }
    // The kills fell on the whole compile: before its end and after.
    EXPECT_GT(oldSets, 0);
    EXPECT_GT(newSets, 0);
    std::printf("kill points: %zu over %lld ms and %lld ms; old set left: %d, new set: %d, no project archive: %d\n",
                points.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(walkerTime).count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(projectTime).count()),
                oldSets, newSets, refused);

    // The next compile removes what the killed ones left and writes the new
    // set whole.
    ASSERT_NO_FATAL_FAILURE(CompileAll());
    EXPECT_EQ(FolderBytes(folder_ / "out"), fresh);
}

TEST_F(CompileOutputs, AFailedCompileLeavesTheGoodSetByteForByteAndNoTemporary) {
    ASSERT_NO_FATAL_FAILURE(CompileAll());
    const auto good = FolderBytes(folder_ / "out");
    const struct {
        const char* what;
        const char* script;
        const char* from;
        const char* to;
        const char* compiled;
    } cases[] = {
        {"a page script missing a ')'", "walk.pag", "POS(296, 40)", "POS(296, 40", "scripts/sample.prj"},
        {"a sequence script of the project missing a comma", "scene.seq", "WAIT, ", "WAIT ", "scripts/sample.prj"},
        {"the walker's sequence script missing a comma", "walker.seq", "'w00a', 'w00b'", "'w00a' 'w00b'",
         "scripts/walker.bo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path script = folder_ / "scripts" / c.script;
        const std::string original = ReadAllOf(script);
        Spoil(script, c.from, c.to);
        const Finished compile = Compile(c.compiled);
        EXPECT_EQ(compile.code, 1) << compile.output;
        EXPECT_NE(compile.output.find(c.script), std::string::npos) << compile.output;
        EXPECT_EQ(FolderBytes(folder_ / "out"), good) << "changed, or something left beside";
        WriteAllOf(script, original);
    }
}

// A project file that names no archive, an empty one above all, is told at
// its name and fails as other compile errors do; its folder is left as it
// was, byte for byte: no fragment, no folder made, nothing hidden.
TEST_F(CompileOutputs, AProjectFileThatNamesNoArchiveIsToldAndItsFolderStaysAsItWas) {
    const struct {
        const char* what;
        const char* text;
        const char* said;
    } cases[] = {
        {"empty", "", "the project file is empty"},
        {"only a comment", "// the show, to be written\n", "the project file is empty"},
        {"no FILENAME", "PROJECT('s') = DESTDIR('out\\'), PATH('scripts\\')\n",
         "the project file names no archive: its PROJECT definition has no FILENAME"},
    };
    const fs::path show = folder_ / "show";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(show);
        fs::create_directories(show / "scripts");
        WriteAllOf(show / "t.prj", c.text);
        WriteAllOf(show / "scripts/.kept", "kept");
        const auto before = Listing(show);
        const Finished compile =
            RunIn(show.string(), {OZMAR_COMPILORA_PROGRAM, "t.prj"}, {"OZMAR_AUDIO_BACKEND=fake", QuietLeakOptions()},
                  (folder_ / "empty.txt").string());
        EXPECT_EQ(compile.code, 1);
        EXPECT_EQ(compile.output, "t.prj: " + std::string(c.said) + "\nt.prj: 1 error in 1 file; nothing written\n");
        EXPECT_EQ(Listing(show), before);
    }
}

TEST_F(CompileOutputs, ACleanCompileSaysOneLineNamingTheFolderItMade) {
    const Finished walker = Compile("scripts/walker.bo");
    EXPECT_EQ(walker.code, 0);
    EXPECT_EQ(walker.output,
              "scripts/walker.bo: compiled: walker.dep, walker.WYC, walker.boc in out/; made the folder out/; "
              "42 pictures have an alpha channel\n");
    const Finished project = Compile("scripts/sample.prj");
    EXPECT_EQ(project.code, 0);
    EXPECT_EQ(std::count(project.output.begin(), project.output.end(), '\n'), 1) << project.output;
    EXPECT_EQ(project.output.rfind("scripts/sample.prj: compiled: sample.dep, ", 0), 0u) << project.output;
    EXPECT_NE(project.output.find(" sample.car, sample.cas in out/; "), std::string::npos) << project.output;
    EXPECT_NE(project.output.find(" pictures have an alpha channel\n"), std::string::npos) << project.output;
}

TEST_F(CompileOutputs, ACompileThatCannotGoOnSaysWhatToDoOnceAndLeavesNothing) {
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    // Run from another folder, the PATH folders lead nowhere.
    Spoil(folder_ / "scripts/sample.prj", "BASEOBJECT('walker'), ", "");
    const Finished lost = Compile((folder_ / "scripts/sample.prj").string(), elsewhere);
    EXPECT_EQ(lost.code, 1);
    EXPECT_NE(lost.output.find("/scripts/sample.prj:12: Script scene.seq not found; looked for: scene.seq, "
                               "scripts\\scene.seq, pictures\\scene.seq (relative names are taken from the current "
                               "folder " +
                               elsewhere.string() + ", not from the project file's folder)\n"),
              std::string::npos)
        << lost.output;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "no out/ made there";
    WriteAllOf(folder_ / "scripts/sample.prj", ReadAllOf(fs::path(OZMAR_SAMPLE_SOURCES) / "scripts/sample.prj"));

    // The walker was never compiled: the same two lines each time, and the
    // command they name makes the project compile.
    const std::string missing =
        "scripts/sample.prj: Can't load BaseObject file out\\walker.boc: it has not been compiled yet; compile its "
        "base-object file first: Compilora scripts/walker.bo\n"
        "Some BaseObjects are new or still missing, run again! (once the base-object files are compiled)\n"
        "scripts/sample.prj: 1 error in 1 file; only out/sample.dep written\n";
    for (int run = 0; run < 2; ++run) {
        const Finished first = Compile("scripts/sample.prj");
        EXPECT_EQ(first.code, 1);
        EXPECT_EQ(first.output, missing);
    }
    EXPECT_EQ(Compile("scripts/walker.bo").code, 0);
    const Finished project = Compile("scripts/sample.prj");
    EXPECT_EQ(project.code, 0) << project.output;
}

}  // namespace
}  // namespace endtoend
