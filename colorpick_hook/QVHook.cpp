#include "colorpick_hook/QVHook.h"

#include <memory>
#include <mutex>

#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/DesktopGrab.h"
#include "colorpick_hook/PipetteCursor.h"

std::atomic<bool> CQVHook::m_bIsActive{false};
std::atomic<void*> CQVHook::m_hColorpickHook{nullptr};
std::atomic<bool> CQVHook::m_bClicked{false};
std::atomic<bool> CQVHook::m_bEscaped{false};
HCURSOR CQVHook::m_hCursorPipette = nullptr;
HINSTANCE CQVHook::m_hModule = nullptr;
DWORD CQVHook::m_dwErrLoadCursor = 0;
DWORD CQVHook::m_dwErrCursor = 0;
DWORD CQVHook::m_dwErrHook = 0;

namespace {

// The grab of the one CQVHook that exists, under its lock.
std::mutex grabLock;
std::unique_ptr<platform::DesktopGrab> grab;

// Library entry: the library's instance and its pipette.  The pipette is
// drawn by the library itself, so neither its load nor its copy can fail;
// the handle names the library's picture of it, which the grab shows.
struct LibraryEntry {
    LibraryEntry() {
        CQVHook::m_hModule = reinterpret_cast<HINSTANCE>(platform::ModuleOfAddress(&CQVHook::m_dwErrHook));
        CQVHook::m_hCursorPipette =
            reinterpret_cast<HCURSOR>(const_cast<platform::TwoColourCursor*>(&PipetteCursor()));
    }
} libraryEntry;

}  // namespace

CQVHook::CQVHook() {
    m_bEscaped = false;
    m_bClicked = false;
    std::lock_guard<std::mutex> lock(grabLock);
    DWORD error = 0;
    grab = platform::DesktopGrab::Start(
        PipetteCursor(),
        [](const MSG& message) { ColorpickHook(0, 0, reinterpret_cast<LPARAM>(&message)); }, error);
    m_hColorpickHook = grab.get();
    if (grab == nullptr) {
        m_dwErrHook = error;
        return;
    }
    m_bIsActive = true;
}

CQVHook::~CQVHook() {
    m_bIsActive = false;
    std::unique_ptr<platform::DesktopGrab> ending;
    {
        std::lock_guard<std::mutex> lock(grabLock);
        ending = std::move(grab);
        m_hColorpickHook = nullptr;
    }
    ending.reset();  // ends the thread, then both grabs; the cursor goes with them
}

LRESULT CQVHook::ColorpickHook(int, WPARAM, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (message == nullptr) return 0;
    switch (message->message) {
    case WM_KEYDOWN:
        if (message->wParam == VK_ESCAPE) m_bEscaped = true;
        if (message->wParam == VK_SPACE) m_bClicked = true;
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        m_bClicked = true;
        break;
    default:
        break;
    }
    return 0;
}
