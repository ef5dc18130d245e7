#pragma once
// Window messages with their Windows numbers, the per-thread message queue,
// timers and the keyboard and mouse button state.  Keys are Windows
// virtual-key numbers; the SDL backend translates its events at the edge.
#include "Platform/kernel/Handle.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

typedef uintptr_t UINT_PTR;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WM_KEYFIRST WM_KEYDOWN
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST WM_MOUSEWHEEL

// WM_SYSCOMMAND commands (the low four bits are the system's own).
#define SC_CLOSE 0xF060
// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_NCHITTEST.
#define HTCLIENT 1
// Mouse message key flags (wParam).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120

#define MAKELPARAM(low, high) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))

// PeekMessage.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u
// MsgWaitForMultipleObjects wake masks.
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLINPUT 0x04FFu

// Virtual keys.  Letters and digits are their upper-case ASCII codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F12 0x7B
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// Key messages carry in lParam: the repeat count (bits 0-15), the scan code
// (16-23), the extended-key flag (24), the context (29: Alt held), the
// previous state (30) and the transition (31: released).  The layout's scan
// codes are in Platform/ui/KeyboardLayout.h.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Queues belong to threads: a message posted to a window goes to the queue of
// the thread that created it; a null window posts to the calling thread.
// Answers FALSE for a window that does not exist.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once, on the calling thread (also for a
// window of another thread).  0 for a window that does not exist.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Retrieval order: posted messages (input included), then WM_QUIT, then
// WM_PAINT for a window with an update area, then due timers.  A window
// filter of (HWND)-1 takes only messages without a window; the range 0, 0
// takes every message.  Backend events are gathered first.
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; 0 for WM_QUIT, -1 for a filter window that does not
// exist, else nonzero.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
// Posts WM_CHAR (or WM_SYSCHAR) after a key-down of a key that types a
// character with the current shift state (US layout; Return, Backspace, Tab
// and Escape give \r, \b, \t and 0x1B).  TRUE when it posted one.
BOOL TranslateMessage(const MSG* message);
// The window's procedure; WM_TIMER with a timer procedure in lParam calls it.
LRESULT DispatchMessageA(const MSG* message);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM), HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam);
// Waits for input only (count must be 0): WAIT_OBJECT_0 (0) when the queue
// has something for the wake mask, else WAIT_TIMEOUT (0x102) after the time
// (INFINITE waits).  A handle count other than 0 fails (0xFFFFFFFF).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// Timers post WM_TIMER (wParam the id, lParam the procedure) when due and no
// other message waits.  SetTimer with a null window answers a new id; an id
// already in use for the window restarts that timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// The state of a key or mouse button as of the last input message taken
// from a queue: 0x8000 bit (the value is negative) while down, bit 0 toggled.
// Shift, Ctrl and Alt messages also move VK_LSHIFT..VK_RMENU, the side told
// by the scan code and the extended flag of lParam.
SHORT GetKeyState(int virtualKey);
// Whether the key or mouse button is down at this moment, as the backend of
// new windows knows it (not as of the messages taken): 0x8000 while down,
// else 0.  Bit 0 (pressed since the last call) is never set.
SHORT GetAsyncKeyState(int virtualKey);
DWORD GetMessageTime();

// The longest time between the two presses of a double click, 500 ms
// until set; SetDoubleClickTime(0) sets it back to 500.  Process-wide.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

namespace platform {
// Told of each wait of MsgWaitForMultipleObjects on the thread that waits,
// before it waits, with the time asked for (INFINITE as such); answers the
// longest the wait may really last (when that ends the wait, it answers
// WAIT_TIMEOUT).  (The tests' library installs one that keeps the times
// and limits the waits, Platform/testing/HeadlessWindowTesting.h.)
using MessageWaitObserver = DWORD (*)(DWORD milliseconds);
// Installs an observer (null: none) and answers the previous one.
MessageWaitObserver InstallMessageWaitObserver(MessageWaitObserver observer);
}  // namespace platform
