#pragma once
// The launcher of the test program's build (OZMAR_LAUNCHER_PROGRAM) run as a
// process of its own, with its standard error caught.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace launcher_tests {

// A change to the environment: the variable set to the value, or removed
// when the value is null.
using EnvironmentChange = std::pair<std::string, const char*>;

// Runs the launcher program with the arguments and the changed environment;
// `whileRunning`, when given, is called with its process id once it started.
// Its exit code; -1 when it did not end within `seconds` (it is then
// killed), -2 when it could not be started, -3 when it did not exit
// normally.  Its standard error in `errors` when given.
int RunLauncherProgram(const std::vector<std::string>& arguments, const std::vector<EnvironmentChange>& environment,
                       std::string* errors = nullptr, int seconds = 60,
                       const std::function<void(pid_t)>& whileRunning = nullptr);

}  // namespace launcher_tests
