/*
 * Collects debug monitor messages for tests and redirects the monitor's folder lookup. One
 * process-wide registry holds the states of the live captures and the folder; captures join and
 * leave it, and the listener appends each message to every state in it. Locks nest in one order,
 * registry first and then a state, while readers take their own state's lock alone.
 */
#include "Platform/testing/DebugMonitorCapture.h"

#include <mutex>

#include "Platform/qvimage/DebugMonitorSeams.h"

struct platform::DebugMonitorCapture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

namespace platform {
namespace {

// The live captures, each with its own state so that a capture can be read
// while others record; and the folder of the channel file.  Never
// destroyed, so that messages from static destructors still find them.
struct MonitorCaptures {
    std::mutex mutex;
    std::vector<std::shared_ptr<DebugMonitorCapture::State>> live;
    std::string folder;
};

MonitorCaptures& TheMonitorCaptures() {
    static auto* captures = new MonitorCaptures;
    return *captures;
}

void RecordMonitorMessage(const char* channel, const char* message) {
    MonitorCaptures& captures = TheMonitorCaptures();
    std::lock_guard<std::mutex> lock(captures.mutex);
    for (const auto& state : captures.live) {
        std::lock_guard<std::mutex> entryLock(state->mutex);
        state->entries.emplace_back(channel, message);
    }
}

bool LocateCaptureFolder(std::string* folder) {
    MonitorCaptures& captures = TheMonitorCaptures();
    std::lock_guard<std::mutex> lock(captures.mutex);
    *folder = captures.folder;
    return true;
}

}  // namespace

// Null leaves the stored folder as it is and only removes the locator.
void SetDebugMonitorFolder(const char* folder) {
    if (folder != nullptr) {
        MonitorCaptures& captures = TheMonitorCaptures();
        std::lock_guard<std::mutex> lock(captures.mutex);
        captures.folder = folder;
    }
    // Installed after the folder is stored and its lock released, since LocateCaptureFolder takes
    // that same non-recursive lock.
    InstallMonitorFolderLocator(folder != nullptr ? &LocateCaptureFolder : nullptr);
}

DebugMonitorCapture::DebugMonitorCapture() : state_(std::make_shared<State>()) {
    MonitorCaptures& captures = TheMonitorCaptures();
    std::lock_guard<std::mutex> lock(captures.mutex);
    captures.live.push_back(state_);
    // Still under the registry lock, so a capture ending on another thread cannot remove the
    // listener between the push and this call.
    InstallMonitorListener(&RecordMonitorMessage);
}

DebugMonitorCapture::~DebugMonitorCapture() {
    MonitorCaptures& captures = TheMonitorCaptures();
    std::lock_guard<std::mutex> lock(captures.mutex);
    std::erase(captures.live, state_);
    // With nested captures the listener stays until the last one goes.
    if (captures.live.empty()) InstallMonitorListener(nullptr);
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
