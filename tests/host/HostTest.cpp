// A host program's view of an engine library: it loads the library named by
// OZMAR_HOST_LIBRARY (build OZMAR_HOST_BUILD, "Pelmorix" or "Pelmora") as a
// launcher does, finds its C interface by plain name, makes an engine window
// through the library's exported window class, and loads, runs and unloads
// in it a project written by the engine's own archive writer, on the
// headless window backend.  The program links no engine code: it includes
// the engine window's header, as a launcher does, and takes the class's
// constructor and destructor from the library by their linker names.  The
// test's page-class library (OZMAR_HOST_PAGES), which serves the page class
// of the project's main page, is loaded first; the engine library is its
// dependency.  One engine library
// per process: ctest runs the program once for each.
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

#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"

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
                                      "VodororGetPageName",
                                      // The compiler's entry.
                                      "CompileAnimation",
                                      "CompileAnimationEx",
                                      // Error diffusion of true-colour pictures.
                                      "SteinbergDither"};

// The CD-audio group and the multi-line text function, exported by both
// builds; defined beside the CD player and the edit-text buttons.
const char* const kCdAudioAndTexts[] = {
    "CDAudioCreate",    "CDAudioDestroy",         "CDAudioLastError",   "CDAudioPlayTrack",
    "CDAudioPlayTracks", "CDAudioStop",           "CDAudioPause",       "CDAudioResume",
    "CDAudioContinue",  "CDAudioNoContinue",      "CDAudioReady",       "CDAudioGetTrack",
    "CDAudioNumberOfTracks", "CDAudioStatusTypeTrack", "CDAudioSetVolume", "CDAudioSetVolumePermanent",
    "CDAudioGetVolume", "SetMultiLineText"};

struct Project;
using LoadFunction = Project* (*)(const char*, const char*, int);
using RunFunction = int (*)(Project*, AniWindow*, const char*, const char*);
using UnloadFunction = void (*)(Project*);
using GetHPalFunction = void* (*)(Project*);
using CreatePDibFunction = void* (*)(void*, void*, int);
using ServePagesFunction = void (*)(Project*, int);
using FirstFrameFunction = int64_t (*)();
// The engine window's complete-object constructor and destructor.
using WindowConstructor = void (*)(AniWindow*, HWND, DWORD, RECT*, const char*, DWORD);
using WindowDestructor = void (*)(AniWindow*);
const char kWindowConstructor[] = "_ZN9AniWindowC1EP6HWND__jP4RECTPKcj";
const char kWindowDestructor[] = "_ZN9AniWindowD1Ev";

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
        const std::string pages = Env("OZMAR_HOST_PAGES");
        ASSERT_FALSE(library.empty() || pages.empty()) << "OZMAR_HOST_LIBRARY and OZMAR_HOST_PAGES name the libraries";
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-host-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(WriteProject((folder_ / "host.cas").string()));

        // What a launcher waits from loading the engine to the first frame
        // of a one-page project in its window.
        const auto start = std::chrono::steady_clock::now();
        // Global, as the stand-in page-class library that the host pages
        // come from takes its class records from this library.
        pages_ = dlopen(pages.c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(pages_, nullptr) << dlerror();
        engine_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engine_, nullptr) << dlerror();
        auto load = reinterpret_cast<LoadFunction>(dlsym(engine_, "VodororLoad"));
        auto run = reinterpret_cast<RunFunction>(dlsym(engine_, "VodororRun"));
        auto unload = reinterpret_cast<UnloadFunction>(dlsym(engine_, "VodororUnload"));
        makeWindow_ = reinterpret_cast<WindowConstructor>(dlsym(engine_, kWindowConstructor));
        killWindow_ = reinterpret_cast<WindowDestructor>(dlsym(engine_, kWindowDestructor));
        servePages_ = reinterpret_cast<ServePagesFunction>(dlsym(pages_, "HostServePages"));
        firstFrame_ = reinterpret_cast<FirstFrameFunction>(dlsym(pages_, "HostFirstFrame"));
        ASSERT_TRUE(load && run && unload && makeWindow_ && killWindow_ && servePages_ && firstFrame_);

        window_ = MakeWindow();
        Project* project = load(nullptr, (folder_ / "host.cas").c_str(), 2);
        ASSERT_NE(project, nullptr);
        servePages_(project, 0);
        EXPECT_EQ(run(project, window_, nullptr, nullptr), 0);
        const int64_t frame = firstFrame_();
        unload(project);
        ASSERT_NE(frame, 0) << "no frame presented";
        const std::chrono::steady_clock::time_point shown{std::chrono::nanoseconds(frame)};
        std::printf("%s: dlopen to the first frame in the engine window: %.1f ms\n", build_.c_str(),
                    std::chrono::duration<double, std::milli>(shown - start).count());
    }
    static void TearDownTestSuite() {
        if (window_ != nullptr) KillWindow(window_);
        window_ = nullptr;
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

    // An engine window as a launcher makes one: a top-level window of the
    // default size, centred, of the engine's class.
    static AniWindow* MakeWindow() {
        platform::ScopedWindowBackend headless("headless");
        EXPECT_TRUE(headless.Selected());
        auto* window = static_cast<AniWindow*>(::operator new(sizeof(AniWindow)));
        makeWindow_(window, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, 0);
        return window;
    }
    static void KillWindow(AniWindow* window) {
        killWindow_(window);
        ::operator delete(window);
    }

    static inline std::string build_;
    static inline std::filesystem::path folder_;
    static inline void* pages_ = nullptr;
    static inline void* engine_ = nullptr;
    static inline WindowConstructor makeWindow_ = nullptr;
    static inline WindowDestructor killWindow_ = nullptr;
    static inline ServePagesFunction servePages_ = nullptr;
    static inline FirstFrameFunction firstFrame_ = nullptr;
    static inline AniWindow* window_ = nullptr;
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

TEST_F(Host, ALoadedProjectRunsInAnEngineWindowAndAnswersItsLastTurnsCode) {
    auto load = Resolve<LoadFunction>("VodororLoad");
    auto unload = Resolve<UnloadFunction>("VodororUnload");
    auto run = Resolve<RunFunction>("VodororRun");
    ASSERT_NE(window_, nullptr);
    const HWND shown = window_->GetHWnd();
    EXPECT_EQ(platform::WindowBackendName(shown), "headless");

    Project* project = load(nullptr, (folder_ / "host.cas").c_str(), 1);
    ASSERT_NE(project, nullptr);
    servePages_(project, 42);
    const int presents = platform::WindowPresentCount(shown);
    EXPECT_EQ(run(project, window_, nullptr, "param"), 42);
    EXPECT_GT(platform::WindowPresentCount(shown), presents);
    // The page sized the window to its screen.
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(shown);
    EXPECT_EQ(pixels.width, 160);
    EXPECT_EQ(pixels.height, 120);
    // A run may be started again, from a page named by the host.
    EXPECT_EQ(run(project, window_, "Main", nullptr), 42);
    EXPECT_EQ(run(project, window_, "Missing", nullptr), -1);
    unload(project);
    EXPECT_EQ(load(nullptr, (folder_ / "missing.cas").c_str(), 0), nullptr);
}

}  // namespace
