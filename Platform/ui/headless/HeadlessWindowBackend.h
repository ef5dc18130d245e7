#pragma once
// The headless window backend: its windows show nothing (the layer keeps
// their pixels), the screen is 1024 x 768 until changed, the pointer stays
// where it was last put (0, 0 at first), the pointer shape shown is only
// recorded, the clipboard stays in the process, the keys down at this moment
// are those a test set and beeps are only counted.  Its message boxes are
// lines on standard error (platform::HeadlessMessageBoxes).
// Its events are those queued to it (QueueInput: by tests, through
// Platform/testing/HeadlessWindowTesting.h).
//
// The controls below the overrides (the screen size, keys, queued input,
// what was shown and beeped) are defined in the test-only library
// (Platform/testing/HeadlessBackendControls.cpp), not in the platform
// library: only test programs and benchmarks can call them.
#include <bitset>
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
    // The screen's rectangle until a virtual screen is set.
    RECT VirtualScreen() override;
    POINT CursorPosition() override;
    void MovePointer(POINT position) override;
    void ShowPointer(int systemCursor) override;
    void OfferClipboardText(const std::string&) override {}
    // The process-local clipboard keeps everything.
    bool SystemClipboardText(std::string&) override { return false; }
    bool KeyIsDown(int virtualKey) override;
    void Beep(UINT type) override;
    MessageBoxBackend& MessageBoxes() override;

    // Test controls (PlatformTesting).
    void SetScreenSize(int width, int height);
    // An empty rectangle: the screen's again.
    void SetVirtualScreen(const RECT& box);
    // The system cursor last shown (32512, the arrow, at first).
    int ShownPointer() const;
    void SetKeyDown(int virtualKey, bool down);
    void ReleaseKeys();
    int Beeps() const;
    // Queues an event of one of this backend's windows for the next pump.
    void QueueInput(const WindowInput& input);

private:
    mutable std::mutex mutex_;
    SIZE screen_{1024, 768};
    RECT virtualScreen_{0, 0, 0, 0};
    POINT cursor_{0, 0};
    int pointer_ = 32512;
    std::deque<WindowInput> queued_;
    std::bitset<256> keysDown_;
    int beeps_ = 0;
};

}  // namespace platform::ui
