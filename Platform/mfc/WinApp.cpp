/*
 * Keeps a list of the live application objects and takes the newest one through start, message
 * loop and exit. Constructing a CWinApp registers it and makes it current, so one must exist
 * before AfxWinMain looks it up, fills in its start data and calls InitInstance and Run. The list
 * changes under a mutex, while the current pointer is atomic so that lookups need no lock. The
 * profile methods build the ini path anew from the environment at each call, and OptionText turns
 * argv into one command line text.
 */
#include "Platform/mfc/WinApp.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/process/Process.h"
#include "Platform/registry/Profile.h"
#include "Platform/text/Cp1252.h"

namespace {

struct Applications {
    std::mutex mutex;
    std::vector<CWinApp*> alive;  // in the order made
    std::atomic<CWinApp*> current{nullptr};
};

// Made at first use, so that a global application object can register itself during static
// initialization, whatever the order of the files.
Applications& Apps() {
    static auto* apps = new Applications;  // outlives static destructors
    return *apps;
}

std::string ConfigurationFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory specification asks.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/ozmar";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/ozmar";
}

std::string ProgramName() {
    char path[4096] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that does not fit makes the call answer the full buffer size, so the length is held
    // to 4095 to leave out the terminator.
    std::string name(path, std::min<size_t>(length, sizeof path - 1));
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

CWinApp::CWinApp() : m_pszAppName(ProgramName()), m_pszProfileName(m_pszAppName + ".ini") {
    Applications& apps = Apps();
    std::lock_guard<std::mutex> lock(apps.mutex);
    apps.alive.push_back(this);
    apps.current = this;
}

CWinApp::~CWinApp() {
    Applications& apps = Apps();
    std::lock_guard<std::mutex> lock(apps.mutex);
    // Objects may die in any order: with A made before B, destroying A leaves B current, while
    // destroying B makes A current again.
    apps.alive.erase(std::remove(apps.alive.begin(), apps.alive.end(), this), apps.alive.end());
    apps.current = apps.alive.empty() ? nullptr : apps.alive.back();
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nQuitCode; }

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    m_nQuitCode = static_cast<int>(msg.message == WM_QUIT ? msg.wParam : 0);
    return ExitInstance();
}

std::string CWinApp::ProfilePath() const { return ConfigurationFolder() + "/" + m_pszProfileName; }

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    char value[4096] = "";
    GetPrivateProfileStringA(section, entry, defaultValue != nullptr ? defaultValue : "", value, sizeof value,
                             platform::SystemPath(ProfilePath()).c_str());
    return CString(value);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    // Every missing folder on the way is made, for the user only.
    const std::string folder = ConfigurationFolder();
    // For /home/u/.config/ozmar this makes /home, /home/u, /home/u/.config and, when no slash is
    // left, the whole path. A folder that exists already just makes mkdir fail, which is ignored.
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
    return WritePrivateProfileStringA(section, entry, value, platform::SystemPath(ProfilePath()).c_str());
}

CWinApp* AfxGetApp() { return Apps().current.load(); }

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->m_hInstance = instance;
    app->m_strCmdLine = commandLine != nullptr ? commandLine : "";
    // Taken after the assignment, which may move the characters; a later change of m_strCmdLine
    // would leave this pointer stale.
    app->m_lpCmdLine = app->m_strCmdLine.c_str();
    app->m_nCmdShow = show;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

namespace platform {

std::string OptionText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string_view utf8 = argv[i] != nullptr ? argv[i] : "";
        std::string argument;
        std::string problem;
        if (!Utf8ToCp1252Exactly(utf8, argument, problem)) {
            throw std::invalid_argument("Argument " + std::to_string(i) + " (\"" + Utf8ToCp1252(utf8) +
                                "\") cannot be used: " + problem + ".");
        }
        if (!text.empty()) text += ' ';
        if (argument.find_first_of(" \t") == std::string::npos) {
            text += argument;
            continue;
        }
        const size_t equals = argument.find('=');
        // A blank behind the equals sign turns name=a b into name="a b"; one before it turns a b=c
        // into "a b=c".
        if (equals != std::string::npos && argument.find_first_of(" \t") > equals) {
            text += argument.substr(0, equals + 1) + '"' + argument.substr(equals + 1) + '"';
        } else {
            text += '"' + argument + '"';
        }
    }
    return text;
}

}  // namespace platform
