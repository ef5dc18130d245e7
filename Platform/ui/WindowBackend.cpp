#include "Platform/ui/WindowBackend.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/HeadlessWindowBackend.h"
#include "Platform/ui/SdlWindowBackend.h"

namespace platform::ui {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The backends made so far, by table name.  Made on first use and never
// destroyed: windows may outlive static destructors.
struct Started {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<WindowBackend>> backends;
};

Started& TheStarted() {
    static auto* started = new Started;
    return *started;
}

std::atomic<WindowBackend*> g_selected{nullptr};

}  // namespace

const std::vector<WindowBackendEntry>& WindowBackendTable() {
    static const std::vector<WindowBackendEntry> table{
        {"headless", [] { return std::unique_ptr<WindowBackend>(new HeadlessWindowBackend); }},
        {"sdl", [] { return std::unique_ptr<WindowBackend>(new SdlWindowBackend); }},
    };
    return table;
}

WindowBackend* WindowBackendNamed(std::string_view name) {
    const std::string key = Lower(name);
    for (const WindowBackendEntry& entry : WindowBackendTable()) {
        if (key != entry.name) continue;
        Started& started = TheStarted();
        std::lock_guard<std::mutex> lock(started.mutex);
        std::unique_ptr<WindowBackend>& backend = started.backends[entry.name];
        if (!backend) backend = entry.make();
        return backend.get();
    }
    return nullptr;
}

WindowBackend& FallbackWindowBackend() { return *WindowBackendNamed(WindowBackendTable().front().name); }

WindowBackend& CurrentWindowBackend() {
    if (WindowBackend* selected = g_selected.load()) return *selected;
    static WindowBackend* const chosen = [] {
        const char* name = std::getenv("OZMAR_WINDOW_BACKEND");
        WindowBackend* named = name != nullptr ? WindowBackendNamed(name) : nullptr;
        return named != nullptr ? named : &FallbackWindowBackend();
    }();
    return *chosen;
}

WindowBackend* SelectWindowBackend(WindowBackend* backend) { return g_selected.exchange(backend); }

std::vector<WindowBackend*> StartedWindowBackends() {
    Started& started = TheStarted();
    std::lock_guard<std::mutex> lock(started.mutex);
    std::vector<WindowBackend*> backends;
    for (const auto& [name, backend] : started.backends) backends.push_back(backend.get());
    return backends;
}

void OfferClipboardText(const char* text, size_t size) {
    if (text == nullptr) return;
    const std::string_view bytes(text, size);
    CurrentWindowBackend().OfferClipboardText(Cp1252ToUtf8(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace platform::ui
