#include "Platform/ui/sdl/SdlWindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/audio/AlertTone.h"
#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/sdl/SdlMessageBoxes.h"
#include "Platform/ui/sdl/X11WindowBackground.h"

namespace platform::ui {

namespace {

// SDL's video is started once, by the first thread that opens a window; its
// events are pumped on that thread only.
std::once_flag g_started;
std::atomic<bool> g_videoReady{false};
std::thread::id g_videoThread;
// SDL's reason when its video did not start.
std::string g_videoStartError;
// The event type that ends a wait for SDL's events (registered with the
// video); it carries nothing and is dropped when pumped.
Uint32 g_wakeEvent = static_cast<Uint32>(-1);
// Whether a wake event is in SDL's queue and not yet pumped, so that many
// posts during one wait put one event there.
std::atomic<bool> g_wakePending{false};

// How many pumps of the video thread a window to be shown waits for its
// first picture before it is shown without one.  A page's first picture
// comes within a few turns of its message loop; the layer pumps at least
// every 5 ms while a window waits (WaitsForEvents), so a window that is
// never drawn shows within a quarter of a second of an idle loop.
constexpr int kPumpsAwaitingPicture = 50;

// A window closed on a thread other than the video thread (the launcher's
// splash window has a thread of its own) is destroyed, with its renderer,
// by the video thread at its next pump, which the closing wakes: a GL
// renderer destroyed on another thread leaves the video thread's renderers
// drawing into freed driver state.
struct ClosedSdlWindow {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
};
std::mutex g_closedMutex;
std::vector<ClosedSdlWindow> g_closedWindows;

void DestroySdlWindow(const ClosedSdlWindow& closed) {
    if (closed.texture != nullptr) SDL_DestroyTexture(closed.texture);
    SDL_DestroyRenderer(closed.renderer);
    SDL_DestroyWindow(closed.window);
}

void DestroyClosedSdlWindows() {
    std::vector<ClosedSdlWindow> closed;
    {
        std::lock_guard<std::mutex> lock(g_closedMutex);
        closed.swap(g_closedWindows);
    }
    for (const ClosedSdlWindow& window : closed) DestroySdlWindow(window);
}

// Whether SDL's video driver shows its windows: SDL also has drivers that
// draw into memory only.
bool DriverShowsWindows(const char* driver) {
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

// Unless a driver is named (SDL_VIDEODRIVER), SDL is to try only those that
// show windows: left to itself it falls back to drawing into memory when no
// display answers, and the program would run unseen.
void KeepToDriversThatShowWindows() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named != nullptr && named[0] != '\0') return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!DriverShowsWindows(driver)) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    // Over an empty SDL_VIDEODRIVER too, which a plain hint would not replace.
    if (!drivers.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

bool StartVideo() {
    std::call_once(g_started, [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        KeepToDriversThatShowWindows();
        // An X server closes the connections it is given while it resets,
        // which it does when its last client leaves: a program started just
        // then is asked in again a little later.
        constexpr Uint32 kPausesMs[] = {0, 100, 500, 1000};
        for (const Uint32 pause : kPausesMs) {
            SDL_Delay(pause);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                g_wakeEvent = SDL_RegisterEvents(1);
                g_videoThread = std::this_thread::get_id();
                g_videoReady = true;
                return;
            }
        }
        g_videoStartError = SDL_GetError();
    });
    return g_videoReady;
}

// SDL key codes as Windows virtual keys (0: no counterpart).
int VirtualKey(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return static_cast<int>(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return static_cast<int>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<int>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<int>(key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_MODE: return VK_MENU;  // AltGr, on layouts that give it a key of its own
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_APPLICATION: return VK_APPS;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// A screen position in one 64-bit word, x in the high half, so that it is
// written and read whole.
int64_t PackSdlPointer(int x, int y) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y));
}

POINT UnpackSdlPointer(int64_t packed) {
    const auto bits = static_cast<uint64_t>(packed);
    return POINT{static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)), static_cast<int32_t>(static_cast<uint32_t>(bits))};
}

WPARAM MouseKeys(Uint32 buttons) {
    WPARAM keys = 0;
    if ((buttons & SDL_BUTTON_LMASK) != 0) keys |= MK_LBUTTON;
    if ((buttons & SDL_BUTTON_RMASK) != 0) keys |= MK_RBUTTON;
    if ((buttons & SDL_BUTTON_MMASK) != 0) keys |= MK_MBUTTON;
    const SDL_Keymod mods = SDL_GetModState();
    if ((mods & KMOD_SHIFT) != 0) keys |= MK_SHIFT;
    if ((mods & KMOD_CTRL) != 0) keys |= MK_CONTROL;
    return keys;
}

