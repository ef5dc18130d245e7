// The engine window, its dispatchers and their clients.
#include "VodororDLL/runtime/pages/EngineWindow.h"

#include <algorithm>
#include <mutex>

#include "Platform/mfc/String.h"
#include "Platform/ui/Messages.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"

// Routes window messages to member functions of client objects. A client owns one dispatcher,
// which either creates a window of its own or joins the dispatcher list of an engine window. A
// static window procedure finds its object through a pointer in the window's data slot; the engine
// window then asks its dispatchers in turn, and each walks its handlers until one sets `handled`.
// Frame size changes travel down the same list. Each window class is registered with its first
// window and unregistered with its last, so both kinds of window are counted. Engine window
// dispatch runs under one recursive lock shared by all engine windows.
const char* const AniWindow::sm_pWindowClassName = "OzmarAnimationWindowNeu";
const char* const DummyWindow::sm_pWindowClassName = "OzmarMessageWatcher";
int DummyWindow::sm_Initialized = 0;

namespace {

// The engine windows' class bookkeeping, guarded by one mutex: the name the
// first window registered and the number of existing engine windows.  Made
// on first use and never destroyed (a window may outlive the statics).
struct EngineClass {
    Mutex mutex;
    CString name;
    int count = 0;
};

EngineClass& TheEngineClass() {
    static auto* engineClass = new EngineClass;
    return *engineClass;
}

// The window lock: taken by the engine windows' procedure for every message
// it dispatches, after the page lock.  Recursive, as a critical section is.
std::recursive_mutex& AniLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// The window data slot of an engine window that holds its AniWindow, and of
// an own dispatcher window that holds its DummyWindow.
constexpr int kObjectLong = 0;

// The module the window classes belong to: the window layer keeps one class
// table for the process, so every class is the process's (null instance).
HINSTANCE ProcessModule() { return nullptr; }
// The AniWindow pointer sits at offset 0 and takes 8 of these bytes in a 64-bit build.
constexpr int kEngineWindowExtraBytes = 16;

// A handler kind: the member function and how it is called.
template <typename Function>
class Handler : public DummyWindow::OnMessage {
public:
    Handler(UINT message, Function function) : OnMessage(message), m_Function(function) {}

    // A member function without the `bool&` parameter cannot set `handled`: its result is dropped
    // and DummyWindow::WindowProc goes on to the next handler for the message. A void function
    // counts as result 0.
    LRESULT On(DWndClient* client, WPARAM wParam, LPARAM lParam, bool& handled) override {
        using Result = decltype(Call(client, wParam, lParam, handled));
        if constexpr (std::is_void_v<Result>) {
            Call(client, wParam, lParam, handled);
            return 0;
        } else {
            return Call(client, wParam, lParam, handled);
        }
    }

private:
    // Picks the call by the parameters the member function accepts, at compile time. The four
    // forms differ in number of arguments, so the order of the tests does not matter; a function
    // that fits none of them ends in the last branch and does not compile.
    auto Call(DWndClient* client, WPARAM wParam, LPARAM lParam, bool& handled) {
        if constexpr (std::is_invocable_v<Function, DWndClient*, WPARAM, LPARAM, bool&>) {
            return (client->*m_Function)(wParam, lParam, handled);
        } else if constexpr (std::is_invocable_v<Function, DWndClient*, bool&>) {
            return (client->*m_Function)(handled);
        } else if constexpr (std::is_invocable_v<Function, DWndClient*, WPARAM, LPARAM>) {
            return (client->*m_Function)(wParam, lParam);
        } else {
            return (client->*m_Function)();
        }
    }

    Function m_Function;
};

}  // namespace

// ---- DWndClient --------------------------------------------------------------

DWndClient::DWndClient() {
    m_pDummyWindow = new DummyWindow(this);
    m_hWnd = m_pDummyWindow->GetHWnd();
}

// The client shares the engine window's handle with that window's other clients, so it must not
// destroy the window through it.
DWndClient::DWndClient(AniWindow* window) {
    m_pDummyWindow = new DummyWindow(this, window);
    m_hWnd = m_pDummyWindow->GetHWnd();
}

// Deleting the dispatcher also destroys its own window, or takes it off the engine window's list.
DWndClient::~DWndClient() { delete m_pDummyWindow; }

void DWndClient::FrameSizeChanged(int, int) {}

// ---- DummyWindow -------------------------------------------------------------

