#include "Platform/ui/headless/HeadlessWindowBackend.h"

#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"

namespace platform::ui {

namespace {

class HeadlessWindow final : public NativeWindow {
public:
    explicit HeadlessWindow(WindowBackend& backend) : NativeWindow(backend) {}
    void Show(bool) override {}
    void SetBounds(int, int, int, int) override {}
    void SetCaption(const std::string&) override {}

protected:
    void Draw(const BYTE*, ptrdiff_t, int, int, const RECT&) override {}
};

}  // namespace

std::unique_ptr<NativeWindow> HeadlessWindowBackend::Open(int, int, int, int, const std::string&, bool) {
    return std::make_unique<HeadlessWindow>(*this);
}

void HeadlessWindowBackend::PumpEvents(const std::function<void(const WindowInput&)>& sink) {
    std::deque<WindowInput> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending.swap(queued_);
    }
    for (const WindowInput& input : pending) sink(input);
}

bool HeadlessWindowBackend::EventsArriveOnThisThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queued_.empty();
}

SIZE HeadlessWindowBackend::ScreenSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_;
}

void HeadlessWindowBackend::SetScreenSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ = SIZE{width, height};
}

RECT HeadlessWindowBackend::VirtualScreen() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (virtualScreen_.right > virtualScreen_.left && virtualScreen_.bottom > virtualScreen_.top) return virtualScreen_;
    return RECT{0, 0, screen_.cx, screen_.cy};
}

void HeadlessWindowBackend::SetVirtualScreen(const RECT& box) {
    std::lock_guard<std::mutex> lock(mutex_);
    virtualScreen_ = box;
}

void HeadlessWindowBackend::ShowPointer(int systemCursor) {
    std::lock_guard<std::mutex> lock(mutex_);
    pointer_ = systemCursor;
}

int HeadlessWindowBackend::ShownPointer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pointer_;
}

POINT HeadlessWindowBackend::CursorPosition() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

void HeadlessWindowBackend::MovePointer(POINT position) { SetCursorPosition(position.x, position.y); }

void HeadlessWindowBackend::SetCursorPosition(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    cursor_ = POINT{x, y};
}

bool HeadlessWindowBackend::KeyIsDown(int virtualKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keysDown_.test(static_cast<size_t>(virtualKey & 0xFF));
}

void HeadlessWindowBackend::SetKeyDown(int virtualKey, bool down) {
    std::lock_guard<std::mutex> lock(mutex_);
    keysDown_.set(static_cast<size_t>(virtualKey & 0xFF), down);
}

void HeadlessWindowBackend::ReleaseKeys() {
    std::lock_guard<std::mutex> lock(mutex_);
    keysDown_.reset();
}

void HeadlessWindowBackend::Beep(UINT) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++beeps_;
}

MessageBoxBackend& HeadlessWindowBackend::MessageBoxes() {
    static auto* boxes = new HeadlessMessageBoxes;  // outlives static destructors
    return *boxes;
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