// The event in Windows terms; the SDL window id in windowId.
bool Translate(const SDL_Event& event, WindowInput& input, uint32_t& windowId) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            windowId = event.motion.windowID;
            input.message = WM_MOUSEMOVE;
            input.wParam = MouseKeys(event.motion.state);
            input.x = event.motion.x;
            input.y = event.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT: input.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
                case SDL_BUTTON_RIGHT: input.message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
                case SDL_BUTTON_MIDDLE: input.message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
                default: return false;
            }
            windowId = event.button.windowID;
            input.wParam = MouseKeys(SDL_GetMouseState(nullptr, nullptr));
            input.x = event.button.x;
            input.y = event.button.y;
            input.doubleClick = down && event.button.clicks == 2;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            windowId = event.wheel.windowID;
            input.message = WM_MOUSEWHEEL;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            input.x = x;
            input.y = y;
            const auto delta = static_cast<SHORT>(event.wheel.y * WHEEL_DELTA);
            input.wParam =
                MouseKeys(SDL_GetMouseState(nullptr, nullptr)) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = VirtualKey(event.key.keysym.sym);
            if (vk == 0) return false;
            const bool down = event.type == SDL_KEYDOWN;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 && vk != VK_MENU;
            windowId = event.key.windowID;
            input.message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            input.wParam = static_cast<WPARAM>(vk);
            // Repeat count 1, the layout's scan code with the extended flag
            // (SDL's own codes are USB usages), context (Alt), previous
            // state, transition.
            const SDL_Scancode scancode = event.key.keysym.scancode;
            const bool secondKey = scancode == SDL_SCANCODE_RSHIFT || scancode == SDL_SCANCODE_RCTRL ||
                                   scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_KP_ENTER;
            DWORD data = 1 | (KeyScanData(vk, secondKey) << 16);
            if (alt) data |= 1u << 29;
            if (!down || event.key.repeat != 0) data |= 1u << 30;
            if (!down) data |= 1u << 31;
            input.lParam = static_cast<LPARAM>(data);
            return true;
        }
        case SDL_WINDOWEVENT:
            windowId = event.window.windowID;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    input.message = WM_SYSCOMMAND;
                    input.wParam = SC_CLOSE;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    input.message = WM_SIZE;
                    input.x = event.window.data1;
                    input.y = event.window.data2;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED: input.expose = true; return true;
                default: return false;
            }
        default: return false;
    }
}

}  // namespace

bool SdlWindowBackend::VideoRunsOnThisThread() {
    return g_videoReady && g_videoThread == std::this_thread::get_id();
}

bool SdlWindowBackend::VideoShowsWindows() {
    if (!g_videoReady) return false;
    return DriverShowsWindows(SDL_GetCurrentVideoDriver());
}

class SdlWindowBackend::Window final : public NativeWindow {
public:
    Window(SdlWindowBackend& backend, SDL_Window* window, SDL_Renderer* renderer)
        : NativeWindow(backend), backend_(backend), window_(window), renderer_(renderer), id_(SDL_GetWindowID(window)) {
        std::lock_guard<std::mutex> lock(backend_.mutex_);
        backend_.windows_[id_] = this;
    }
    ~Window() override {
        {
            std::lock_guard<std::mutex> lock(backend_.mutex_);
            backend_.windows_.erase(id_);
        }
        // The pointer may have been over it: no event says where it is now.
        backend_.ForgetPointer();
        const ClosedSdlWindow closed{window_, renderer_, texture_};
        if (VideoRunsOnThisThread()) {
            DestroySdlWindow(closed);
            return;
        }
        // Not hidden here: SDL's X11 driver then waits for the unmap event,
        // which the video thread's pump may take first.
        {
            std::lock_guard<std::mutex> lock(g_closedMutex);
            g_closedWindows.push_back(closed);
        }
        backend_.WakeEventWait();
        // SDL keeps data of its own for the thread (its error text, its GL
        // context) until the thread ends, and only for threads it started.
        SDL_TLSCleanup();
    }

