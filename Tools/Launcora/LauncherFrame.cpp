/*
 * Runs the launcher's main window around an engine window and shows a splash picture on a second
 * thread meanwhile. StartSplash begins that thread, which loads the picture, makes its window and
 * pumps messages until kMessageSplashEnd, posted by OnSplashDone or EndSplashThread, frees the
 * picture and destroys the window. Both threads share one Splash object, whose mutex covers the
 * window handle and the end flag, so an end that comes before the window is not lost. WindowProc
 * passes activation, mouse releases and device changes to the engine window, and CloseEngine
 * decides what a close request ends.
 */
#include "Tools/Launcora/LauncherFrame.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/com/ClassRegistry.h"
#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/ui/DialogTemplate.h"
#include "Sources/Dib.h"
#include "Tools/Launcora/LauncherState.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/project/Project.h"

#ifndef WM_NCPAINT
#define WM_NCPAINT 0x0085
#endif
#ifndef WM_PARENTNOTIFY
#define WM_PARENTNOTIFY 0x0210
#endif
#ifndef WM_SIZING
#define WM_SIZING 0x0214
#endif
#ifndef WM_DEVICECHANGE
#define WM_DEVICECHANGE 0x0219
#endif
#ifndef WA_INACTIVE
#define WA_INACTIVE 0
#endif
#ifndef SM_CXBORDER
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#endif
#ifndef SM_CXFRAME
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#endif

