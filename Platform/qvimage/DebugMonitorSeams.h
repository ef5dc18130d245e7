#pragma once
// The seams of the debug monitor (QVDebugMonitor, DebugMonitor.h): a
// listener told of every message, and where the channel file is looked for.
// A shipped program installs neither; the tests' library installs both
// (Platform/testing/DebugMonitorCapture.h).
#include <string>

namespace platform {

// Told of every QVDebugMonitor call, its channel listed or not, on the
// calling thread: the channel ("" for none) and the formatted message,
// without the channel prefix and the line end that the output adds.
using MonitorListener = void (*)(const char* channel, const char* message);
// Installs a listener (null: none) and answers the previous one.
MonitorListener InstallMonitorListener(MonitorListener listener);

// Answers true and writes the folder in which the channel file is looked for
// instead of the executable's ('/' or '\' separators); false: the
// executable's folder.
using MonitorFolderLocator = bool (*)(std::string* folder);
// Installs a locator (null: none) and answers the previous one.  The monitor
// forgets its state, so that the next call reads the channel file anew.
MonitorFolderLocator InstallMonitorFolderLocator(MonitorFolderLocator locator);

}  // namespace platform