    // A window to be shown is mapped with its next picture (Draw): mapped
    // at once, it would show black until then.
    void Show(bool visible) override {
        std::lock_guard<std::mutex> lock(showMutex_);
        wanted_ = visible;
        pumpsAwaiting_ = 0;
        if (visible) return;
        if (mapped_) SDL_HideWindow(window_);
        mapped_ = false;
        backend_.ForgetPointer();
    }

    // Whether the window is to be shown and waits for its picture.
    bool AwaitsPicture() const {
        std::lock_guard<std::mutex> lock(showMutex_);
        return wanted_ && !mapped_;
    }

    // One pump of the video thread while the window may wait for its
    // picture: one that is never drawn is still shown, after
    // kPumpsAwaitingPicture pumps, with what it has.  The renderer of a
    // window made on another thread draws only there (its next Draw).
    void PumpedWhileAwaiting() {
        std::lock_guard<std::mutex> lock(showMutex_);
        if (!wanted_ || mapped_ || ++pumpsAwaiting_ < kPumpsAwaitingPicture) return;
        SDL_ShowWindow(window_);
        mapped_ = true;
        if (texture_ != nullptr && thread_ == std::this_thread::get_id()) Render();
    }

    void SetBounds(int x, int y, int width, int height) override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // The layer follows a maximised window's size; the window manager
        // places it.
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0 && w == width && h == height) return;
        SDL_SetWindowPosition(window_, x, y);
        if (w != width || h != height) SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
    }

    void SetCaption(const std::string& captionUtf8) override { SDL_SetWindowTitle(window_, captionUtf8.c_str()); }

    // SDL copies the pixels; an empty icon leaves the one shown.
    void ShowIcon(const WindowIcon& icon) override {
        if (icon.Empty()) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<BYTE*>(icon.rgba.data()), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    SDL_Window* Handle() const { return window_; }

    // The new size comes back as SDL_WINDOWEVENT_SIZE_CHANGED.
    bool SetMaximised(bool maximised) override {
        if (maximised)
            SDL_MaximizeWindow(window_);
        else
            SDL_RestoreWindow(window_);
        return true;
    }

protected:
    void Draw(const BYTE* pixels, ptrdiff_t stride, int width, int height, const RECT& changed) override {
        bool fresh = false;
        const bool texture = width > 0 && height > 0 && EnsureTexture(width, height, fresh);
        if (texture) {
            const RECT block = fresh ? RECT{0, 0, width, height} : changed;
            if (block.right > block.left && block.bottom > block.top) {
                const SDL_Rect rect{block.left, block.top, block.right - block.left, block.bottom - block.top};
                const BYTE* first =
                    pixels + static_cast<ptrdiff_t>(block.top) * stride + static_cast<ptrdiff_t>(block.left) * 3;
                SDL_UpdateTexture(texture_, &rect, first, static_cast<int>(stride));
            }
        }
        std::lock_guard<std::mutex> lock(showMutex_);
        if (wanted_ && !mapped_) {
            // The X server paints the picture itself as it maps the window;
            // the renderer draws it again once the window is there.
            const bool background = texture && SetX11WindowBackground(window_, pixels, stride, width, height);
            SDL_ShowWindow(window_);
            mapped_ = true;
            if (texture) Render();
            if (background) ClearX11WindowBackground(window_);
            return;
        }
        // What is drawn into a window that is not mapped is lost; the
        // texture keeps it for the map.
        if (texture && mapped_) Render();
    }

private:
    void Render() {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // A new texture has no pixels yet: fresh tells the caller to upload all.
    bool EnsureTexture(int width, int height, bool& fresh) {
        fresh = false;
        if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return true;
        fresh = true;
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth_ = width;
        textureHeight_ = height;
        return texture_ != nullptr;
    }

    SdlWindowBackend& backend_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    uint32_t id_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // Whether the layer shows the window, whether SDL has mapped it, and how
    // many pumps of the video thread it has waited for its picture.
    mutable std::mutex showMutex_;
    bool wanted_ = false;
    bool mapped_ = false;
    int pumpsAwaiting_ = 0;
    const std::thread::id thread_ = std::this_thread::get_id();  // that made it
};

bool SdlWindowBackend::VideoStarts() { return StartVideo(); }

std::string SdlWindowBackend::VideoStartError() { return StartVideo() ? std::string() : g_videoStartError; }

SDL_Window* SdlWindowBackend::SdlWindowOf(const NativeWindow& window) {
    const auto* ours = dynamic_cast<const Window*>(&window);
    return ours != nullptr ? ours->Handle() : nullptr;
}

MessageBoxBackend& SdlWindowBackend::MessageBoxes() {
    static auto* boxes = new SdlMessageBoxes;  // outlives static destructors
    return *boxes;
}

std::unique_ptr<NativeWindow> SdlWindowBackend::Open(int x, int y, int width, int height,
                                                     const std::string& captionUtf8, bool visible) {
    if (!StartVideo()) return nullptr;
    // Made hidden whatever the layer asks: it is mapped with its first picture.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(captionUtf8.c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
    if (window == nullptr) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto made = std::make_unique<Window>(*this, window, renderer);
    made->Show(visible);
    return made;
}

void SdlWindowBackend::PumpEvents(const std::function<void(const WindowInput&)>& sink) {
    if (!VideoRunsOnThisThread()) return;
    DestroyClosedSdlWindows();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, window] : windows_) window->PumpedWhileAwaiting();
    }
    ApplyPointer();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == g_wakeEvent) {
            g_wakePending = false;
            continue;
        }
        FollowPointer(event);
        WindowInput input;
        uint32_t windowId = 0;
        if (!Translate(event, input, windowId)) continue;
        if (input.message == WM_KEYDOWN || input.message == WM_KEYUP || input.message == WM_SYSKEYDOWN ||
            input.message == WM_SYSKEYUP) {
            const bool down = input.message == WM_KEYDOWN || input.message == WM_SYSKEYDOWN;
            keysDown_[input.wParam & 0xFF] = down;
            switch (event.key.keysym.scancode) {
                case SDL_SCANCODE_LSHIFT: keysDown_[VK_LSHIFT] = down; break;
                case SDL_SCANCODE_RSHIFT: keysDown_[VK_RSHIFT] = down; break;
                case SDL_SCANCODE_LCTRL: keysDown_[VK_LCONTROL] = down; break;
                case SDL_SCANCODE_RCTRL: keysDown_[VK_RCONTROL] = down; break;
                case SDL_SCANCODE_LALT: keysDown_[VK_LMENU] = down; break;
                case SDL_SCANCODE_RALT: keysDown_[VK_RMENU] = down; break;
                default: break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = windows_.find(windowId);
            if (found == windows_.end()) continue;
            input.target = found->second->Serial();
        }
        sink(input);
    }
}