namespace {

// The splash thread and its window, shared by the frame and the thread (the
// thread may outlive the frame object).
struct Splash {
    // Guards window and done. The thread member is used outside the lock, so StartSplash and
    // EndSplashThread must not run at the same time.
    std::mutex mutex;
    HWND window = nullptr;
    bool done = false;  // command 1026 came
    std::thread thread;
};

// Never deleted: at program exit no destructor can take the mutex from a running splash thread,
// nor end the program through std::terminate, as a joinable std::thread does when destroyed.
Splash& TheSplash() {
    static auto* splash = new Splash;
    return *splash;
}

// What the splash window shows; its user data.
struct SplashData {
    // Both bitmaps belong to this object: SplashThread frees them when no window could be made,
    // the kMessageSplashEnd handler does so otherwise.
    PDIB picture = nullptr;
    PDIB mask = nullptr;
};

LRESULT SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
        case WM_SIZE:
        case WM_TIMER: return 0;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(reinterpret_cast<HDC>(wParam), &client, white);
            DeleteObject(white);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // Null until SplashThread has stored it after CreateWindowExA; a paint before that
            // draws nothing.
            auto* data = reinterpret_cast<SplashData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            if (dc != nullptr && data != nullptr && data->picture != nullptr) {
                const int width = data->picture->biWidth;
                // A negative biHeight marks a bitmap stored top row first; -240 is drawn as 240
                // rows.
                const int height = data->picture->biHeight < 0 ? -data->picture->biHeight : data->picture->biHeight;
                RECT area{0, 0, width, height};
                FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                DIBDrawWithMask(dc, data->picture, data->mask, 0, 0, width, height, 0, 0, 0);
                char notice[512] = "";
                LoadStringA(nullptr, 4, notice, sizeof notice);
                RECT client{};
                GetClientRect(window, &client);
                // The notice starts at a fixed 294 pixels from the top, whatever the picture's
                // height: a picture of 320 rows gets a window of 319, which leaves a band of 25
                // pixels. In a window of 294 rows or fewer the text falls outside.
                RECT band{client.left, 294, client.right, client.bottom};
                HFONT font = CreateFontA(12, 0, 0, 0, 300, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, FF_SWISS,
                                         "Arial");
                HGDIOBJ previous = SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                DrawTextA(dc, notice, -1, &band, DT_CENTER);
                SelectObject(dc, previous);
                DeleteObject(font);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case kMessageSplashEnd: {
            auto* data = reinterpret_cast<SplashData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            // Cleared first, so that a message handled during DestroyWindow cannot reach the freed
            // bitmaps.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (data != nullptr) {
                DibFree(data->picture);
                DibFree(data->mask);
                delete data;
            }
            DestroyWindow(window);
            return 0;
        }
        case WM_DESTROY: {
            // The thread's loop ends with its window.
            Splash& splash = TheSplash();
            // DestroyWindow sends this message before it returns, so the splash thread must not
            // destroy its window while it holds the mutex: std::mutex is not recursive and the
            // thread would hang.
            std::lock_guard<std::mutex> lock(splash.mutex);
            if (splash.window == window) splash.window = nullptr;
            return 0;
        }
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void SplashThread(std::string picturePath) {
    WNDCLASSA splashClass{};
    splashClass.style = CS_HREDRAW | CS_VREDRAW;
    splashClass.lpfnWndProc = &SplashWndProc;
    splashClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    splashClass.lpszClassName = "SplashScreen";
    RegisterClassA(&splashClass);  // the second splash of a process finds it registered

    auto loader = std::make_unique<ImageLoader>(picturePath.c_str(), 0, false);
    loader->KeepDibMemory();
    auto* data = new SplashData{loader->ImageDIB(), loader->MaskDIB()};
    if (data->picture == nullptr) {
        DibFree(data->mask);
        delete data;
        return;
    }
    const int width = data->picture->biWidth;
    const int height = data->picture->biHeight < 0 ? -data->picture->biHeight : data->picture->biHeight;
    // Centred on the screen: a 640 x 480 picture on 1024 x 768 goes to (192, 144).
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExA(0, "SplashScreen", "", WS_POPUP, left, top, width, height - 1, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        DibFree(data->picture);
        DibFree(data->mask);
        delete data;
        return;
    }
    // Must precede the publishing below: the end may be posted as soon as the handle is visible,
    // and its handler frees what it finds here.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    Splash& splash = TheSplash();
    bool published = false;
    {
        // done is tested and window set under one lock. Either the ending side finds the handle
        // and posts the end, or this side finds done set; there is no gap between the two.
        std::lock_guard<std::mutex> lock(splash.mutex);
        if (!splash.done) splash.window = window;
        published = !splash.done;
    }
    if (!published) {
        // The end came before the window: it goes at once.
        SendMessageA(window, kMessageSplashEnd, 0, 0);
        return;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG msg;
    // The posted end is dispatched first, which destroys the window, and then leaves the loop by
    // its number, so GetMessageA is not asked again for a window that is gone.
    while (GetMessageA(&msg, window, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.message == kMessageSplashEnd) break;
    }
}

}  // namespace

void EndSplashThread() {
    Splash& splash = TheSplash();
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(splash.mutex);
        splash.done = true;
        window = splash.window;
    }
    if (window != nullptr) PostMessageA(window, kMessageSplashEnd, 0, 0);
    // The lock is released before the join: the splash thread needs the mutex to publish or
    // destroy its window and could not finish otherwise.
    if (splash.thread.joinable()) splash.thread.join();
    std::lock_guard<std::mutex> lock(splash.mutex);
    // With done left true the next splash would end before it showed.
    splash.done = false;
    splash.window = nullptr;
}

LauncherFrame::LauncherFrame(const char* caption) {
    CoInitialize(nullptr);
    Create(nullptr, caption, WS_OVERLAPPEDWINDOW, rectDefault);
}

LauncherFrame::~LauncherFrame() {
    if (m_hWnd != nullptr) {
        m_bRunning = true;  // the window's end must not delete the object again
        DestroyWindow();
    }
    CoUninitialize();
}

HWND LauncherFrame::SplashWindow() const {
    Splash& splash = TheSplash();
    std::lock_guard<std::mutex> lock(splash.mutex);
    return splash.window;
}

BOOL LauncherFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    // The frame stays hidden until OnSplashDone shows it, even when the creation asked for a
    // visible window.
    cs.style &= ~static_cast<LONG>(WS_VISIBLE);
    return CFrameWnd::PreCreateWindow(cs);
}

