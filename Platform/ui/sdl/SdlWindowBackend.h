#pragma once
// The SDL2 window backend: one SDL window per top-level window, showing the
// client pixels through a streaming SDL_PIXELFORMAT_BGR24 texture; SDL's
// events become window messages.  SDL's video is started once, by the first
// thread that opens a window or asks for the screen, and its events are
// pumped on that thread only.
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/ui/WindowBackend.h"

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

namespace platform::ui {

class SdlWindowBackend final : public WindowBackend {
public:
    const char* Name() const override { return "sdl"; }
    // Starts SDL's video on the calling thread when no thread has (that
    // thread then pumps its events); whether it runs.
    static bool VideoStarts();
    // SDL's reason when its video did not start; empty when it runs.
    static std::string VideoStartError();
    // Null when SDL's video cannot start or the window cannot be made.
    std::unique_ptr<NativeWindow> Open(int x, int y, int width, int height, const std::string& captionUtf8,
                                       bool visible) override;
    void PumpEvents(const std::function<void(const WindowInput&)>& sink) override;
    bool EventsArriveOnThisThread() const override;
    // On the thread that runs SDL's video, with the X11 or Wayland driver and
    // a window shown: SDL_WaitEventTimeout, which a registered event of our
    // own, pushed by WakeEventWait, ends.
    bool WaitsForEvents() const override;
    void WaitForEvents(int milliseconds) override;
    void WakeEventWait() override;
    // The desktop size of the first display; 1024 x 768 when SDL cannot tell.
    SIZE ScreenSize() override;
    // The box around the bounds of SDL's displays; the screen when SDL
    // cannot tell.
    RECT VirtualScreen() override;
    // The pointer's screen position as the latest mouse event pumped from
    // one of this backend's windows gave it (the event's position in the
    // window plus the window's position on the screen).  SDL's global mouse
    // state answers before any such event, after the pointer left the
    // windows and after a window closed or hid: on X, SDL keeps the press
    // position there while a button is held and lags one move behind
    // otherwise.  0, 0 when SDL's video does not start.
    POINT CursorPosition() override;
    // Warps the pointer; the position answers from then on while the pointer
    // was over one of the windows (until the next event).
    void MovePointer(POINT position) override;
    // SDL's system cursors (32641: a blank cursor; 0: SDL hides the pointer),
    // set on the thread that runs SDL's video, at once or at its next pump.
    void ShowPointer(int systemCursor) override;
    // Given to SDL's clipboard on the thread that runs SDL's video.
    void OfferClipboardText(const std::string& textUtf8) override;
    bool SystemClipboardText(std::string& textUtf8) override;
    // Keys as SDL's key events pumped so far left them; mouse buttons as
    // the mouse events pumped so far left them, SDL's global mouse state
    // where the position comes from it too (see CursorPosition).
    bool KeyIsDown(int virtualKey) override;
    // SDL has no alert sound of its own: a generated tone of the type plays
    // on the audio backend (Platform/audio/AlertTone.h).
    void Beep(UINT type) override;
    // SDL's own boxes (SdlMessageBoxes).
    MessageBoxBackend& MessageBoxes() override;

    // Whether the calling thread is the one that started SDL's video.
    static bool VideoRunsOnThisThread();
    // Whether SDL's video runs with a driver that puts windows on a screen
    // (not "dummy" or "offscreen").
    static bool VideoShowsWindows();
    // The SDL window showing a native window of this backend; null for a
    // native window of another backend.
    static SDL_Window* SdlWindowOf(const NativeWindow& window);

private:
    class Window;
    friend class Window;

    // On the video thread: shows the pointer wanted when it changed.
    void ApplyPointer();
    // On the video thread: the pointer and buttons a pumped SDL event tells.
    void FollowPointer(const SDL_Event& event);
    // The pointer and buttons come from SDL's global state again.
    void ForgetPointer();

    // eventPointer_ when SDL's global state answers (x INT32_MIN, y 0: no
    // screen position).
    static constexpr int64_t kNoEventPointer = INT64_MIN;

    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, Window*> windows_;  // by SDL window id
    std::atomic<int> wantedPointer_{32512};
    int shownPointer_ = 32512;                      // video thread only; SDL starts with its arrow
    std::unordered_map<int, SDL_Cursor*> cursors_;  // by system cursor id, video thread only
    std::array<std::atomic<bool>, 256> keysDown_{};  // by virtual-key code, written on the video thread
    // The pointer's screen position from the latest mouse event, x in the
    // high 32 bits; written on the video thread, and by MovePointer.
    std::atomic<int64_t> eventPointer_{kNoEventPointer};
    std::atomic<uint32_t> eventButtons_{0};  // SDL_BUTTON masks held, as those events left them
};

}  // namespace platform::ui