bool SdlWindowBackend::EventsArriveOnThisThread() const { return VideoRunsOnThisThread(); }

bool SdlWindowBackend::WaitsForEvents() const {
    // SDL waits on the display's connection only with a driver that can
    // (X11, Wayland) and while one of its windows is shown; otherwise its
    // wait polls every millisecond, and the layer's own short waits cost less.
    if (!VideoRunsOnThisThread()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) return false;
    // A window that waits for its first picture is counted by pumps: the
    // layer's short waits go on pumping meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    bool shown = false;
    for (const auto& [id, window] : windows_) {
        if (window->AwaitsPicture()) return false;
        SDL_Window* handle = SDL_GetWindowFromID(id);
        if (handle != nullptr && (SDL_GetWindowFlags(handle) & SDL_WINDOW_HIDDEN) == 0) shown = true;
    }
    return shown;
}

void SdlWindowBackend::WaitForEvents(int milliseconds) {
    if (!VideoRunsOnThisThread()) return;
    // A null event leaves the event that ends the wait in SDL's queue.
    SDL_WaitEventTimeout(nullptr, milliseconds < 0 ? -1 : milliseconds);
}

void SdlWindowBackend::WakeEventWait() {
    if (!g_videoReady || g_wakeEvent == static_cast<Uint32>(-1) || g_wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = g_wakeEvent;
    if (SDL_PushEvent(&event) != 1) g_wakePending = false;
}

SIZE SdlWindowBackend::ScreenSize() {
    SDL_DisplayMode mode{};
    if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return SIZE{1024, 768};
    return SIZE{mode.w, mode.h};
}

// SDL's global mouse state is not to be trusted while the pointer is over
// our windows: with X11 it keeps the press position while a button is held
// and lags one move behind otherwise.  The mouse events SDL delivers for our
// windows are current, so they answer while the pointer is known to be over
// one of them; the global state answers before the first such event and
// once the pointer may be elsewhere.
void SdlWindowBackend::FollowPointer(const SDL_Event& event) {
    uint32_t windowId = 0;
    int x = 0;
    int y = 0;
    Uint32 buttons = 0;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            windowId = event.motion.windowID;
            x = event.motion.x;
            y = event.motion.y;
            buttons = event.motion.state;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            windowId = event.button.windowID;
            x = event.button.x;
            y = event.button.y;
            // A press before any motion over the window holds this button only.
            buttons = eventPointer_.load() != kNoEventPointer ? eventButtons_.load() : 0;
            const Uint32 mask = SDL_BUTTON(event.button.button);
            buttons = event.type == SDL_MOUSEBUTTONDOWN ? (buttons | mask) : (buttons & ~mask);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) ForgetPointer();
            return;
        default: return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (windows_.find(windowId) == windows_.end()) return;
    }
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window == nullptr) return;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    eventButtons_ = buttons;
    eventPointer_ = PackSdlPointer(left + x, top + y);
}

