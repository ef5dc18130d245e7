#pragma once
// The headless window backend: its windows show nothing (the layer keeps
// their pixels), the screen is 1024 x 768 until changed, the pointer stays
// where it was last put (0, 0 at first), the clipboard stays in the process.
// Its events are those injected (tests, through
// Platform/ui/HeadlessWindowTesting.h).
#include <deque>
#include <mutex>

#include "Platform/ui/WindowBackend.h"

namespace platform::ui {

class HeadlessWindowBackend final : public WindowBackend {
public:
    const char* Name() const override { return "headless"; }
    std::unique_ptr<NativeWindow> Open(int x, int y, int width, int height, const std::string& captionUtf8,
                                       bool visible) override;
    void PumpEvents(const std::function<void(const WindowInput&)>& sink) override;
    bool EventsArriveOnThisThread() const override;
    SIZE ScreenSize() override;
    POINT CursorPosition() override;
    void OfferClipboardText(const std::string&) override {}

    void SetScreenSize(int width, int height);
    void SetCursorPosition(int x, int y);
    // Queues an event of one of this backend's windows for the next pump.
    void Inject(const WindowInput& input);

private:
    mutable std::mutex mutex_;
    SIZE screen_{1024, 768};
    POINT cursor_{0, 0};
    std::deque<WindowInput> injected_;
};

}  // namespace platform::ui
