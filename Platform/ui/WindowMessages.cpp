// Message queues: posting, sending, retrieving, dispatching and waiting.
#include "Platform/ui/WindowState.h"

#include <atomic>
#include <utility>

#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"
#include "Platform/time/Time.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/WindowIcons.h"
#include "Platform/ui/KeyboardLayout.h"

using namespace platform::ui::detail;

namespace {

// First and last both 0 mean no range at all. Otherwise both ends count: 0x100 to 0x108 admits
// 0x100 and 0x108 but not 0x109.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The time of the last posted message this thread removed. Looking without removing leaves it, as
// do quit, paint and timer messages.
thread_local DWORD t_messageTime = 0;

std::atomic<platform::MessageWaitObserver> g_messageWaitObserver{nullptr};

void PumpBackends() {
    for (platform::ui::WindowBackend* backend : platform::ui::StartedWindowBackends()) backend->PumpEvents(RouteInput);
}

// One attempt at taking a message; false when none is there.
bool TakeMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    // Must come before the locks, since RouteInput takes the state's lock. Afterwards the sources
    // are tried in a fixed order: posted messages, quit, paint, timers.
    PumpBackends();
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
    // The state's lock comes before the queue's, as in the posting functions below. Both stay held
    // for the whole search, so no window can vanish between the check and the answer.
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    // Posted messages; those of windows that are gone are dropped.
    for (auto it = queue->posted.begin(); it != queue->posted.end();) {
        if (it->hwnd != nullptr && Find(state, it->hwnd) == nullptr) {
            it = queue->posted.erase(it);
            continue;
        }
        if (WindowMatches(state, filter, it->hwnd) && InRange(it->message, first, last)) {
            out = *it;
            if (remove) {
                queue->posted.erase(it);
                // Only removal moves the key table; a message looked at twice would otherwise
                // change it before the program has taken it.
                UpdateKeyState(state, out);
                t_messageTime = out.time;
            }
            return true;
        }
        ++it;
    }
    // Quit is a flag looked at only after the posted messages, so those that match are handed out
    // first. A filter that names a window never gets it; null and -1 (messages without a window)
    // do.
    if (queue->quit && (filter == nullptr || filter == reinterpret_cast<HWND>(-1)) && InRange(WM_QUIT, first, last)) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, GetTickCount(), {0, 0}};
        if (remove) queue->quit = false;
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        for (HWND window : state.order) {
            WindowRecord* record = Find(state, window);
            // Paint messages are made up from the window's invalid state and not stored. Taking
            // one does not clear that state, so the same window is answered again until it has
            // been painted.
            if (record->invalid && record->visible && record->queue == queue && WindowMatches(state, filter, window)) {
                out = MSG{window, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
                return true;
            }
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        const Clock::time_point now = Clock::now();
        for (Timer& timer : queue->timers) {
            if (timer.due <= now && WindowMatches(state, filter, timer.window)) {
                out = MSG{timer.window,   WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                          GetTickCount(), {0, 0}};
                // The next time counts from now, not from the missed one. A 100 ms timer taken 250
                // ms late fires once and is due again 100 ms later, with no burst to catch up. A
                // mere look leaves it due.
                if (remove) timer.due = now + std::chrono::milliseconds(timer.interval);
                return true;
            }
        }
    }
    return false;
}

