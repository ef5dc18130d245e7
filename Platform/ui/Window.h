#pragma once
// The window layer: window classes, windows with their data, geometry,
// painting and device contexts over the client area.  Messages, timers and
// input state are in Platform/ui/Messages.h; what shows top-level windows
// (headless, SDL2) in Platform/ui/WindowBackend.h.
//
// Windows have no frame: the window rectangle and the client area have the
// same size.  A top-level window's rectangle is in screen coordinates, a
// child's in its parent's client coordinates.  Children draw into their
// top-level window's client pixels.
#include "Platform/gdi/Gdi.h"
#include "Platform/ui/Messages.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413
#endif
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_INVALID_THREAD_ID 1444

typedef WORD ATOM;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;

// Class styles (kept, CS_DBLCLKS turns double clicks into *DBLCLK messages).
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// Window styles (WS_CHILD and WS_VISIBLE are acted on; others are kept).
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_APPWINDOW 0x00040000u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// Window data indexes; non-negative indexes are byte offsets into the
// class's extra bytes, 4 bytes apart, each holding a pointer-sized value.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_SWAPBUTTON 23
#define SM_XVIRTUALSCREEN 76
#define SM_CXVIRTUALSCREEN 78

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// ---- Classes -------------------------------------------------------------------
// Class names are compared without regard to letter case.  The answer is an
// atom, 0 on failure (a class of that name exists, no name or procedure,
// negative extra bytes).  Unregistering fails while windows of the class exist.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass);
// Class data of a window's class: only the class icon (GCLP_HICON), the
// icon every top-level window of the class shows from then on (Icon.h);
// other indexes fail (0, ERROR_INVALID_INDEX).  The answer is the previous
// value.
#define GCLP_HICON (-14)
ULONG_PTR GetClassLongPtrA(HWND window, int index);
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);

// ---- Windows ---------------------------------------------------------------------
// Sends WM_NCCREATE (FALSE fails the creation), WM_CREATE (-1 fails it) and
// WM_SIZE; WS_VISIBLE shows the window.  CW_USEDEFAULT places a top-level
// window at (0, 0) with size 640 x 480.  A WS_CHILD window needs a parent.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
#define CreateWindowA(className, windowName, style, x, y, width, height, parent, menu, instance, parameter) \
    CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, parameter)
// Sends WM_DESTROY to the window and then to its descendants, WM_NCDESTROY
// the other way round, and removes them all.  FALSE for a handle that is not
// a window.  The active, focus and capture windows, when destroyed, become null.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Null for a top-level window and for a handle that is not a window.
HWND GetParent(HWND window);
#define GA_PARENT 1u
#define GA_ROOT 2u
// GA_PARENT: the parent; GA_ROOT: the top-level window it belongs to.
HWND GetAncestor(HWND window, UINT flags);
BOOL IsChild(HWND parent, HWND window);
// Makes the window a child of newParent, or top-level for null (its
// rectangle keeps its numbers, now in the new parent's client coordinates or
// on the screen).  A top-level window that becomes a child gives up its
// native window and draws into its new top-level window's pixels; a child
// that becomes top-level gets a native window of its own.  WS_CHILD follows
// (set with a parent, cleared without).  Answers the previous parent, or
// null when the window was top-level or the call fails (not a window, a
// parent that is not a window, or the window itself or one of its own
// descendants as the parent).  The new parent's area is invalidated.
HWND SetParent(HWND window, HWND newParent);

BOOL GetClientRect(HWND window, RECT* rect);  // left and top 0
BOOL GetWindowRect(HWND window, RECT* rect);  // in screen coordinates
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Move and size; a size change sends WM_SIZE (SIZE_RESTORED) and, with
// repaint, invalidates the whole client area.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Answers whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
// Whether the window's style says it is maximised (WS_MAXIMIZE); the layer
// itself never maximises a window.
BOOL IsZoomed(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);

// Window data.  An offset outside the class's extra bytes, or not a multiple
// of 4, fails (0, ERROR_INVALID_INDEX).  The LONG forms cut the value to 32 bits.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);

// The process's active window (null when none).  SetActiveWindow answers the
// previous one; a handle that is not a window changes nothing and answers null.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
// Makes the top-level window holding `window` the active one; FALSE for a
// handle that is not a window.
BOOL SetForegroundWindow(HWND window);
// The keyboard focus (process-wide); SetFocus sends WM_KILLFOCUS and
// WM_SETFOCUS and answers the previous focus.
HWND GetFocus();
HWND SetFocus(HWND window);
// A disabled window (WS_DISABLED) takes no mouse or keyboard input: mouse
// input over a disabled child goes to the enabled window beneath it, input
// of a disabled top-level window is dropped.  Disabling takes the focus away
// from the window and its descendants.  EnableWindow sends WM_ENABLE when the
// state changes and answers whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Mouse capture: mouse input goes to this window.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// SM_CXSCREEN and SM_CYSCREEN: the screen size the backend of new windows
// answers; SM_XVIRTUALSCREEN and SM_CXVIRTUALSCREEN: the left edge and width
// of the box around all its displays; SM_CYCAPTION: 0, since windows have no
// frame (a title bar a desktop draws lies outside the window rectangle); 0
// for other indexes (so SM_SWAPBUTTON: the mouse buttons are not swapped).
int GetSystemMetrics(int index);
// The mouse pointer's position on the screen, as the backend of new windows
// answers it; FALSE for a null point.
BOOL GetCursorPos(POINT* point);
// Moves the mouse pointer there through the backend of new windows (the
// headless backend's position moves; SDL warps the pointer).  No mouse
// message follows.
BOOL SetCursorPos(int x, int y);

// ---- Painting and device contexts --------------------------------------------
// A null rect means the whole client area; a null window every window.  The
// update area is one rectangle (the union).  WM_PAINT comes when no posted
// message is waiting.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window has an update area.
BOOL UpdateWindow(HWND window);
// A DC over the window's client area (a null window: the desktop, which
// answers device capabilities but has no pixels).  Drawing into it changes the
// window's pixels; ReleaseDC presents what changed.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// GetDC for the update area: sends WM_ERASEBKGND when erasing is due,
// fills rcPaint and validates the window.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

namespace platform {

// A window that only takes messages (as one under HWND_MESSAGE): no class,
// no pixels, never shown, under no point of the screen.  Null without a
// procedure.
HWND CreateMessageWindow(WNDPROC procedure);

// The deepest visible, enabled window under a point of the screen (of
// top-level windows, the one made or brought to the top last lies above);
// null where no window is, or where the window on top is disabled.
HWND WindowAtScreenPoint(POINT point);

}  // namespace platform
