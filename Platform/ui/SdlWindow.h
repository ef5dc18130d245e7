#pragma once
// The SDL2 side of the window layer: one SDL window per top-level window and
// the translation of SDL events into window messages.  Used by Window.cpp
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/ui/Messages.h"

namespace platform::ui {

// An input event already in Windows terms, for the window layer to route.
struct SdlInput {
    uint32_t windowId = 0;  // SDL window id
    UINT message = 0;       // WM_*
    WPARAM wParam = 0;
    LPARAM lParam = 0;      // keys: the key data; others: 0
    int x = 0;              // mouse position in the client area; WM_SIZE: the new size
    int y = 0;
    bool doubleClick = false;
    bool expose = false;    // the window needs its pixels again (no message)
};

class SdlWindow {
public:
    // Null when SDL's video cannot start or the window cannot be made.
    static std::unique_ptr<SdlWindow> Create(int x, int y, int width, int height, const std::string& captionUtf8,
                                             bool visible);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    uint32_t Id() const;
    void Show(bool visible);
    void SetBounds(int x, int y, int width, int height);
    void SetCaption(const std::string& captionUtf8);
    // Uploads the block (left, top, right, bottom; right and bottom excluded)
    // of 24-bit top-down pixels and presents the window.
    void Present(const BYTE* pixels, ptrdiff_t stride, int width, int height, const RECT& block);

private:
    struct Impl;
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Takes the pending SDL events, when SDL was started on the calling thread,
// and hands each translated one to the sink.
void PumpSdlEvents(const std::function<void(const SdlInput&)>& sink);
// Whether SDL's video runs on the calling thread (its events are pumped there).
bool SdlRunsOnThisThread();

}  // namespace platform::ui
