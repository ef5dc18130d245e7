/*
 * Lets the window layer run without a display. Opened windows accept every call and do nothing,
 * while the screen, pointer, key and beep functions just read or write fields of the backend. One
 * mutex guards those fields, so different threads can use them. Input waits in a queue until
 * PumpEvents passes it to the caller's sink.
 */
#include "Platform/ui/headless/HeadlessWindowBackend.h"

#include "Platform/ui/MessageBox.h"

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

// The queue is swapped out first so the sink runs without the mutex and may call this backend
// again. Events queued meanwhile wait for the next pump.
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

RECT HeadlessWindowBackend::VirtualScreen() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty rectangle means none was set; at first the result is 0, 0, 1024, 768.
    if (virtualScreen_.right > virtualScreen_.left && virtualScreen_.bottom > virtualScreen_.top) return virtualScreen_;
    return RECT{0, 0, screen_.cx, screen_.cy};
}

void HeadlessWindowBackend::ShowPointer(int systemCursor) {
    std::lock_guard<std::mutex> lock(mutex_);
    pointer_ = systemCursor;
}

POINT HeadlessWindowBackend::CursorPosition() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

void HeadlessWindowBackend::MovePointer(POINT position) {
    std::lock_guard<std::mutex> lock(mutex_);
    cursor_ = position;
}

bool HeadlessWindowBackend::KeyIsDown(int virtualKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The mask keeps the index within the 256 bits, as test throws beyond them: 0x141 reads key
    // 0x41.
    return keysDown_.test(static_cast<size_t>(virtualKey & 0xFF));
}

void HeadlessWindowBackend::Beep(UINT) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++beeps_;
}

MessageBoxBackend& HeadlessWindowBackend::MessageBoxes() {
    static auto* boxes = new HeadlessMessageBoxes;  // outlives static destructors
    return *boxes;
}

}  // namespace platform::ui
