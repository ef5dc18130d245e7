#include "Platform/ui/WindowBackend.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/headless/HeadlessWindowBackend.h"
#include "Platform/ui/sdl/SdlWindowBackend.h"

namespace platform::ui {

namespace {

// The backends, made on first use and never destroyed.
platform::BackendChoice<WindowBackend>& Choice() {
    static auto* choice = new platform::BackendChoice<WindowBackend>(
        "OZMAR_WINDOW_BACKEND", {{"headless", [] { return std::unique_ptr<WindowBackend>(new HeadlessWindowBackend); }},
                                 {"sdl", [] { return std::unique_ptr<WindowBackend>(new SdlWindowBackend); }}});
    return *choice;
}

// Whether the environment names a display for SDL's video: an X or Wayland
// display, or a video driver named for SDL.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

}  // namespace

std::vector<WindowBackendEntry> WindowBackendTable() { return Choice().Table(); }

WindowBackend* WindowBackendNamed(std::string_view name) { return Choice().Named(name); }

WindowBackend& FallbackWindowBackend() { return Choice().Default(); }

WindowBackend& CurrentWindowBackend() { return Choice().Current(); }

WindowBackend& ChooseDesktopWindowBackend() {
    WindowBackend* chosen = nullptr;
    if (const char* named = std::getenv("OZMAR_WINDOW_BACKEND"); named != nullptr) chosen = WindowBackendNamed(named);
    if (chosen == nullptr) {
        const bool named = DisplayNamed();
        const bool sdl = named && SdlWindowBackend::VideoStarts();
        if (named && !sdl) {
            // Whoever named a display expects the program's windows and
            // boxes there: say why they come as lines instead.
            const char* display = std::getenv("DISPLAY");
            const std::string shown =
                display != nullptr && display[0] != '\0' ? "\"" + std::string(display) + "\" " : "";
            const std::string line = "The display " + shown + "could not be opened (" +
                                     SdlWindowBackend::VideoStartError() + "): no window is shown.\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        chosen = sdl ? WindowBackendNamed("sdl") : &FallbackWindowBackend();
    }
    SelectWindowBackend(chosen);
    return *chosen;
}

WindowBackend* SelectWindowBackend(WindowBackend* backend) { return Choice().Select(backend); }

std::vector<WindowBackend*> StartedWindowBackends() { return Choice().Started(); }

namespace {

// The text the process last offered or took, so that its own text is not
// taken back as another program's.
std::mutex& ClipboardLock() {
    static std::mutex lock;
    return lock;
}
std::string& LastClipboardText() {
    static auto* text = new std::string;
    return *text;
}

}  // namespace

void OfferClipboardText(const char* text, size_t size) {
    if (text == nullptr) return;
    const std::string_view bytes(text, size);
    std::string utf8 = Cp1252ToUtf8(bytes.substr(0, bytes.find('\0')));
    {
        std::lock_guard guard(ClipboardLock());
        LastClipboardText() = utf8;
    }
    CurrentWindowBackend().OfferClipboardText(utf8);
}

bool TakeOtherProgramsClipboardText(std::string& text) {
    std::string utf8;
    if (!CurrentWindowBackend().SystemClipboardText(utf8)) return false;
    std::lock_guard guard(ClipboardLock());
    if (utf8 == LastClipboardText()) return false;
    LastClipboardText() = utf8;
    text = Utf8ToCp1252(utf8);
    return true;
}

}  // namespace platform::ui