// Grows the rectangle outwards by one frame width on each side; the adjust type is not used. With
// a sizing frame of 4 pixels, (0, 0, 640, 480) becomes (-4, -4, 644, 484).
void LauncherFrame::CalcWindowRect(LPRECT clientRect, UINT) {
    if (clientRect == nullptr) return;
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
    const bool sizing = (style & (WS_THICKFRAME | 0x200u | 0x400u)) != 0;
    const int dx = GetSystemMetrics(sizing ? SM_CXFRAME : SM_CXBORDER);
    const int dy = GetSystemMetrics(sizing ? SM_CYFRAME : SM_CYBORDER);
    clientRect->left -= dx;
    clientRect->right += dx;
    clientRect->top -= dy;
    clientRect->bottom += dy;
}

// MFC's own frame deletes itself here. This one does so only without an open project and with
// m_bRunning clear; otherwise m_bDestroyed records that the window is gone while the object lives
// on. No member may be touched after the delete.
void LauncherFrame::PostNcDestroy() {
    m_bDestroyed = true;
    if (Launcher().project == nullptr && !m_bRunning) delete this;
}

void LauncherFrame::StartSplash(const std::string& picturePath) {
    m_strSplashPicture = picturePath;
    Splash& splash = TheSplash();
    // A finished thread stays joinable until EndSplashThread joins it, so a second call before
    // that starts nothing.
    if (splash.thread.joinable()) return;  // one splash per run
    splash.thread = std::thread(SplashThread, picturePath);
}

void LauncherFrame::OnSplashDone() {
    Splash& splash = TheSplash();
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(splash.mutex);
        splash.done = true;
        window = splash.window;
    }
    // The splash window belongs to its own thread, which takes the end as a
    // posted message and ends itself.
    if (window != nullptr) PostMessageA(window, kMessageSplashEnd, 0, 0);
    ShowWindow(Launcher().options.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (window != nullptr) SetFocus();
    ::SetActiveWindow(m_hWnd);
}

void LauncherFrame::CloseEngine() {
    if (Launcher().project != nullptr) {
        // Null when there is no engine window or its close has already been sent; a further
        // request then does nothing.
        if (m_hAniWnd == nullptr) return;
        // The cast keeps the low 32 bits, so the marker is found whether or not the value was
        // sign-extended to 64 bits.
        const auto marker = static_cast<uint32_t>(GetWindowLongPtrA(m_hAniWnd, GWLP_USERDATA));
        if (marker == kEngineWindowDisabledMarker) return;
        HWND engine = m_hAniWnd;
        // Cleared before the send, because WM_CLOSE may bring messages back to this frame: a
        // second close then returns above, and WM_ACTIVATE or WM_KILLFOCUS leaves the closing
        // window alone.
        m_hAniWnd = nullptr;
        ::SendMessageA(engine, WM_CLOSE, 0, 0);
        return;
    }
    m_hAniWnd = nullptr;
    CFrameWnd::OnClose();
}

void LauncherFrame::OnPaint() {
    PAINTSTRUCT paint;
    // Called even without an engine window: BeginPaint clears the update region, and Windows would
    // otherwise repeat WM_PAINT without end.
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT engine{};
    if (dc != nullptr && m_hAniWnd != nullptr && ::GetWindowRect(m_hAniWnd, &engine)) {
        POINT topLeft{engine.left, engine.top};
        POINT bottomRight{engine.right, engine.bottom};
        ::ScreenToClient(m_hWnd, &topLeft);
        ::ScreenToClient(m_hWnd, &bottomRight);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // Example: an engine of 640 x 480 at (80, 60) in a client area of 800 x 600 gives strips
        // of 800 x 60 above and below and of 80 x 480 at the sides. WM_ERASEBKGND is answered
        // without erasing, so the strips have to be filled here.
        HBRUSH brush = CreateSolidBrush(Launcher().background);
        // The client area around the engine window.
        const RECT bands[4] = {{client.left, client.top, client.right, topLeft.y},
                               {client.left, bottomRight.y, client.right, client.bottom},
                               {client.left, topLeft.y, topLeft.x, bottomRight.y},
                               {bottomRight.x, topLeft.y, client.right, bottomRight.y}};
        for (const RECT& band : bands) {
            // A band is empty or inverted where the engine window reaches or passes the client
            // edge.
            if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, brush);
        }
        DeleteObject(brush);
        if (Launcher().project != nullptr) {
            Launcher().project->Redraw(m_hAniWnd);
            ::InvalidateRect(m_hAniWnd, nullptr, FALSE);
        }
    }
    EndPaint(m_hWnd, &paint);
}

