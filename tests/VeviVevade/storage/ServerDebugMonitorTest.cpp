/*
 * Loads the filter server library, looks up its debug monitor by mangled name and checks that a
 * call through it lands in a capture made in the test program.
 */
#include <gtest/gtest.h>

#include "Platform/kernel/LoadLibrary.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// The server exports the monitor by name, and it is the platform's: calls
// through it reach the same captures and channel list.
TEST(ServerDebugMonitor, ExportedByNameAndForwarded) {
    testsupport::TempFolder state;
    // These must be set before LoadLibraryA, so that code running at load already sees the
    // temporary folders.
    testsupport::ScopedEnv logs("XDG_STATE_HOME", state.path().c_str());
    testsupport::ScopedEnv machine("OZMAR_MACHINE_REGISTRY", (state / "machine").c_str());
    testsupport::ScopedEnv user("OZMAR_USER_REGISTRY", (state / "user").c_str());
    HMODULE module = LoadLibraryA(OZMAR_FILTER_LIBRARY);
    ASSERT_NE(module, nullptr);
    using Monitor = int (*)(const char*, const char*, ...);
    const auto monitor = reinterpret_cast<Monitor>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "_Z14QVDebugMonitorPKcS0_z")));
    ASSERT_NE(monitor, nullptr);
    // The addresses must differ: the export is a function of its own, and the capture below shows
    // that it reaches the platform's monitor.
    ASSERT_NE(reinterpret_cast<void*>(monitor), reinterpret_cast<void*>(&QVDebugMonitor));

    platform::DebugMonitorCapture capture;
    EXPECT_EQ(monitor("WyStorage_Talvo", "%s %d", "attempt", 3), 0);
    EXPECT_EQ(capture.Entries(),
              (std::vector<platform::DebugMonitorCapture::Entry>{{"WyStorage_Talvo", "attempt 3"}}));
}

}  // namespace
