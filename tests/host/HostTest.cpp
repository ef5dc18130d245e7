// A host program's view of an engine library: it loads the library named by
// OZMAR_HOST_LIBRARY (build OZMAR_HOST_BUILD, "Pelmorix" or "Pelmora") as a
// launcher does, finds its C interface by plain name, and loads, runs and
// unloads a project written by the engine's own archive writer.  The
// program links no engine code.  The library of stand-ins for work not
// built yet (OZMAR_HOST_DOUBLES) is loaded first; the engine library is its
// dependency and resolves against it.  One engine library per process:
// ctest runs the program once for each.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The C interface both builds export.
const char* const kBothBuilds[] = {
    "VodororLoad", "VodororRun", "VodororUnload", "VodororCreateActiveObject",
    "VodororCreateActiveObjectFromPicture", "VodororCreatePDibPicture", "VodororKillActObj", "VodororMoveObject",
    "VodororObjectSetPicture", "VodororSetObjectFlags", "VodororActObjContinue", "VodororGetObjectAt",
    "VodororGetTextAt", "VodororGetFont", "VodororCreateTextObject", "VodororKillTextObject", "VodororSetText",
    "VodororGetHPal", "VodororSrand", "VodororSetLanguage", "VodororEnableLogging",
    // Frees what VodororCreatePDibPicture made.
    "VodororKillPDibPicture",
    // The DIB group.
    "DIBLLoad", "DIBLLoadFromResource", "DIBLDraw", "DIBLHeight", "DIBLWidth", "DIBLFree", "DIBLDibDrawWithMask",
    "DIBLMirror256", "DIBLDibMapToPalette", "CreateDIBPalette"};

// The functions only the authoring build exports.
const char* const kAuthoringOnly[] = {"VodororSave",
                                      "VodororSaveMemory",
                                      "VodororGetNextBaseObject",
                                      "VodororGetNextBaseObjectPointer",
                                      "VodororGetBaseObjectName",
                                      "VodororGetNextPicture",
                                      "VodororGetNextPictureOfBaseObject",
                                      "VodororGetNextFrameCtrl",
                                      "VodororGetNextFrameCtrlOfBaseObject",
                                      "VodororGetNextFrameCtrlPointerOfBaseObject",
                                      "VodororGetFrameCtrlName",
                                      "VodororGetNextNode",
                                      "VodororGetNodePicName",
                                      "VodororGetNumOfPicturesOfBaseObject",
                                      "VodororGetNumOfFrameCtrlsOfBaseObject",
                                      "VodororGetNextPage",
                                      "VodororGetNextPagePointer",
                                      "VodororGetPageName"};

// The CD-audio group and the multi-line text function, exported by both
// builds; defined beside the CD player and the edit-text buttons.
const char* const kCdAudioAndTexts[] = {
    "CDAudioCreate",    "CDAudioDestroy",         "CDAudioLastError",   "CDAudioPlayTrack",
    "CDAudioPlayTracks", "CDAudioStop",           "CDAudioPause",       "CDAudioResume",
    "CDAudioContinue",  "CDAudioNoContinue",      "CDAudioReady",       "CDAudioGetTrack",
    "CDAudioNumberOfTracks", "CDAudioStatusTypeTrack", "CDAudioSetVolume", "CDAudioSetVolumePermanent",
    "CDAudioGetVolume", "SetMultiLineText"};

