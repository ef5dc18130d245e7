#include <gtest/gtest.h>

#include "Platform/process/LoadLibrary.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace {

// The server exports the monitor by name, and it is the platform's: calls
// through it reach the same captures and channel list.
TEST(ServerDebugMonitor, ExportedByNameAndForwarded) {
    HMODULE module = filtertest::FilterLibraryModule();
    ASSERT_NE(module, nullptr);
    using Monitor = int (*)(const char*, const char*, ...);
    const auto monitor = reinterpret_cast<Monitor>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "_Z14QVDebugMonitorPKcS0_z")));
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(monitor), reinterpret_cast<void*>(&QVDebugMonitor));

    platform::DebugMonitorCapture capture;
    EXPECT_EQ(monitor("WyStorage_Talvo", "%s %d", "attempt", 3), 0);
    EXPECT_EQ(capture.Entries(),
              (std::vector<platform::DebugMonitorCapture::Entry>{{"WyStorage_Talvo", "attempt 3"}}));
}

}  // namespace
