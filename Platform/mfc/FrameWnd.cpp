/*
 * Makes a frame window and ties it to its C++ object while CreateWindowEx is still running. Create
 * leaves the object in a thread-local pointer and FrameProcedure picks it up at WM_NCCREATE, so
 * messages sent later during creation already find the object. The same procedure watches
 * WM_NCDESTROY, where it clears the application's main window pointer and posts the quit message
 * before routing the message on.
 */
#include "Platform/mfc/FrameWnd.h"

#include <mutex>

namespace {

// The frame whose window CreateWindowEx is making on this thread.
thread_local CFrameWnd* t_frameBeingCreated = nullptr;

void RegisterDefaultFrameClass() {
    static std::once_flag once;
    // Window classes belong to the process, so call_once keeps frames made on several threads from
    // registering the name twice.
    std::call_once(once, [] {
        WNDCLASSA frameClass{};
        frameClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        frameClass.lpfnWndProc = &CFrameWnd::FrameProcedure;
        frameClass.lpszClassName = CFrameWnd::sm_pDefaultClassName;
        RegisterClassA(&frameClass);
    });
}

}  // namespace

const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
const char* const CFrameWnd::sm_pDefaultClassName = "AfxFrameOrView42";

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    CWinApp* app = AfxGetApp();
    // Keeps the application from pointing at a dead frame; unlike the WM_NCDESTROY path, this
    // posts no quit message.
    if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle) {
    CREATESTRUCTA cs{};
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.dwExStyle = exStyle;
    cs.x = rect.left;
    cs.y = rect.top;
    // Only left is tested for the default marker, and it decides both sizes. Otherwise left 10 and
    // right 110 give a width of 100.
    cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
    cs.hMenu = nullptr;
    (void)menuName;
    if (!PreCreateWindow(cs)) return FALSE;
    // Saved and put back after the call, so a nested Create leaves the pointer as the outer one
    // had it.
    CFrameWnd* outer = t_frameBeingCreated;
    t_frameBeingCreated = this;
    HWND window = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    t_frameBeingCreated = outer;
    // Creation can fail after WM_NCCREATE has bound the object; Detach then ends the leftover
    // binding.
    if (window == nullptr) {
        if (m_hWnd != nullptr) Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (cs.lpszClass == nullptr) {
        RegisterDefaultFrameClass();
        cs.lpszClass = sm_pDefaultClassName;
    }
    return TRUE;
}

void CFrameWnd::CalcWindowRect(LPRECT, UINT) {}

void CFrameWnd::OnClose() { DestroyWindow(); }

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CFrameWnd::FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && t_frameBeingCreated != nullptr && FromHandlePermanent(window) == nullptr) {
        CFrameWnd* frame = t_frameBeingCreated;
        // Cleared at once, so another window of this class made during the creation is not bound
        // to the same object.
        t_frameBeingCreated = nullptr;
        frame->Attach(window);
    }
    if (message == WM_NCDESTROY) {
        CWinApp* app = AfxGetApp();
        // The lookup needs the handle's binding, so it comes before the message is routed on.
        CWnd* object = FromHandlePermanent(window);
        if (app != nullptr && object != nullptr && app->m_pMainWnd == object) {
            app->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
    }
    return RoutingProcedure(window, message, wParam, lParam);
}
