#include "Tools/Launcora/LauncherApp.h"

#include <atomic>
#include <exception>
#include <new>
#include <string>

#include "Platform/kernel/Handle.h"
#include "Platform/fs/Io.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Sync.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/FileDialog.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/TraceLog.h"
#include "Tools/Launcora/LauncherFrame.h"
#include "Tools/Launcora/LauncherIcon.h"
#include "Tools/Launcora/LauncherState.h"
#include "Tools/Launcora/LoadFailure.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/sound/SoundLibrary.h"

LauncherState& Launcher() {
    static auto* state = new LauncherState;  // the frame may outlive static destructors
    return *state;
}

namespace {

// The folder of a path as the system holds it ('\' or '/'), with no
// separator at its end; empty without one.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

std::string CurrentFolder() {
    char folder[4096] = "";
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
}

// Hands every pending message of the window (null: of the thread) to its
// procedure.
void PumpPending(HWND window) {
    MSG msg;
    while ((window == nullptr || IsWindow(window)) && PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The application's loop still has to see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void NewHandler() { LauncherOutOfMemory(0); }

}  // namespace

void LauncherOutOfMemory(size_t size) {
    try {
        TraceLog(1).Format(1, "***OUT OF MEMORY: TRIED TO ALLOCATE %d BYTES!!!***", static_cast<int>(size));
    } catch (...) {
        TraceLog(1).Format(1, "Exception in logging %d,%s", __LINE__, __FILE__);
    }
    static std::atomic<bool> shown{false};
    if (!shown.exchange(true)) {
        char notice[1024] = "";
        LoadStringA(nullptr, 5, notice, sizeof notice);
        MessageBoxA(nullptr, notice, Launcher().options.caption.c_str(), MB_OK | MB_ICONERROR);
    }
    // A handler that returns is called again: the allocation fails instead.
    throw std::bad_alloc();
}

BOOL LauncherApp::InitInstance() {
    LauncherState& state = Launcher();
    const LauncherKind& kind = ThisLauncherKind();
    RegisterLauncherStrings();
    RegisterLauncherIcon();
    state.exitCode = 0;

    const std::string optionText = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    const std::string appKey = FirstCommandToken(optionText);
    InitLaunchRegistry(appKey);
    // Common controls and three-dimensional controls need no start here.
    state.options = ResolveLaunchOptions(optionText, ReadLaunchSettings(appKey), kind);
    LaunchOptions& options = state.options;
    // A parameter the launcher does not know would be passed over in silence.
    if (const std::string problem = ParameterProblem(optionText); !problem.empty()) {
        MessageBoxA(nullptr, problem.c_str(), options.caption.c_str(), MB_OK | MB_ICONERROR);
        state.exitCode = 1;
        return FALSE;
    }
    if (!options.cwd.empty()) SetCurrentDirectoryA(options.cwd.c_str());
    // A named file that is missing, cannot be read or is no archive of this
    // launcher ends the start here, with the reason, instead of leaving it to
    // the file dialog or the load.
    if (const std::string problem = NamedFileProblem(options, kind); !problem.empty()) {
        MessageBoxA(nullptr, problem.c_str(), options.caption.c_str(), MB_OK | MB_ICONERROR);
        state.exitCode = 1;
        return FALSE;
    }

    if (options.projectPath.empty()) {
        const CString last = GetProfileString("LastUsed", kind.lastUsedValue, "");
        CFileDialog dialog(TRUE, kind.dialogExtension, last, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           kind.dialogFilter);
        if (dialog.DoModal() != IDOK) {
            state.exitCode = 0;
            return FALSE;
        }
        options.projectPath = dialog.GetPathName();
        WriteProfileString("LastUsed", kind.lastUsedValue, options.projectPath.c_str());
    }
    // The run changes into the program's folder before it loads: a relative
    // name that exists from here is made absolute first.
    if (!IsAbsolute(options.projectPath) && _access(options.projectPath.c_str(), 0) == 0) {
        const std::string here = CurrentFolder();
        if (!here.empty()) options.projectPath = here + "/" + options.projectPath;
    }
    FinishProjectPath(options, kind);

    std::set_new_handler(&NewHandler);

    auto* frame = new LauncherFrame(options.caption.c_str());
    if (frame->m_hWnd == nullptr) {
        delete frame;
        state.exitCode = 1;
        return FALSE;
    }
    m_pMainWnd = frame;
    if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(kLauncherIconId)))
        SetClassLongPtrA(frame->m_hWnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    frame->UpdateWindow();
    frame->PostMessage(WM_COMMAND, kCommandRunProject, 0);
    return TRUE;
}

int LauncherApp::ExitInstance() {
    EndSplashThread();
    ExitSound();
    std::set_new_handler(nullptr);
    return Launcher().exitCode;
}

void LauncherFrame::RunProject() {
    LauncherState& state = Launcher();
    m_bRunning = true;
    HWND frameWindow = m_hWnd;

    HANDLE starter = CreateMutexA(nullptr, FALSE, "QVStarterMutex");
    if (starter != nullptr) WaitForSingleObject(starter, INFINITE);

    char program[4096] = "";
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length > 0 && length < sizeof program) {
        const std::string folder = FolderOf(program);
        if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
    }