DummyWindow::DummyWindow(DWndClient* client) : m_pClient(client), m_bOwnWindow(1) {
    HINSTANCE module = ProcessModule();
    if (sm_Initialized == 0) {
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &DummyWindow::staticWindowProc;
        windowClass.cbWndExtra = 4;
        windowClass.hInstance = module;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = sm_pWindowClassName;
        RegisterClassA(&windowClass);
    }
    // Counts the existing own windows, not just whether the class is registered: the destructor
    // unregisters the class when it is back at 0, and the next window registers it anew.
    ++sm_Initialized;
    m_hWnd = CreateWindowExA(WS_EX_TOPMOST, sm_pWindowClassName, sm_pWindowClassName, WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                             100, 100, nullptr, nullptr, module, nullptr);
    // Messages sent during CreateWindowExA arrive before this line, find an empty slot and get the
    // default treatment, which creation depends on: WM_NCCREATE has to be answered with TRUE.
    SetWindowLongPtrA(m_hWnd, kObjectLong, reinterpret_cast<LONG_PTR>(this));
}

DummyWindow::DummyWindow(DWndClient* client, AniWindow* window) : m_pClient(client), m_pAniWindow(window) {
    // Without an engine window the dispatcher is on no list and gets no messages.
    if (window == nullptr) return;
    window->AddDispatcher(this, &DummyWindow::WindowProc);
    m_hWnd = window->GetHWnd();
}

DummyWindow::~DummyWindow() {
    if (m_bOwnWindow) {
        // The slot is emptied first, so that the WM_DESTROY sent by DestroyWindow finds no
        // dispatcher. Otherwise staticWindowProc would take it for a destruction from outside and
        // abort the page's project.
        SetWindowLongPtrA(m_hWnd, kObjectLong, 0);
        DestroyWindow(m_hWnd);
        if (--sm_Initialized == 0) UnregisterClassA(sm_pWindowClassName, ProcessModule());
    } else if (m_pAniWindow != nullptr) {
        m_pAniWindow->RemoveDispatcher(this, &DummyWindow::WindowProc);
    }
    // The handlers go last, once neither the window nor the engine window's list leads new
    // messages to them.
    for (OnMessage* handler : m_Handlers) handler->Kill();
}

// The overloads differ just in the type of member function they accept; the Handler template takes
// that type over and adapts the arguments when it calls.
void DummyWindow::SetOnMessage(UINT message, HandlerWL handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, Handler_ handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, HandlervWL handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, Handlerv_ handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, HandlerWLR handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, Handler_R handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, HandlervWLR handler) { Append(new Handler(message, handler)); }
void DummyWindow::SetOnMessage(UINT message, Handlerv_R handler) { Append(new Handler(message, handler)); }

// Several handlers may serve one message: if the first leaves `handled` false, its result is
// dropped and the second runs. A return with `handled` still false makes an engine window ask its
// next dispatcher.
LRESULT DummyWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    for (OnMessage* handler : m_Handlers) {
        if (!handler->IsForMessage(message)) continue;
        const LRESULT result = handler->On(m_pClient->PtrUmbastler(), wParam, lParam, handled);
        if (handled) return result;
    }
    return 0;
}

LRESULT DummyWindow::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dispatcher = reinterpret_cast<DummyWindow*>(GetWindowLongPtrA(window, kObjectLong));
    if (message == WM_DESTROY) {
        // Destroyed from outside while the dispatcher still owns it: a page
        // asks its project to stop.
        if (dispatcher != nullptr) {
            // A client need not be a page, and a page need not have a project; in both cases the
            // destruction has no further effect here.
            if (auto* page = dynamic_cast<Page*>(dispatcher->m_pClient);
                page != nullptr && page->GetProject() != nullptr) {
                page->GetProject()->Abort();
            }
        }
        return 0;
    }
    if (dispatcher == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    bool handled = false;
    return dispatcher->WindowProc(message, wParam, lParam, handled);
}

void DummyWindow::FrameSizeChanged(int width, int height) { m_pClient->FrameSizeChanged(width, height); }

// ---- AniWindow ---------------------------------------------------------------