struct Project;
struct AniWindow;
using LoadFunction = Project* (*)(const char*, const char*, int);
using RunFunction = int (*)(Project*, AniWindow*, const char*, const char*);
using UnloadFunction = void (*)(Project*);
using GetHPalFunction = void* (*)(Project*);
using CreatePDibFunction = void* (*)(void*, void*, int);
using ScriptMainPageFunction = void (*)(Project*, int);
using ForgetPagesFunction = void (*)();

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Runs the engine's writer, which stores the small project under `file`.
bool WriteProject(const std::string& file) {
    const std::string writer = OZMAR_HOST_PROJECT_WRITER;
    std::vector<char*> args{const_cast<char*>(writer.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, writer.c_str(), nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Host : public testing::Test {
protected:
    static void SetUpTestSuite() {
        build_ = Env("OZMAR_HOST_BUILD");
        const std::string library = Env("OZMAR_HOST_LIBRARY");
        const std::string doubles = Env("OZMAR_HOST_DOUBLES");
        ASSERT_FALSE(library.empty() || doubles.empty()) << "OZMAR_HOST_LIBRARY and OZMAR_HOST_DOUBLES name the libraries";
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-host-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(WriteProject((folder_ / "host.cas").string()));

        const auto start = std::chrono::steady_clock::now();
        // Global, as the stand-in page-class library that the scripted
        // pages come from takes its class records from the stand-ins.
        doubles_ = dlopen(doubles.c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(doubles_, nullptr) << dlerror();
        engine_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engine_, nullptr) << dlerror();
        auto load = reinterpret_cast<LoadFunction>(dlsym(engine_, "VodororLoad"));
        auto run = reinterpret_cast<RunFunction>(dlsym(engine_, "VodororRun"));
        auto unload = reinterpret_cast<UnloadFunction>(dlsym(engine_, "VodororUnload"));
        scriptMainPage_ = reinterpret_cast<ScriptMainPageFunction>(dlsym(doubles_, "HostScriptMainPage"));
        forgetPages_ = reinterpret_cast<ForgetPagesFunction>(dlsym(doubles_, "HostForgetPages"));
        ASSERT_TRUE(load && run && unload && scriptMainPage_ && forgetPages_);
        // The time a launcher waits from loading the engine to the end of
        // the first turn of a one-page project.
        Project* project = load(nullptr, (folder_ / "host.cas").c_str(), 2);
        ASSERT_NE(project, nullptr);
        scriptMainPage_(project, 0);
        EXPECT_EQ(run(project, nullptr, nullptr, nullptr), 0);
        const auto ran = std::chrono::steady_clock::now();
        unload(project);
        forgetPages_();
        std::printf("%s: dlopen to the end of the first turn: %.1f ms\n", build_.c_str(),
                    std::chrono::duration<double, std::milli>(ran - start).count());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        // The libraries stay loaded until the process ends, as a launcher
        // keeps its engine.
    }

    template <typename Function>
    static Function Resolve(const char* name) {
        return reinterpret_cast<Function>(dlsym(engine_, name));
    }
    static bool Authoring() { return build_ == "Pelmorix"; }

    static inline std::string build_;
    static inline std::filesystem::path folder_;
    static inline void* doubles_ = nullptr;
    static inline void* engine_ = nullptr;
    static inline ScriptMainPageFunction scriptMainPage_ = nullptr;
    static inline ForgetPagesFunction forgetPages_ = nullptr;
};

TEST_F(Host, TheLibraryResolvesExactlyItsBuildsExportsByPlainName) {
    ASSERT_TRUE(build_ == "Pelmorix" || build_ == "Pelmora") << build_;
    for (const char* name : kBothBuilds) EXPECT_NE(dlsym(engine_, name), nullptr) << name;
    for (const char* name : kAuthoringOnly) EXPECT_EQ(dlsym(engine_, name) != nullptr, Authoring()) << name;
    for (const char* name : kCdAudioAndTexts) EXPECT_NE(dlsym(engine_, name), nullptr) << name;
    // No name of the system's decorated form is exported.
    EXPECT_EQ(dlsym(engine_, "_VodororLoad@12"), nullptr);
}

TEST_F(Host, RunWithANullProjectGivesMinusOne) {
    auto run = Resolve<RunFunction>("VodororRun");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run(nullptr, nullptr, "Main", nullptr), -1);
    EXPECT_EQ(Resolve<GetHPalFunction>("VodororGetHPal")(nullptr), nullptr);
    EXPECT_EQ(Resolve<CreatePDibFunction>("VodororCreatePDibPicture")(nullptr, nullptr, 0), nullptr);
}

TEST_F(Host, ALoadedProjectRunsAndAnswersItsLastTurnsCode) {
    auto load = Resolve<LoadFunction>("VodororLoad");
    auto unload = Resolve<UnloadFunction>("VodororUnload");
    auto run = Resolve<RunFunction>("VodororRun");
    Project* project = load(nullptr, (folder_ / "host.cas").c_str(), 1);
    ASSERT_NE(project, nullptr);
    // Without its page "Main" the project cannot start.
    EXPECT_EQ(run(project, nullptr, nullptr, nullptr), -1);
    scriptMainPage_(project, 42);
    EXPECT_EQ(run(project, nullptr, nullptr, "param"), 42);
    // A run may be started again.
    EXPECT_EQ(run(project, nullptr, "Main", nullptr), 42);
    unload(project);
    forgetPages_();
    EXPECT_EQ(load(nullptr, (folder_ / "missing.cas").c_str(), 0), nullptr);
}

}  // namespace