void SdlWindowBackend::ForgetPointer() { eventPointer_ = kNoEventPointer; }

POINT SdlWindowBackend::CursorPosition() {
    if (!StartVideo()) return POINT{0, 0};
    const int64_t fromEvents = eventPointer_.load();
    if (fromEvents != kNoEventPointer) return UnpackSdlPointer(fromEvents);
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

void SdlWindowBackend::MovePointer(POINT position) {
    if (!StartVideo()) return;
    SDL_WarpMouseGlobal(position.x, position.y);
    // Over a window the warped position answers until SDL's event for the
    // move arrives (or its leave event, when the warp left the windows).
    int64_t known = eventPointer_.load();
    while (known != kNoEventPointer &&
           !eventPointer_.compare_exchange_weak(known, PackSdlPointer(position.x, position.y))) {
    }
}

RECT SdlWindowBackend::VirtualScreen() {
    RECT box{0, 0, 0, 0};
    if (StartVideo()) {
        const int displays = SDL_GetNumVideoDisplays();
        for (int i = 0; i < displays; ++i) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(i, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) continue;
            const RECT r{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
            box = box.right > box.left ? RECT{std::min(box.left, r.left), std::min(box.top, r.top),
                                              std::max(box.right, r.right), std::max(box.bottom, r.bottom)}
                                       : r;
        }
    }
    if (box.right > box.left) return box;
    const SIZE screen = ScreenSize();
    return RECT{0, 0, screen.cx, screen.cy};
}

void SdlWindowBackend::ShowPointer(int systemCursor) {
    wantedPointer_ = systemCursor;
    if (VideoRunsOnThisThread()) ApplyPointer();
}

void SdlWindowBackend::ApplyPointer() {
    const int wanted = wantedPointer_.load();
    if (wanted == shownPointer_) return;
    shownPointer_ = wanted;
    if (wanted == 0) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor*& cursor = cursors_[wanted];
    if (cursor == nullptr) {
        if (wanted == 32641) {
            // The page draws its own pointer: SDL's is an empty 8 x 8 shape.
            static const Uint8 kClear[8] = {};
            cursor = SDL_CreateCursor(kClear, kClear, 8, 8, 0, 0);
        } else {
            cursor = SDL_CreateSystemCursor(wanted == 32648 ? SDL_SYSTEM_CURSOR_NO : SDL_SYSTEM_CURSOR_ARROW);
        }
    }
    if (cursor != nullptr) SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
}

bool SdlWindowBackend::KeyIsDown(int virtualKey) {
    const int key = virtualKey & 0xFF;
    if (key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON) {
        if (!StartVideo()) return false;
        const Uint32 buttons = eventPointer_.load() != kNoEventPointer ? eventButtons_.load()
                                                                        : SDL_GetGlobalMouseState(nullptr, nullptr);
        const Uint32 mask = key == VK_LBUTTON ? SDL_BUTTON_LMASK : key == VK_RBUTTON ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
        return (buttons & mask) != 0;
    }
    return keysDown_[key].load();
}

void SdlWindowBackend::Beep(UINT type) { platform::audio::PlayAlertTone(type); }

void SdlWindowBackend::OfferClipboardText(const std::string& textUtf8) {
    if (VideoRunsOnThisThread()) SDL_SetClipboardText(textUtf8.c_str());
}

bool SdlWindowBackend::SystemClipboardText(std::string& textUtf8) {
    if (!VideoRunsOnThisThread() || SDL_HasClipboardText() != SDL_TRUE) return false;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    textUtf8 = text;
    SDL_free(text);
    return !textUtf8.empty();
}

}  // namespace platform::ui
