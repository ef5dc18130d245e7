/*
 * Gives tests a view of what windows show and a way to feed the headless backend. The query
 * functions go from a window handle to its native window, or to its device surface for pixels, and
 * return an empty or zero result when there is none. The control functions look the backend up by
 * name and act on that one shared object, so their settings last from one test to the next until
 * changed.
 */
#include "Platform/ui/headless/HeadlessWindowTesting.h"

#include <cstring>

#include "Platform/gdi/Gdi.h"
#include "Platform/ui/headless/HeadlessWindowBackend.h"
#include "Platform/ui/Window.h"

namespace platform {

WindowPixels HeadlessWindowPixels(HWND window) {
    WindowPixels pixels;
    if (!IsWindow(window)) return pixels;
    HDC dc = GetDC(window);
    std::shared_ptr<DeviceSurface> surface = SurfaceOfDC(dc);
    DeviceView view;
    if (surface && surface->BeginDraw(view)) {
        pixels.width = view.width;
        pixels.height = view.height;
        pixels.bgr.resize(static_cast<size_t>(view.width) * view.height * 3);
        for (int row = 0; row < view.height; ++row) {
            // Rows are copied one by one because the source stride may differ from the packed
            // width. At width 5 with a stride of 16, row 2 is read at byte 32 and written at byte
            // 30.
            std::memcpy(pixels.bgr.data() + static_cast<size_t>(row) * view.width * 3, view.bits + row * view.stride,
                        static_cast<size_t>(view.width) * 3);
        }
        surface->EndDraw(nullptr);
    }
    DeleteDC(dc);
    return pixels;
}

// Presents are counted per native window, so a child reports its top-level window's count.
int WindowPresentCount(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Presents() : 0;
}

std::string WindowBackendName(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Backend().Name() : "";
}

ui::WindowIcon WindowIconShown(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Icon() : ui::WindowIcon{};
}

bool InjectWindowInput(HWND topLevel, const ui::WindowInput& input) {
    // A child's root is another window and a dead handle's root is null, so both fail the
    // comparison. Null needs its own test, since it would equal its own null root.
    if (topLevel == nullptr || GetAncestor(topLevel, GA_ROOT) != topLevel) return false;
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(topLevel);
    if (!native) return false;
    // The layer routes events by the native window's serial, whichever
    // backend pumped them.
    ui::WindowInput injected = input;
    // Replaces whatever target the caller filled in.
    injected.target = native->Serial();
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).Inject(injected);
    return true;
}

void SetHeadlessScreenSize(int width, int height) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetScreenSize(width, height);
}

void SetHeadlessCursorPos(int x, int y) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetCursorPosition(x, y);
}

void SetHeadlessVirtualScreen(const RECT& box) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetVirtualScreen(box);
}

void SetHeadlessKeyDown(int virtualKey, bool down) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetKeyDown(virtualKey, down);
}

int HeadlessBeepCount() {
    return static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).Beeps();
}

int HeadlessShownCursor() {
    return static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).ShownPointer();
}

// An unknown name leaves the current backend selected, and the destructor then does nothing.
ScopedWindowBackend::ScopedWindowBackend(const char* name) {
    ui::WindowBackend* backend = ui::WindowBackendNamed(name != nullptr ? name : "");
    if (backend == nullptr) return;
    selected_ = true;
    previous_ = ui::SelectWindowBackend(backend);
}

// Nested scopes must end in reverse order, since each one puts back the backend it found.
ScopedWindowBackend::~ScopedWindowBackend() {
    if (selected_) ui::SelectWindowBackend(previous_);
}

}  // namespace platform