AniWindow::AniWindow(HWND parent, DWORD style, RECT* rect, const char* className, DWORD exStyle) {
    int left, top, width, height;
    if (rect != nullptr) {
        left = rect->left;
        top = rect->top;
        // `right` and `bottom` carry the width and height, not edges: {10, 20, 640, 480} gives a
        // window 640 wide and 480 high at (10, 20).
        width = rect->right;
        height = rect->bottom;
    } else {
        width = 640;
        height = 480;
        // The display of a child is its parent's client area (what
        // GetDisplaySizeX answers for the window itself once it exists).
        RECT display{0, 0, GetDisplaySizeX(parent), GetDisplaySizeY(parent)};
        if ((style & WS_CHILD) != 0 && parent != nullptr) GetClientRect(parent, &display);
        // On a 1920 x 1080 display this gives left = (1920 - 640) / 2 = 640 and top = (1080 - 480)
        // / 2 = 300.
        left = (display.right - width) / 2;
        top = (display.bottom - height) / 2;
        // Makes SetSize centre the window again at each accepted size; a window placed by `rect`
        // keeps its position.
        m_bCentred = 1;
    }

    HINSTANCE module = ProcessModule();
    EngineClass& engineClass = TheEngineClass();
    engineClass.mutex.LockWait();
    if (engineClass.count == 0) {
        // The first window decides the name. While engine windows exist, a later `className` is
        // ignored, since those windows are created from the class already registered.
        engineClass.name = className != nullptr ? className : sm_pWindowClassName;
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC | CS_BYTEALIGNWINDOW;
        windowClass.lpfnWndProc = &AniWindow::staticWindowProc;
        windowClass.cbWndExtra = kEngineWindowExtraBytes;
        windowClass.hInstance = module;
        windowClass.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
        windowClass.lpszClassName = engineClass.name;
        RegisterClassA(&windowClass);
    }
    ++engineClass.count;
    // The name is copied under the mutex so that the window can be created without it:
    // CreateWindowExA sends messages before it returns.
    const CString name = engineClass.name;
    engineClass.mutex.Unlock();

    m_hWnd = CreateWindowExA(exStyle, name, name, style | WS_CLIPCHILDREN, left, top, width, height, parent, nullptr,
                             module, nullptr);
    SetWindowLongPtrA(m_hWnd, kObjectLong, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hWnd, SW_SHOW);
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
}

AniWindow::~AniWindow() {
    // With the slot empty, messages sent during destruction get the default treatment instead of
    // reaching an object that is being torn down.
    SetWindowLongPtrA(m_hWnd, kObjectLong, 0);
    DestroyWindow(m_hWnd);
    EngineClass& engineClass = TheEngineClass();
    engineClass.mutex.LockWait();
    // Counted down after DestroyWindow, because a class cannot be unregistered while a window of
    // it exists.
    if (--engineClass.count == 0) {
        WNDCLASSA windowClass{};
        HINSTANCE module = ProcessModule();
        const bool known = GetClassInfoA(module, engineClass.name, &windowClass) != 0;
        UnregisterClassA(engineClass.name, module);
        if (known && windowClass.hbrBackground != nullptr) DeleteObject(windowClass.hbrBackground);
    }
    engineClass.mutex.Unlock();
}

void AniWindow::AddDispatcher(DummyWindow* dispatcher, DispatchFunction function) {
    // The newest dispatcher goes to the front: it sees a message first and can keep it from the
    // older ones by setting `handled`.
    m_Dispatchers.push_front({dispatcher, function});
}

void AniWindow::RemoveDispatcher(DummyWindow* dispatcher, DispatchFunction function) {
    const auto found = std::find_if(m_Dispatchers.begin(), m_Dispatchers.end(), [&](const Dispatcher& record) {
        return record.window == dispatcher && record.function == function;
    });
    // One record goes per call, the most recently added match; a pair that is not on the list is
    // ignored.
    if (found != m_Dispatchers.end()) m_Dispatchers.erase(found);
}

LRESULT AniWindow::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tells Windows the background is already erased, so the black class brush is not painted
    // between frames. This and the hit test are answered without the window lock and without
    // asking the dispatchers.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_NCHITTEST) return DefWindowProcA(window, message, wParam, lParam);
    auto* engineWindow = reinterpret_cast<AniWindow*>(GetWindowLongPtrA(window, kObjectLong));
    if (engineWindow == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    bool handled = false;
    return engineWindow->WindowProc(message, wParam, lParam, handled);
}

