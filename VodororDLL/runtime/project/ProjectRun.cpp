// The project at run time: the main loop, the main page and its screen,
// screen activation, the mouse position cache, the sound set, the shared data
// buffer and the process-wide project lock.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/CompanionArchives.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/sound/SoundServer.h"

// A trace line of the screen activation.  Formatting that throws is reported
// as a line of level 1 with the source line and file.
#define PROJECT_RUN_TRACE(level, ...)                                                \
    do {                                                                             \
        try {                                                                        \
            TraceLog{level}.Format(level, __VA_ARGS__);                              \
        } catch (...) {                                                              \
            TraceLog{1}.Format(1, "Exception in logging %d,%s", __LINE__, __FILE__); \
        }                                                                            \
    } while (0)

namespace {

// The level of the screen activation's trace lines.
constexpr int kActivateTraceLevel = 9;

// The project lock: a flag behind an unnamed mutex, made on first use and
// never destroyed (a loader may still run while statics are destroyed).
struct ProjectLock {
    std::mutex mutex;
    bool locked = false;
};

ProjectLock& TheProjectLock() {
    static ProjectLock* lock = new ProjectLock;
    return *lock;
}

}  // namespace

// ---- The main loop -----------------------------------------------------------

int Project::Run(AniWindow* window, const char* firstPage, const char* parameter) {
    if (firstPage == nullptr || *firstPage == '\0') firstPage = GetFirstPage();
    if (firstPage == nullptr || *firstPage == '\0') {
        VuzMessageBox("Project::Run - No first page given!\n");
        return -1;
    }

    m_pMainPage =
        Page::CreatePage(window, this, nullptr, 0, 0, 0, nullptr, nullptr, firstPage, parameter, &m_pMainPage, nullptr);
    // CreatePage has told why a page could not be made.
    if (m_pMainPage == nullptr) return -1;
    m_pMainPage->SetPageSlot(&m_pMainPage);

    int result = -1;
    try {
        do {
            result = m_pMainPage->Run();
        } while (m_pMainPage != nullptr);
    } catch (Page::Exception& exception) {
        if (exception.kind != 0) {
            if (m_pMainPage != nullptr) m_pMainPage->Kill();
            m_pMainPage = nullptr;
            throw;
        }
        QVDebugMonitor("VodororDLL_Error", "Project::Run - catch: Window destroyed");
        return exception.code;
    }
    return result;
}

// ---- The main page and its screen --------------------------------------------

Project* Project::TopMaster() {
    Project* top = this;
    while (top->m_pMaster != nullptr) top = top->m_pMaster;
    return top;
}

Page* Project::GetMainPage() { return TopMaster()->m_pMainPage; }

LiveScreen* Project::GetMainScreen() {
    Page* page = GetMainPage();
    return page != nullptr ? page->GetScreen() : nullptr;
}

void Project::GetMousePos(POINT* point) {
    if (!m_bMousePosCurrent) {
        POINT position{0, 0};
        GetCursorPos(&position);
        ScreenToClient(m_hWnd != nullptr ? m_hWnd : GetFocus(), &position);
        m_MousePos = position;
        m_bMousePosCurrent = 1;
    }
    if (point != nullptr) *point = m_MousePos;
}

int Project::AnimationCycle(HWND window, unsigned long time) {
    m_bMousePosCurrent = 0;
    LiveScreen* screen = GetMainScreen();
    if (screen == nullptr) return 0;
    screen->AnimationCycle(window, static_cast<DWORD>(time));
    return 1;
}

void Project::Redraw(HWND window) {
    if (!m_nScreenUpdates) return;
    if (LiveScreen* screen = GetMainScreen()) screen->Redraw(window);
}

ActiveObject* Project::GetObjectAt(int x, int y) {
    LiveScreen* screen = GetMainScreen();
    return screen != nullptr ? screen->GetObjectAt(CPoint32(x, y)) : nullptr;
}

TextObject* Project::GetTextAt(int x, int y) {
    LiveScreen* screen = GetMainScreen();
    return screen != nullptr ? screen->GetTextAt(x, y) : nullptr;
}

// ---- Screens -----------------------------------------------------------------