    if (state.options.wantServers) {
        if (state.serverMutexes[0] == nullptr) state.serverMutexes[0] = CreateMutexA(nullptr, FALSE, "QVStorageServerMutex");
        if (state.serverMutexes[1] == nullptr) {
            state.serverMutexes[1] = CreateMutexA(nullptr, FALSE, "QVDatabaseServerMutex");
        }
    }

    PumpPending(frameWindow);
    if (!IsWindow(frameWindow)) {
        // Closed before anything was made.
        if (starter != nullptr) {
            ReleaseMutex(starter);
            CloseHandle(starter);
        }
        state.exitCode = 1;
        delete this;
        return;
    }

    InitSound(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr);

    m_pAniWindow = new AniWindow(frameWindow, WS_CHILD, nullptr,
                                 state.options.caption.empty() ? nullptr : state.options.caption.c_str(), 0);
    m_hAniWnd = m_pAniWindow->GetHWnd();
    state.oldEngineProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_hAniWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DispatchingHook)));

    const std::string folder = FolderOf(state.options.projectPath);
    const std::string splashPicture = folder + "\\" + state.options.product + ".png";
    const bool splash = _access(splashPicture.c_str(), 0) == 0;
    if (splash) {
        StartSplash(splashPicture);
    } else {
        OnSplashDone();
    }
    if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(kLauncherIconId)))
        SetClassLongPtrA(m_hAniWnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));

    char firstPage[260] = "";
    char firstParameter[260] = "";
    LookupLaunchOption(state.options.appKey.c_str(), "FirstPageName1", "", firstPage, sizeof firstPage);
    LookupLaunchOption(state.options.appKey.c_str(), "FirstPageParam1", "", firstParameter, sizeof firstParameter);

    Project* project = nullptr;
    std::exception_ptr loadError;  // what the load threw, told to the person below
    try {
        project = VodororLoad(state.options.projectPath.c_str(), state.options.projectPath.c_str(), 1);
    } catch (...) {
        // A damaged archive loads nothing.
        loadError = std::current_exception();
        project = nullptr;
    }
    // A project whose picture or screen archives are not all there would
    // show its pages without them: it is refused before it runs.
    CompanionProblem companion;
    if (project != nullptr) {
        companion = project->FindCompanionProblem();
        if (companion) {
            VodororUnload(project);
            project = nullptr;
        }
    }
    state.project = project;
    if (splash) ::PostMessageA(frameWindow, WM_COMMAND, kCommandSplashDone, 0);

    if (starter != nullptr) {
        ReleaseMutex(starter);
        CloseHandle(starter);
    }

    if (project != nullptr) {
        ::SendMessageA(frameWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(project->GetName()));
        ::BringWindowToTop(frameWindow);
        ::SetActiveWindow(frameWindow);
        std::exception_ptr runError;  // a page that could not be shown ends the run
        try {
            VodororRun(project, m_pAniWindow, firstPage[0] != '\0' ? firstPage : nullptr,
                       firstParameter[0] != '\0' ? firstParameter : nullptr);
        } catch (...) {
            runError = std::current_exception();
        }
        state.exitCode = runError ? 1 : 0;
        if (runError) {
            PumpPending(frameWindow);
            ReportRunFailure(IsWindow(frameWindow) ? frameWindow : nullptr, state.options.caption,
                             state.options.projectPath, runError);
        }
    } else {
        state.exitCode = 1;
        // The splash goes first; the message names the archive and the reason.
        PumpPending(frameWindow);
        HWND owner = IsWindow(frameWindow) ? frameWindow : nullptr;
        if (companion) {
            ReportCompanionFailure(owner, state.options.caption, state.options.projectPath, companion);
        } else {
            ReportLoadFailure(owner, state.options.caption, state.options.projectPath, loadError);
        }
    }

    PumpPending(frameWindow);
    state.project = nullptr;
    VodororUnload(project);
    delete m_pAniWindow;
    m_pAniWindow = nullptr;
    m_hAniWnd = nullptr;
    PumpPending(nullptr);

    // m_bRunning stays set: the window's end leaves the object to this routine.
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this && IsWindow(frameWindow)) {
        DestroyWindow();
        delete this;
        return;
    }
    // No main window any more: the frame goes, and the program ends with 1.
    state.exitCode = 1;
    if (IsWindow(frameWindow)) DestroyWindow();
    delete this;
    PostQuitMessage(1);
}

extern "C" int OurSpecialWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    LauncherApp app;
    return AfxWinMain(instance, previous, commandLine, show);
}