LRESULT AniWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    std::lock_guard<std::recursive_mutex> hold(AniLock());
    // SetFocus sends focus messages to this window before it returns, so this procedure is entered
    // again on the same thread; a lock that is not recursive would hang here.
    if (message == WM_LBUTTONDOWN) SetFocus(m_hWnd);
    // A handler may add or remove dispatchers: walk a copy of the list.
    const std::vector<Dispatcher> dispatchers(m_Dispatchers.begin(), m_Dispatchers.end());
    for (const Dispatcher& record : dispatchers) {
        const LRESULT result = (record.window->*record.function)(message, wParam, lParam, handled);
        if (handled) return result;
    }
    // An unhandled close request ends here. The default treatment would destroy the window while
    // this object still holds its handle.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void AniWindow::SetSize(int width, int height) {
    // A size below the minimum in either direction is refused as a whole, and the old size stays.
    if (width < m_nMinWidth || height < m_nMinHeight) return;
    const bool changed = width != m_nWidth || height != m_nHeight;
    m_nWidth = width;
    m_nHeight = height;
    // A centred window goes on even at an unchanged size, since its display may have changed and
    // the position has to be worked out again.
    if (!changed && !m_bCentred) return;
    UINT flags = SWP_NOZORDER | SWP_NOCOPYBITS;
    // With this flag SetWindowPos ignores the position computed below, so it matters just for
    // centred windows.
    if (!m_bCentred) flags |= SWP_NOMOVE;
    // A child is centred in its parent's client area, a top-level window on
    // the screen.
    const bool child = (static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)) & WS_CHILD) != 0;
    HWND display = child ? m_hWnd : GetParent(m_hWnd);
    SetWindowPos(m_hWnd, nullptr, (GetDisplaySizeX(display) - width) / 2, (GetDisplaySizeY(display) - height) / 2,
                 width, height, flags);
    if (changed) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void AniWindow::SetMinSize(int width, int height) {
    m_nMinWidth = width;
    m_nMinHeight = height;
    HWND frame = GetParent(m_hWnd);
    // The current size breaks the new minimum: the frame's client size is run through
    // FrameSizeChanged, which enlarges the frame if needed and tells the dispatchers.
    if (m_nWidth < width || m_nHeight < height) {
        RECT client{};
        GetClientRect(frame, &client);
        FrameSizeChanged(client.right - client.left, client.bottom - client.top);
    }
    if (frame == nullptr) return;
    RECT rect{};
    GetWindowRect(frame, &rect);
    const int displayWidth = GetDisplaySizeX(frame);
    const int displayHeight = GetDisplaySizeY(frame);
    // Nothing moves if an area of the minimum size, placed at the frame's top left corner, still
    // fits the display.
    if (rect.left + width <= displayWidth && rect.top + height <= displayHeight) return;
    // Shifts the frame just far enough: with a display 1920 wide, a frame at 1500 and a minimum of
    // 640, 1500 + 640 exceeds 1920, so x becomes 1280. A minimum wider than the display gives 0,
    // which keeps the left edge visible.
    const int x = rect.left + width <= displayWidth ? rect.left : std::max(displayWidth - width, 0);
    const int y = rect.top + height <= displayHeight ? rect.top : std::max(displayHeight - height, 0);
    MoveWindow(frame, x, y, std::max<int>(rect.right - rect.left, width), std::max<int>(rect.bottom - rect.top, height),
               TRUE);
}

void AniWindow::FrameSizeChanged(int width, int height) {
    if (width < m_nMinWidth || height < m_nMinHeight) {
        HWND frame = GetParent(m_hWnd);
        RECT rect{};
        GetWindowRect(frame, &rect);
        // Adds the shortfall to the outer rectangle, so borders keep their share: a client width
        // of 600 against a minimum of 640 widens the frame by 40.
        if (width < m_nMinWidth) rect.right += m_nMinWidth - width;
        if (height < m_nMinHeight) rect.bottom += m_nMinHeight - height;
        if (frame != nullptr)
            MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        // The dispatchers are told at least the minimum size, even without a frame to enlarge.
        width = std::max(width, m_nMinWidth);
        height = std::max(height, m_nMinHeight);
    }
    // A copy again, so that a client may add or remove dispatchers while it reacts to the new
    // size.
    const std::vector<Dispatcher> dispatchers(m_Dispatchers.begin(), m_Dispatchers.end());
    for (const Dispatcher& record : dispatchers) record.window->FrameSizeChanged(width, height);
}

// Holds up message dispatch of all engine windows on other threads until Unlock, which must be
// called once per Lock and on the same thread. A thread that needs the page lock too takes that
// one first, as dispatch does.
void AniWindow::Lock() { AniLock().lock(); }

void AniWindow::Unlock() { AniLock().unlock(); }
