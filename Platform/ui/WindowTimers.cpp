// Timers: WM_TIMER messages of a window or of the calling thread.
#include "Platform/ui/WindowState.h"

#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"

using namespace platform::ui::detail;

// A second call with the same window and id replaces the whole timer, so its due time starts again
// from now. A window's timer goes into the queue of that window's record, whichever thread calls.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue;
    if (window != nullptr) {
        WindowRecord* record = Find(state, window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = record->queue;
    } else {
        queue = QueueOf(state, GetCurrentThreadId());
        // The caller's id is dropped here, so each call without a window takes a new number, and
        // the returned id is the one KillTimer needs.
        id = state.nextTimerId++;
    }
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    const Timer timer{window, id, milliseconds, procedure, Clock::now() + std::chrono::milliseconds(milliseconds)};
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it != queue->timers.end())
        *it = timer;
    else
        queue->timers.push_back(timer);
    queue->Wake();
    // Zero means failure to the caller, so a window's timer with id 0 reports 1, though it is
    // stored under 0.
    return window != nullptr && id == 0 ? 1 : id;
}

// Searches the queue SetTimer would choose, so a timer without a window is found only from the
// thread that set it.
BOOL KillTimer(HWND window, UINT_PTR id) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue;
    if (window != nullptr) {
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        queue = record->queue;
    } else {
        queue = QueueOf(state, GetCurrentThreadId());
    }
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == queue->timers.end()) return FALSE;
    queue->timers.erase(it);
    return TRUE;
}
