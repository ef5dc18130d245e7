#include "Platform/ui/WindowBackend.h"

#include <string>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/HeadlessWindowBackend.h"
#include "Platform/ui/SdlWindowBackend.h"

namespace platform::ui {

namespace {

// The backends, made on first use and never destroyed.
platform::BackendChoice<WindowBackend>& Choice() {
    static auto* choice = new platform::BackendChoice<WindowBackend>(
        "OZMAR_WINDOW_BACKEND", {{"headless", [] { return std::unique_ptr<WindowBackend>(new HeadlessWindowBackend); }},
                                 {"sdl", [] { return std::unique_ptr<WindowBackend>(new SdlWindowBackend); }}});
    return *choice;
}

}  // namespace

const std::vector<WindowBackendEntry>& WindowBackendTable() { return Choice().Table(); }

WindowBackend* WindowBackendNamed(std::string_view name) { return Choice().Named(name); }

WindowBackend& FallbackWindowBackend() { return Choice().Default(); }

WindowBackend& CurrentWindowBackend() { return Choice().Current(); }

WindowBackend* SelectWindowBackend(WindowBackend* backend) { return Choice().Select(backend); }

std::vector<WindowBackend*> StartedWindowBackends() { return Choice().Started(); }

void OfferClipboardText(const char* text, size_t size) {
    if (text == nullptr) return;
    const std::string_view bytes(text, size);
    CurrentWindowBackend().OfferClipboardText(Cp1252ToUtf8(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace platform::ui
