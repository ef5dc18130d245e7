/*
 * Prepares signal settings and stream redirections, passes them to posix_spawn or posix_spawnp,
 * and releases both before answering the error number.
 */
#include "Platform/process/ProgramSpawn.h"

#include <fcntl.h>
#include <initializer_list>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace platform {

int SpawnProgram(const char* program, char* const argv[], const ProgramSpawnOptions& options, int32_t& pid) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The signal mask and ignored signals survive an exec, so without these two sets the program
    // would inherit the starter's choices.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Each attribute takes effect only if its flag is set here; the sets alone change nothing.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.newSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.nullStandardStreams) {
        // These opens run in the child, replacing descriptors 0 to 2 there; the starter's own
        // streams are untouched.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int error = options.searchPath ? posix_spawnp(&child, program, &actions, &attributes, argv, environ)
                                         : posix_spawn(&child, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // On failure pid keeps the caller's value.
    if (error == 0) pid = child;
    return error;
}

}  // namespace platform
