#include "Platform/qvimage/DebugMonitor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/kernel/Process.h"

struct platform::DebugMonitorCapture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

namespace {

constexpr size_t kBufferSize = 4096;
constexpr char kOverflow[] = "QVDebugMonitor - Buffer Overflow\n ";

// The live captures.  Each holds its own state so that a capture can be read
// while others record.
std::mutex g_capturesMutex;
std::vector<std::shared_ptr<platform::DebugMonitorCapture::State>> g_captures;

void Record(const char* channel, const char* message) {
    std::lock_guard<std::mutex> lock(g_capturesMutex);
    for (const auto& state : g_captures) {
        std::lock_guard<std::mutex> entryLock(state->mutex);
        state->entries.emplace_back(channel, message);
    }
}

}  // namespace

int QVDebugMonitor(const char* channel, const char* format, ...) {
    if (channel == nullptr) channel = "";
    char buffer[kBufferSize];
    buffer[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (written < 0 || static_cast<size_t>(written) >= sizeof buffer) {
            // Keep what fitted, but make the loss visible at its start.
            std::memcpy(buffer, kOverflow, sizeof kOverflow - 1);
            if (written < 0) buffer[sizeof kOverflow - 1] = '\0';
        }
    }
    Record(channel, buffer);
    std::string line;
    line.reserve(std::strlen(channel) + std::strlen(buffer) + 16);
    line.append(channel).append(" [QVDeMon]: ").append(buffer).append("\n");
    OutputDebugStringA(line.c_str());
    return 0;
}

namespace platform {

DebugMonitorCapture::DebugMonitorCapture() : state_(std::make_shared<State>()) {
    std::lock_guard<std::mutex> lock(g_capturesMutex);
    g_captures.push_back(state_);
}

DebugMonitorCapture::~DebugMonitorCapture() {
    std::lock_guard<std::mutex> lock(g_capturesMutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), state_), g_captures.end());
}

std::vector<DebugMonitorCapture::Entry> DebugMonitorCapture::Entries() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->entries;
}

void DebugMonitorCapture::Clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace platform