LiveScreen* Project::ActivateScreen(CObList* objects, const char* screenName, long width, long height, int mode,
                                    Page* page, SoundServer* sounds) {
    const char* name = screenName != nullptr ? screenName : "";
    PROJECT_RUN_TRACE(kActivateTraceLevel, "Project::ActivateScreen %d,%d (Mode %d) %s", static_cast<int>(width),
                      static_cast<int>(height), mode, name);

    // 1 asks for 256 colours, 2 for true colour; anything else (0) for the
    // project's default.
    const ColorMode previousMode = m_ColorMode;
    m_ColorMode = mode == 1 ? kColor256 : mode == 2 ? kColor16M : m_DefaultColorMode;
    const bool modeChanged = m_ColorMode != previousMode;

    m_nScreenUpdates = 0;
    LiveScreen* oldScreen = GetMainScreen();
    LiveScreen* screen = nullptr;
    if (m_ColorMode == kColor256) {
        screen = new LiveScreen256(this, width, height, page);
    } else {
        screen = new LiveScreen16M(this, width, height, page);
    }

    if (oldScreen != nullptr) {
        if (modeChanged || m_ColorMode == kColor256) oldScreen->Deactivate(nullptr);
        if (!modeChanged && oldScreen->GetSizeX() == width && oldScreen->GetSizeY() == height) {
            screen->GetBuffersFrom(oldScreen);
        } else {
            oldScreen->ReleaseBuffers();
        }
    }

    int failed = 0;
    {
        // The steps' own alerts name neither the file nor the screen; what
        // failed is told once, below.
        AlertsToTraceLog traced;
        failed = screen->Activate(objects, screenName, sounds);
    }
    if (failed != 0) {
        // Nobody else knows the new screen yet.
        const CompanionProblem problem = screen->GetArchiveProblem();
        delete screen;
        CString message;
        message.Format("Screen \"%s\" not available\n", name);
        if (problem) {
            // The host tells the person which archive failed, and why.
            TraceLog{1}.Format(1, "%s", static_cast<const char*>(message));
            throw CompanionArchiveException(problem);
        }
        VuzMessageBox(message);
        AfxThrowUserException();
    }

    PROJECT_RUN_TRACE(kActivateTraceLevel, "Project::ActivateScreen success");
    return screen;
}

void Project::LoadBaseObjects(LiveScreen* screen, BaseObject* object, CObList* objects) {
    if (screen != nullptr) screen->LoadBaseObjects(object, objects, this, GetSoundServer());
}

void Project::UnloadBaseObjects(LiveScreen* screen, BaseObject* object, CObList* objects) {
    if (screen != nullptr) screen->UnloadBaseObjects(object, objects, GetSoundServer());
}

SoundServer* Project::GetSoundServer() {
    Project* top = TopMaster();
    if (top->m_pSoundServer == nullptr) top->m_pSoundServer = new SoundServer(top);
    return top->m_pSoundServer;
}

// ---- The shared data buffer ----------------------------------------------------

namespace {

// A data buffer of that size (malloc, as the destructor frees it); a
// missing block is CMemoryException.
void* AllocateDatBuf(unsigned long size) {
    void* buffer = std::malloc(size != 0 ? size : 1);
    if (buffer == nullptr) AfxThrowMemoryException();
    return buffer;
}

}  // namespace

void* Project::GetDatBuf(unsigned long size) {
    if (size > m_nDatBufSize) {
        ReleaseDatBuf();
        m_nDatBufSize = size;
    }
    if (m_pDatBuf == nullptr) m_pDatBuf = AllocateDatBuf(m_nDatBufSize);
    return m_pDatBuf;
}

void Project::SetADatLen(unsigned long length) {
    if (length > m_nDatBufSize) m_nDatBufSize = length;
    if (m_pDatBuf != nullptr) {
        ReleaseDatBuf();
        m_pDatBuf = AllocateDatBuf(m_nDatBufSize);
    }
}

void Project::ReleaseDatBuf() {
    std::free(m_pDatBuf);
    m_pDatBuf = nullptr;
}

// ---- The project lock ----------------------------------------------------------

int Project::LockProject() {
    ProjectLock& lock = TheProjectLock();
    std::lock_guard<std::mutex> guard(lock.mutex);
    if (lock.locked) return 0;
    lock.locked = true;
    return 1;
}

void Project::UnlockProject() {
    ProjectLock& lock = TheProjectLock();
    std::lock_guard<std::mutex> guard(lock.mutex);
    lock.locked = false;
}

void Project::AssertPictureIsUnused(Picture* picture) {
    Project* first = FirstProject();
    LiveScreen* screen = first != nullptr ? first->GetMainScreen() : nullptr;
    if (screen != nullptr) screen->AssertPictureIsUnused(picture);
}
