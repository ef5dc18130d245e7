#pragma once
// Trace messages of the image library, sent to the debugger output with the
// channel name in front: "<channel> [QVDeMon]: <message>\n".
//
// Output is switched per channel by the text file "QVDebug.txt" beside the
// running program's executable: whitespace-separated channel names (exact,
// case-sensitive), at most 499 of them; a word starting with '#' makes the
// rest of its line a comment.  The file is read once, at the first call in
// the process; without it nothing is written.  Its seams (a listener told
// of every message, the channel file's folder) are in DebugMonitorSeams.h.
#include <cstdarg>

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

}  // namespace platform
