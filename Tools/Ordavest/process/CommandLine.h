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

// What the program's arguments ask for before the command line is read:
// every argument is one of the switches below ('-' or '/' and the name,
// letter case ignored), or "--help" / "-h", or it is refused by name.  The
// switches: "RegServer", "UnregServer", "WaitForMutex" and "Embedding"
// (what a client passes when it starts the server).
struct ServerArguments {
    enum class Verdict { kServe, kHelp, kUnknown };
    Verdict verdict = Verdict::kServe;
    std::string unknown;  // the first argument refused (kUnknown)
};
ServerArguments CheckServerArguments(int argc, const char* const* argv);

// The program's usage, for "--help".
extern const char kServerUsage[];

// The program's arguments (without the program's own name) as one command
// line, separated by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

}  // namespace ordavest
