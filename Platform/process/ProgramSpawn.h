#pragma once
// Starting a program with posix_spawn (an argument vector, never a shell),
// as a fresh process: no signal blocked, and the signals a starter commonly
// ignores or catches (SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP) back at
// their defaults, whatever the starter did with them.  The one set-up of
// the programs the platform starts on its own (DetachedProcess.h, the
// desktop opener).
#include <cstdint>

namespace platform {

struct ProgramSpawnOptions {
    // Look the program up in PATH (posix_spawnp) instead of taking it as a
    // path.
    bool searchPath = false;
    // A session of its own: no controlling terminal, no signals of the
    // starter's terminal.
    bool newSession = false;
    // Standard input, output and error on /dev/null: no pipe or terminal of
    // the starter stays open in the program.
    bool nullStandardStreams = false;
};

// Starts `program` with `argv` (argv[0] first, null-terminated) and the
// process's environment.  0 and the child's id in `pid`, else the error
// number posix_spawn gave.  The caller reaps the child.
int SpawnProgram(const char* program, char* const argv[], const ProgramSpawnOptions& options, int32_t& pid);

}  // namespace platform
