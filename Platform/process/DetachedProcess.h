#pragma once
// Starting a program that outlives its starter: posix_spawn with an argument
// vector (no shell), in a session of its own (no controlling terminal, no
// signals of the starter's terminal), with default signal handling and
// standard input, output and error on /dev/null.  The starter reaps the
// child when it ends, so no zombie is left behind.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Starts `program` (an absolute path) with `arguments` (argv[1] on).  True
// and the child's process id, or false with errno set.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid);

}  // namespace platform