void LauncherFrame::OnSize(UINT type, int width, int height) {
    if (type == SIZE_MINIMIZED || width <= 0 || height <= 0 || m_pAniWindow == nullptr) return;
    m_pAniWindow->FrameSizeChanged(width, height);
}

BOOL LauncherFrame::OnQueryNewPalette() {
    // The engine's projects have no palette of their own (VodororGetHPal
    // answers null): nothing is realised.
    if (Launcher().project != nullptr) (void)VodororGetHPal(Launcher().project);
    return TRUE;
}

LRESULT LauncherFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kCommandRunProject) {
                RunProject();
                return 0;
            }
            if (LOWORD(wParam) == kCommandSplashDone) {
                OnSplashDone();
                return 0;
            }
            break;
        case WM_ACTIVATE: {
            // The default handling comes first, as it gives the focus to the frame; the engine
            // window then takes it over. In the other order the frame would keep the keyboard.
            const LRESULT result = DefWindowProc(message, wParam, lParam);
            if (LOWORD(wParam) != WA_INACTIVE && m_hAniWnd != nullptr) {
                ::SetActiveWindow(m_hAniWnd);
                ::SetFocus(m_hAniWnd);
            }
            if (m_hAniWnd != nullptr) ::InvalidateRect(m_hAniWnd, nullptr, TRUE);
            return result;
        }
        case WM_PAINT: OnPaint(); return 0;
        case WM_ERASEBKGND: return TRUE;
        case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_SIZING: return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_PARENTNOTIFY: return 0;
        case WM_KILLFOCUS: {
            const LRESULT result = DefWindowProc(message, wParam, lParam);
            if (m_hAniWnd != nullptr) ::InvalidateRect(m_hAniWnd, nullptr, TRUE);
            return result;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (m_hAniWnd != nullptr) {
                ::PostMessageA(m_hAniWnd, message, wParam, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
            }
            return 0;
        case WM_QUERYNEWPALETTE: return OnQueryNewPalette();
        case WM_PALETTECHANGED: {
            const LRESULT result = DefWindowProc(message, wParam, lParam);
            // wParam names the window that changed the palette; the frame's own change is ignored
            // so that it cannot answer itself in a loop.
            if (reinterpret_cast<HWND>(wParam) != m_hWnd) OnQueryNewPalette();
            return result;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            m_strTitle = text != nullptr ? text : "";
            ::SetWindowTextA(m_hWnd, m_strTitle.c_str());
            ::SendMessageA(m_hWnd, WM_NCPAINT, 1, 0);
            return TRUE;
        }
        case WM_DEVICECHANGE:
            if (m_pAniWindow != nullptr) ::SendMessageA(m_hAniWnd, message, wParam, lParam);
            return TRUE;
        case kMessageInvalidateParent: ::InvalidateRect(::GetParent(m_hWnd), nullptr, TRUE); return 0;
        case WM_CLOSE: CloseEngine(); return 0;
        default: break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

extern "C" LRESULT DispatchingHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == 23) {
        CWnd* main = AfxGetMainWnd();
        HWND frame = main != nullptr ? main->m_hWnd : nullptr;
        if (frame != nullptr) {
            // Both style writes replace the whole style and so drop WS_VISIBLE; the ShowWindow
            // calls below bring the windows back. WS_CHILD has to be set before SetParent puts the
            // engine window into the frame.
            SetWindowLongPtrA(frame, GWL_STYLE, static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
            SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(WS_CHILD));
            MoveWindow(frame, 10, 10, 650, 500, TRUE);
            MoveWindow(window, 0, 0, 640, 480, TRUE);
            InvalidateRect(frame, nullptr, TRUE);
            UpdateWindow(frame);
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
            InvalidateRect(nullptr, nullptr, TRUE);
            ShowWindow(frame, SW_SHOW);
            SetParent(window, frame);
            ShowWindow(window, SW_SHOW);
        }
    }
    // oldEngineProcedure must be set before this hook receives its first message.
    return CallWindowProcA(Launcher().oldEngineProcedure, window, message, wParam, lParam);
}
