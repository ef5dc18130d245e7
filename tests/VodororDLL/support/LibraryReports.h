#pragma once
// What page-class libraries report on the debug channel "VodororDLL_Dynalib"
// while they load.
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"

namespace testing_libraries {

// The file of every library that tried to load, in order: the name of each
// "Unable to load Library <name> <error>" and "Got Library <name>, ..." line.
inline std::vector<std::string> LibrariesTried(const platform::DebugMonitorCapture& capture) {
    static const std::string kFailed = "Unable to load Library ";
    static const std::string kGot = "Got Library ";
    std::vector<std::string> names;
    for (const auto& [channel, message] : capture.Entries()) {
        if (channel != "VodororDLL_Dynalib") continue;
        if (message.rfind(kFailed, 0) == 0) {
            names.push_back(message.substr(kFailed.size(), message.rfind(' ') - kFailed.size()));
        } else if (message.rfind(kGot, 0) == 0) {
            names.push_back(message.substr(kGot.size(), message.find(", Pointer p = ") - kGot.size()));
        }
    }
    return names;
}

}  // namespace testing_libraries
