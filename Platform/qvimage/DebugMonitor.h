#pragma once
// Trace messages of the image library, sent to the debugger output with the
// channel name in front: "<channel> [QVDeMon]: <message>\n".
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Formats the message printf-style into a 4,096-byte buffer and sends it.
// A message that does not fit has its start overwritten with
// "QVDebugMonitor - Buffer Overflow\n " so that the loss is visible.  Returns 0.
int QVDebugMonitor(const char* channel, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace platform {

// Records every QVDebugMonitor call, as (channel, message) pairs, while it
// lives.  The message is the formatted text without the channel prefix and
// the final line end.  Captures may nest; each sees the calls made while it
// exists.  Thread-safe.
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
