// Painting: update areas, WM_PAINT and the device contexts over windows.
#include "Platform/ui/WindowState.h"

using namespace platform::ui::detail;

namespace {

// ---- Window device contexts ----------------------------------------------------

class WindowSurface final : public platform::DeviceSurface {
public:
    // Keeps only the handle, not a record or a surface. BeginDraw and Flush look the window up
    // again on each call, so a device context that outlives its window fails to draw instead of
    // reaching freed state.
    explicit WindowSurface(HWND window) : window_(window) {}

    // On true the top-level surface stays locked until EndDraw, so each successful call needs its
    // EndDraw. On false nothing is locked or held. The state mutex is dropped before the surface
    // mutex is taken.
    bool BeginDraw(platform::DeviceView& view) override {
        POINT origin{};
        int width = 0, height = 0;
        std::shared_ptr<Surface> surface;
        {
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* record = Find(state, window_);
            WindowRecord* top = Find(state, TopLevel(state, window_));
            if (record == nullptr || top == nullptr) return false;
            origin = OriginInTopLevel(state, window_);
            width = record->Width();
            height = record->Height();
            surface = top->surface;
        }
        if (!surface) return false;  // a message-only window has no pixels
        // A child reaching left of or above its top-level window is not drawn.
        if (origin.x < 0 || origin.y < 0) return false;
        surface->mutex.lock();
        // The surface may have been resized since the state mutex was released, so its size is
        // read again under its own lock. A child 200 wide at x 150 in a surface 300 wide gets a
        // view of 150 columns.
        view.width = std::clamp(surface->width - origin.x, 0, width);
        view.height = std::clamp(surface->height - origin.y, 0, height);
        view.stride = static_cast<ptrdiff_t>(surface->Stride());
        // Pixels take three bytes. An origin of (10, 20) starts 20 strides and 30 bytes into the
        // buffer, so the caller draws with the window's own (0, 0) at its client corner.
        view.bits = surface->pixels.data() + origin.y * view.stride + origin.x * 3;
        held_ = std::move(surface);
        origin_ = origin;
        return true;
    }

    void EndDraw(const RECT* changed) override {
        if (!held_) return;
        if (changed != nullptr) {
            // The caller gives the changed area in view coordinates, while the surface keeps its
            // dirty area in top-level ones. With null nothing is marked dirty.
            held_->AddDirty(RECT{changed->left + origin_.x, changed->top + origin_.y, changed->right + origin_.x,
                                 changed->bottom + origin_.y});
        }
        // Empties held_ while the mutex is still locked and keeps the surface alive through the
        // unlock. A second EndDraw then finds nothing held and returns.
        std::shared_ptr<Surface> surface = std::move(held_);
        surface->mutex.unlock();
    }

    void Flush() override {
        std::shared_ptr<Surface> surface;
        {
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* top = Find(state, TopLevel(state, window_));
            if (top == nullptr || !top->surface) return;
            surface = top->surface;
        }
        // Presenting needs only the surface lock. The shared pointer copied above keeps the
        // surface alive if its window goes away meanwhile.
        std::lock_guard<std::recursive_mutex> lock(surface->mutex);
        surface->Present();
    }

    HWND window() const { return window_; }

private:
    HWND window_;
    std::shared_ptr<Surface> held_;
    POINT origin_{};
};

// The desktop: device capabilities, no pixels.
class DesktopSurface final : public platform::DeviceSurface {
public:
    bool BeginDraw(platform::DeviceView&) override { return false; }
    void EndDraw(const RECT*) override {}
    void Flush() override {}
};

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (window == nullptr) {
        // With no window given, rect is ignored and the whole client area of each window is
        // marked.
        for (HWND each : state.order) InvalidateLocked(state, each, nullptr, erase != FALSE);
        return TRUE;
    }
    if (Find(state, window) == nullptr) return FALSE;
    InvalidateLocked(state, window, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    // The update area is one rectangle: validating part of it keeps it all
    // unless the part covers it.
    if (rect == nullptr || (rect->left <= record->update.left && rect->top <= record->update.top &&
                            rect->right >= record->update.right && rect->bottom >= record->update.bottom)) {
        // The three fields change together. InvalidateLocked replaces the rectangle when invalid
        // is false and merges with it when true, so a zeroed rectangle left marked invalid would
        // stretch the next area to (0, 0).
        record->invalid = false;
        record->erase = false;
        record->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL /*erase*/) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    // Reading leaves the update area pending; BeginPaint or ValidateRect clears it.
    if (rect != nullptr) *rect = record->invalid ? record->update : RECT{0, 0, 0, 0};
    return record->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    bool paint = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        paint = record->invalid && record->visible;
    }
    // Sends WM_PAINT straight to the window instead of waiting for the message loop. The lock must
    // be released first: the mutex is not recursive, and a handler calling BeginPaint takes it
    // again.
    if (paint) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (window == nullptr) return platform::CreateSurfaceDC(std::make_shared<DesktopSurface>());
    if (!IsWindow(window)) return nullptr;
    return platform::CreateSurfaceDC(std::make_shared<WindowSurface>(window));
}

int ReleaseDC(HWND window, HDC dc) {
    std::shared_ptr<platform::DeviceSurface> surface = platform::SurfaceOfDC(dc);
    if (!surface) return 0;
    auto* windowSurface = dynamic_cast<WindowSurface*>(surface.get());
    // A window's device context is released only with that same window, and a desktop one only
    // with null. A mismatch returns 0 and leaves the context alive.
    if (windowSurface != nullptr ? windowSurface->window() != window : window != nullptr) return 0;
    // Presents what was drawn before the context goes away; this is also how EndPaint brings a
    // finished painting to the screen.
    surface->Flush();
    return DeleteDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (paint == nullptr) return nullptr;
    RECT update{};
    bool erase = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return nullptr;
        update = record->invalid ? record->update : RECT{0, 0, 0, 0};
        erase = record->erase;
        // The update area is taken and cleared before any drawing, so an area invalidated while
        // the window paints is kept for the next WM_PAINT instead of being lost at EndPaint.
        record->invalid = false;
        record->erase = false;
        record->update = RECT{0, 0, 0, 0};
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(window);
    paint->rcPaint = update;
    paint->fErase = TRUE;
    // The erase message goes out after the lock is released, since its handler may call back into
    // these functions. It carries the device context in wParam, so it is skipped when there is
    // none.
    if (erase && paint->hdc != nullptr) {
        paint->fErase =
            SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) != 0 ? FALSE : TRUE;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    // Only the device context is left to finish here, as BeginPaint has already cleared the update
    // area.
    ReleaseDC(window, paint->hdc);
    return TRUE;
}
