#include "Platform/qvimage/DebugMonitor.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/process/Process.h"
#include "Platform/qvimage/DebugMonitorSeams.h"

namespace {

constexpr size_t kBufferSize = 4096;
constexpr char kOverflow[] = "QVDebugMonitor - Buffer Overflow\n ";
constexpr char kChannelFile[] = "QVDebug.txt";
constexpr DWORD kMaxModuleName = 980;
constexpr size_t kMaxChannels = 499;
constexpr size_t kMaxWord = 1023;

// The marker's values: not yet initialised, initialised, shut down.
constexpr int kUninitialised = 0;
constexpr int kInitialised = 1234;
constexpr int kShutDown = -1;

// The monitor's process-wide state.  Allocated once and never destroyed, so
// that calls from other libraries' static destructors still find it.
struct Monitor {
    std::atomic<int> marker{kUninitialised};
    std::mutex initMutex;                // serialises initialisation and shutdown
    std::recursive_mutex outputMutex;    // serialises lookup and output
    std::unique_ptr<char[]> nameBlock;   // the names, each with its terminator
    std::vector<const char*> channels;   // pointers into nameBlock
    std::atomic<platform::MonitorFolderLocator> locator{nullptr};  // where the channel file lies
};

Monitor& TheMonitor() {
    static Monitor* monitor = new Monitor;
    return *monitor;
}

// The listener told of every message (DebugMonitorSeams.h).
std::atomic<platform::MonitorListener> g_monitorListener{nullptr};

// The channel file's name: in the folder the installed locator answers,
// else beside the executable.  Empty when the executable's name is unknown.
std::string ChannelFileName(const Monitor& monitor) {
    std::string folder;
    const platform::MonitorFolderLocator locator = monitor.locator.load(std::memory_order_acquire);
    if (locator != nullptr && locator(&folder)) {
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    } else {
        char module[kMaxModuleName + 1] = {};
        GetModuleFileNameA(nullptr, module, kMaxModuleName);
        if (module[0] == '\0') return {};
        folder = module;
        const size_t slash = folder.find_last_of("/\\");
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    return folder + kChannelFile;
}

// Reads the channel file into the name block and the channel table.  Words
// are separated by white space; a word that starts with '#' comments out the
// rest of its line; a word longer than 1,023 characters is cut to that.
void ReadChannelFile(Monitor& monitor) {
    const std::string name = ChannelFileName(monitor);
    if (name.empty()) return;
    std::FILE* file = std::fopen(platform::NativePath(name).c_str(), "rb");
    if (file == nullptr) return;
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);

    // One byte beyond the file's size, so that a last word without a line
    // end after it keeps its terminator inside the block.
    const size_t blockSize = text.size() + 1;
    monitor.nameBlock = std::make_unique<char[]>(blockSize);
    size_t used = 0;
    size_t pos = 0;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (monitor.channels.size() < kMaxChannels) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (pos >= text.size()) break;
        const size_t start = pos;
        while (pos < text.size() && !isSpace(text[pos])) ++pos;
        if (text[start] == '#') {
            while (pos < text.size() && text[pos] != '\n') ++pos;
            continue;
        }
        const size_t length = std::min(pos - start, kMaxWord);
        if (used + length < blockSize) {
            char* word = monitor.nameBlock.get() + used;
            std::memcpy(word, text.data() + start, length);
            word[length] = '\0';
            monitor.channels.push_back(word);
            used += length + 1;
        }
    }
}

// Initialises the monitor when it is not; answers whether it had been shut
// down.  Safe against two first calls at once.
bool EnsureInitialised(Monitor& monitor) {
    if (monitor.marker.load(std::memory_order_acquire) == kInitialised) return false;
    std::lock_guard<std::mutex> lock(monitor.initMutex);
    const int marker = monitor.marker.load(std::memory_order_relaxed);
    if (marker == kInitialised) return false;
    {
        std::lock_guard<std::recursive_mutex> output(monitor.outputMutex);
        monitor.channels.clear();
        monitor.nameBlock.reset();
        ReadChannelFile(monitor);
    }
    monitor.marker.store(kInitialised, std::memory_order_release);
    return marker == kShutDown;
}

void Shutdown(Monitor& monitor, int newMarker) {
    std::lock_guard<std::mutex> lock(monitor.initMutex);
    if (monitor.marker.load(std::memory_order_relaxed) != kInitialised) {
        if (newMarker == kUninitialised) monitor.marker.store(kUninitialised, std::memory_order_release);
        return;
    }
    std::lock_guard<std::recursive_mutex> output(monitor.outputMutex);
    monitor.marker.store(newMarker, std::memory_order_release);
    monitor.channels.clear();
    monitor.nameBlock.reset();
}

}  // namespace

int QVDebugMonitor(const char* channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::QVDebugMonitorV(channel, format, args);
    va_end(args);
    return 0;
}

namespace platform {

int QVDebugMonitorV(const char* channel, const char* format, va_list args) {
    Monitor& monitor = TheMonitor();
    const bool wasShutDown = EnsureInitialised(monitor);

    if (channel == nullptr) channel = "";
    char buffer[kBufferSize];
    buffer[0] = '\0';
    if (format != nullptr) {
        const int written = vsnprintf(buffer, sizeof buffer, format, args);
        if (written < 0 || static_cast<size_t>(written) >= sizeof buffer) {
            // Keep what fitted, but make the loss visible at its start.
            std::memcpy(buffer, kOverflow, sizeof kOverflow - 1);
            if (written < 0) buffer[sizeof kOverflow - 1] = '\0';
        }
    }
    if (const platform::MonitorListener listener = g_monitorListener.load(std::memory_order_acquire))
        listener(channel, buffer);

    {
        std::lock_guard<std::recursive_mutex> output(monitor.outputMutex);
        const bool listed =
            monitor.nameBlock != nullptr &&
            std::any_of(monitor.channels.begin(), monitor.channels.end(),
                        [channel](const char* name) { return std::strcmp(name, channel) == 0; });
        if (listed) {
            std::string line;
            line.reserve(std::strlen(channel) + std::strlen(buffer) + 16);
            line.append(channel).append(" [QVDeMon]: ").append(buffer).append("\n");
            OutputDebugStringA(line.c_str());
        }
    }

    if (wasShutDown) Shutdown(monitor, kShutDown);
    return 0;
}

void ShutdownDebugMonitor() { Shutdown(TheMonitor(), kShutDown); }

MonitorListener InstallMonitorListener(MonitorListener listener) {
    return g_monitorListener.exchange(listener, std::memory_order_acq_rel);
}

MonitorFolderLocator InstallMonitorFolderLocator(MonitorFolderLocator locator) {
    Monitor& monitor = TheMonitor();
    Shutdown(monitor, kUninitialised);
    std::lock_guard<std::mutex> lock(monitor.initMutex);
    return monitor.locator.exchange(locator, std::memory_order_acq_rel);
}

}  // namespace platform
