#pragma once
// What tests read of the debug monitor (QVDebugMonitor): every message
// recorded while a capture lives, and the channel file taken from a folder
// of the test's own.  Both reach the monitor through its seams
// (Platform/qvimage/DebugMonitorSeams.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"

namespace platform {

// The folder in which the channel file is looked for instead of the
// executable's ('/' or '\' separators; null: the executable's folder
// again).  Forgets the monitor's state, so the next call reads the file.
void SetDebugMonitorFolder(const char* folder);

// Records every QVDebugMonitor call, listed channel or not, as (channel,
// message) pairs, while it lives.  The message is the formatted text without
// the channel prefix and the final line end.  Captures may nest; each sees
// the calls made while it exists.  Thread-safe.
class DebugMonitorCapture {
public:
    using Entry = std::pair<std::string, std::string>;

    DebugMonitorCapture();
    ~DebugMonitorCapture();
    DebugMonitorCapture(const DebugMonitorCapture&) = delete;
    DebugMonitorCapture& operator=(const DebugMonitorCapture&) = delete;

    // A copy of what was recorded so far.
    std::vector<Entry> Entries() const;
    void Clear();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
