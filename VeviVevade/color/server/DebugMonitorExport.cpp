// The filter server's debug monitor, exported by name for the pages and
// hosts that import it from the server.  It forwards to the platform's
// monitor, so the engine and the server read one channel file and write
// alike.  Unloading the server shuts the monitor down.
#include <cstdarg>

#include "Platform/qvimage/DebugMonitor.h"

int QVDebugMonitor(const char* channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::QVDebugMonitorV(channel, format, args);
    va_end(args);
    return 0;
}

namespace {

__attribute__((destructor)) void DebugMonitorDetach() { platform::ShutdownDebugMonitor(); }

}  // namespace
