#pragma once
// Programs that the end-to-end tests start: the launchers, the compile
// command, xdotool, xwd.
// Each is started with posix_spawn and an argument vector, never through a
// shell.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace endtoend {

// The program of that name on PATH, by absolute path; empty when none.
std::string FindProgram(const std::string& name);

// Starts a program (a bare name is looked up on PATH) with `extraEnv` before
// this process's environment; its standard output goes to `output` when
// given.  The process id, -1 when it could not be started.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
            const std::string& output = {});

// The exit code of a started program, -1 when it did not end normally.
int Wait(pid_t pid);

// Runs a program to its end in the folder `folder` (a relative program
// name is taken from there), with `extraEnv` as Start has it and its
// standard output and standard error together in the file `scratch`: its
// exit code (-1 when it did not start or end normally) and what it wrote.
struct Finished {
    int code;
    std::string output;
};
Finished RunIn(const std::string& folder, const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnv, const std::string& scratch);

// Runs a program to its end with its standard output in the file `scratch`;
// what it printed, nullopt unless it exited 0.
std::optional<std::string> Output(const std::vector<std::string>& argv, const std::string& scratch);

}  // namespace endtoend
