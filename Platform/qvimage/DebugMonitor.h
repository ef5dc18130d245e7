#pragma once
// Trace messages of the image library, sent to the debugger output with the
// channel name in front: "<channel> [QVDeMon]: <message>\n".
//
// Output is switched per channel by the text file "QVDebug.txt" beside the
// running program's executable: whitespace-separated channel names (exact,
// case-sensitive), at most 499 of them; a word starting with '#' makes the
// rest of its line a comment.  The file is read once, at the first call in
// the process; without it nothing is written.
#include <cstdarg>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Formats the message printf-style into a 4,096-byte buffer and sends it when
// its channel is listed.  A message that does not fit has its start
// overwritten with "QVDebugMonitor - Buffer Overflow\n " so that the loss is
// visible.  Returns 0.
int QVDebugMonitor(const char* channel, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace platform {

// QVDebugMonitor with its arguments as a list (the filter server's exported
// QVDebugMonitor forwards here).  Returns 0.
int QVDebugMonitorV(const char* channel, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Ends the monitor's state: the channel list is forgotten.  A call after this
// reads the channel file anew and shuts the monitor down again after its
// output (the filter server does this when it is unloaded).  Does nothing
// when the monitor is not initialised.
void ShutdownDebugMonitor();

// For tests: the folder in which the channel file is looked for instead of
// the executable's ('/' or '\' separators; null: the executable's folder
// again).  Forgets the current state, so the next call reads the file.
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
