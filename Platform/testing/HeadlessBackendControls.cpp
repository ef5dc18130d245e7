// The headless window backend's controls: what tests set in it (the screen,
// keys down, queued input) and what they read back (the pointer shape shown,
// beeps).  Defined here, in the test-only library, so that the shipped
// platform library carries none of them; the backend itself, which a
// program may choose by name, stays in Platform/ui/headless/.
#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/headless/HeadlessWindowBackend.h"

namespace platform::ui {

void HeadlessWindowBackend::SetScreenSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ = SIZE{width, height};
}

void HeadlessWindowBackend::SetVirtualScreen(const RECT& box) {
    std::lock_guard<std::mutex> lock(mutex_);
    virtualScreen_ = box;
}

int HeadlessWindowBackend::ShownPointer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pointer_;
}

void HeadlessWindowBackend::SetKeyDown(int virtualKey, bool down) {
    std::lock_guard<std::mutex> lock(mutex_);
    keysDown_.set(static_cast<size_t>(virtualKey & 0xFF), down);
}

void HeadlessWindowBackend::ReleaseKeys() {
    std::lock_guard<std::mutex> lock(mutex_);
    keysDown_.reset();
}

int HeadlessWindowBackend::Beeps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return beeps_;
}

void HeadlessWindowBackend::QueueInput(const WindowInput& input) {
    WindowInput event = input;
    // A key without scan code gets the layout's, as a keyboard would send it
    // (Shift, Ctrl and Alt the left ones); a test gives the right-hand keys'
    // codes itself.
    if (event.message >= WM_KEYFIRST && event.message <= WM_KEYLAST && ((event.lParam >> 16) & 0x1FF) == 0) {
        event.lParam |= static_cast<LPARAM>(KeyScanData(static_cast<int>(event.wParam), false)) << 16;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(event);
}

}  // namespace platform::ui
