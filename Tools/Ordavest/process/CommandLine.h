#pragma once
// The server's command line.  Every '-' or '/' starts a token that runs to
// the end of the line; the first token that equals a keyword (letter case
// ignored) decides.  So a keyword counts only as the last thing on the line.
#include <string>
#include <string_view>

namespace ordavest {

enum class ServerCommand {
    kRun,           // no keyword: serve
    kUnregServer,   // "UnregServer": remove the registration, then end
    kRegServer,     // "RegServer": register, then end
    kWaitForMutex,  // "WaitForMutex": set the wait-for-monitor flag, then serve
};

ServerCommand ParseServerCommandLine(std::string_view commandLine);

// The program's arguments (without the program's own name) as one command
// line, separated by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

}  // namespace ordavest