// Waits until the calling thread's queue may have something or the deadline
// (or the next timer) passes.  When a backend's events come up on this
// thread, the thread sleeps in that backend, which posts and timers set from
// other threads wake (Queue::Wake); a backend that cannot wait for its events
// is looked at again after a short while.
void WaitForInput(Clock::time_point deadline) {
    // The shared pointer keeps the queue alive during the sleep, and the state's lock is given
    // back before it, so that other threads can post.
    std::shared_ptr<Queue> queue;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        queue = QueueOf(state, GetCurrentThreadId());
    }
    platform::ui::WindowBackend* sleeper = nullptr;
    bool poll = false;
    for (platform::ui::WindowBackend* backend : platform::ui::StartedWindowBackends()) {
        if (!backend->EventsArriveOnThisThread()) continue;
        // A thread can sleep in one backend only. The first that can wait is chosen, and any
        // further one with events on this thread is looked at every 5 milliseconds.
        if (backend->WaitsForEvents() && sleeper == nullptr)
            sleeper = backend;
        else
            poll = true;
    }
    std::unique_lock<std::mutex> lock(queue->mutex);
    Clock::time_point until = deadline;
    for (const Timer& timer : queue->timers) until = std::min(until, timer.due);
    if (poll) until = std::min(until, Clock::now() + std::chrono::milliseconds(5));
    // Looked at again under the queue's lock, because a message may have been posted since
    // TakeMessage found none. Without this the thread could sleep with work waiting.
    if (!queue->posted.empty() || queue->quit) return;
    if (sleeper == nullptr) {
        // May return early or without a reason; the callers loop and try for a message again.
        queue->wake.wait_until(lock, until);
        return;
    }
    // The backend waits in whole milliseconds: it sleeps the whole ones left,
    // and the last fraction is waited here, so that timers are not late.
    int milliseconds = -1;
    // With no deadline and no timer the value stays -1, which the backend takes as no limit.
    if (until != Clock::time_point::max()) {
        // Rounded down: with 3.7 ms left the backend sleeps 3, and a later round finds 0 whole
        // ones and waits the remaining fraction below.
        const auto left = std::chrono::floor<std::chrono::milliseconds>(until - Clock::now()).count();
        // A time already past becomes 0. The upper bound of one day keeps the count within an int;
        // a longer wait just ends early, and the caller waits again.
        milliseconds = static_cast<int>(std::clamp<decltype(left)>(left, 0, 24 * 3600 * 1000));
    }
    if (milliseconds == 0) {
        queue->wake.wait_until(lock, until);
        return;
    }
    // Whoever posts from now on wakes the backend's wait; a wake that comes
    // before the wait begins stays pending in the backend and ends it at once.
    queue->sleeper = sleeper;
    // The backend is noted while the lock is still held, so whoever posts after this finds it. The
    // lock must then go, or nobody could post during the sleep.
    lock.unlock();
    sleeper->WaitForEvents(milliseconds);
    queue->sleeper = nullptr;
}

}  // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    // Without a window the message goes to the calling thread's own queue.
    if (window == nullptr) {
        std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
        std::lock_guard<std::mutex> queueLock(queue->mutex);
        queue->posted.push_back(msg);
        queue->Wake();
        return TRUE;
    }
    if (Find(state, window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(state, msg);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only a thread that already has a queue can be posted to; any other id fails.
    auto it = state.queues.find(threadId);
    if (it == state.queues.end()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    std::lock_guard<std::mutex> queueLock(it->second->mutex);
    it->second->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    it->second->Wake();
    return TRUE;
}

// Runs the procedure before returning and never goes through a queue, so callers must not hold the
// state's lock.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProcedure(window, message, wParam, lParam);
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (message == nullptr) return FALSE;
    const bool taken = TakeMessage(*message, window, first, last, (remove & PM_REMOVE) != 0);
    // TakeMessage has released its locks by now. The cursor queries are sent even when no message
    // was found, since pumping may have noted some.
    AskForCursors();
    return taken ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    // Three answers are possible: -1 for a bad argument, FALSE for WM_QUIT, TRUE for any other
    // message.
    if (message == nullptr) return -1;
    if (window != nullptr && window != reinterpret_cast<HWND>(-1) && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The end of a wait does not promise a message that fits the filter, so each round tries
    // again. Cursor queries are answered before sleeping, or the pointer would keep its old shape
    // until the next message.
    while (!TakeMessage(*message, window, first, last, true)) {
        AskForCursors();
        WaitForInput(Clock::time_point::max());
    }
    AskForCursors();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // With Ctrl down no character is made, and the program sees the key message alone.
    if (GetKeyState(VK_CONTROL) < 0) return FALSE;
    const int character = platform::ui::KeyCharacter(static_cast<int>(message->wParam), shift, capsLock);
    if (character == 0) return FALSE;
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character joins the end of the queue, behind messages already posted, and carries the
    // key data of its key-down.
    return PostMessageA(message->hwnd, charMessage, static_cast<WPARAM>(character), message->lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) return 0;
    // TakeMessage puts a timer's procedure into lParam. It is called directly, and the window's
    // own procedure does not see the message.
    if (message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (message->hwnd == nullptr) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    // A flag, not a posted message: a second call before it is taken only replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    queue->Wake();
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR: {
            // The parent may choose first; else the class cursor, if any.
            HWND parent = GetParent(window);
            // Asked before the lock is taken, because sending runs the parent's procedure. A
            // parent that also defaults asks its own parent, so the outermost window decides first
            // and a nonzero answer ends the search.
            if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
            HCURSOR cursor = nullptr;
            {
                Windows& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                WindowRecord* record = Find(state, window);
                if (record != nullptr && record->windowClass) cursor = record->windowClass->cursor;
            }
            // FALSE tells a child that asked that nothing was chosen, so it goes on to its own
            // class cursor.
            if (cursor == nullptr || LOWORD(lParam) != HTCLIENT) return FALSE;
            SetCursor(cursor);
            return TRUE;
        }
        case WM_NCCREATE: return TRUE;
        case WM_SETICON: {
            // The backend shows one icon a window: the big one, else the small.
            const auto icon = reinterpret_cast<HICON>(lParam);
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* record = Find(state, window);
            if (record == nullptr) return 0;
            // Any wParam other than ICON_BIG means the small icon, here and in WM_GETICON.
            HICON& slot = wParam == ICON_BIG ? record->bigIcon : record->smallIcon;
            const HICON previous = std::exchange(slot, icon);
            // A new small icon reaches the native window only while there is no big one; otherwise
            // it is just kept. Child windows without a native window keep their icons too.
            if ((wParam == ICON_BIG || record->bigIcon == nullptr) && record->surface && record->surface->native) {
                std::lock_guard<std::recursive_mutex> pixels(record->surface->mutex);
                record->surface->native->SetIcon(platform::ui::IconImage(icon));
            }
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON: {
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* record = Find(state, window);
            if (record == nullptr) return 0;
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? record->bigIcon : record->smallIcon);
        }
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSCOMMAND:
            // The close box asks through a system command; the window decides on WM_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The pair marks the window as painted though nothing is drawn. Without it TakeMessage
            // would hand out WM_PAINT for this window endlessly.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH background = nullptr;
            {
                Windows& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                WindowRecord* record = Find(state, window);
                if (record != nullptr && record->windowClass) background = record->windowClass->background;
            }
            RECT client{};
            if (background == nullptr || !GetClientRect(window, &client)) return 0;
            // The brush was copied under the lock, and the filling happens after it is released. A
            // nonzero answer says that the background has been erased; without a brush 0 is
            // answered.
            return FillRect(reinterpret_cast<HDC>(wParam), &client, background) != 0 ? 1 : 0;
        }
        case WM_NCHITTEST: return HTCLIENT;
        default: return 0;
    }
}

LRESULT CallWindowProcA(LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM), HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* /*handles*/, BOOL /*waitAll*/, DWORD milliseconds,
                                DWORD wakeMask) {
    // Only waiting for messages is supported, so any handle to wait on is refused as an invalid
    // parameter.
    if (count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    // Messages a wake mask admits: posted and input (keys, mouse), paint, timers.
    auto admitted = [wakeMask](UINT message) {
        // Paint, timer, key and mouse messages each have their own bit. Whatever is left over,
        // WM_QUIT and the mouse wheel's neighbours outside these ranges included, counts as
        // posted.
        if (message == WM_PAINT) return (wakeMask & QS_PAINT) != 0;
        if (message == WM_TIMER) return (wakeMask & QS_TIMER) != 0;
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return (wakeMask & QS_KEY) != 0;
        if (message == WM_MOUSEMOVE) return (wakeMask & QS_MOUSEMOVE) != 0;
        if (message > WM_MOUSEMOVE && message <= WM_MOUSELAST) return (wakeMask & QS_MOUSEBUTTON) != 0;
        return (wakeMask & QS_POSTMESSAGE) != 0;
    };
    const platform::MessageWaitObserver observer = g_messageWaitObserver.load(std::memory_order_acquire);
    // An installed observer is told the time asked for, and its answer is the time really waited.
    const DWORD waited = observer != nullptr ? observer(milliseconds) : milliseconds;
    const Clock::time_point deadline =
        waited == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(waited);
    for (;;) {
        MSG msg;
        // Only looks, so the message is still there for the PeekMessage or GetMessage that
        // follows.
        if (TakeMessage(msg, nullptr, 0, 0, false) && admitted(msg.message)) return WAIT_OBJECT_0;
        // Tested after the look, so a wait of 0 milliseconds still finds a message that is already
        // there.
        if (Clock::now() >= deadline) return WAIT_TIMEOUT;
        WaitForInput(deadline);
    }
}

DWORD GetMessageTime() { return t_messageTime; }

namespace platform {

MessageWaitObserver InstallMessageWaitObserver(MessageWaitObserver observer) {
    // The earlier observer is answered so that the caller can put it back; null removes the
    // observer.
    return g_messageWaitObserver.exchange(observer);
}

}  // namespace platform
