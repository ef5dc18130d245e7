/*
 * Decides from the command line what the server process does. CheckServerArguments judges the
 * separate arguments, JoinCommandLine puts them into one line, and ParseServerCommandLine picks
 * the command from such a line.
 */
#include "Tools/Ordavest/process/CommandLine.h"

#include <string>

namespace ordavest {

namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

ServerCommand ParseServerCommandLine(std::string_view commandLine) {
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] != '-' && commandLine[i] != '/') continue;
        // The token runs to the end of the line, so only a switch that ends the line can match. In
        // "/RegServer -Embedding" the first token is "RegServer -Embedding" and the second
        // "Embedding"; neither matches, and the server runs.
        const std::string_view token = commandLine.substr(i + 1);
        if (EqualsNoCase(token, "UnregServer")) return ServerCommand::kUnregServer;
        if (EqualsNoCase(token, "RegServer")) return ServerCommand::kRegServer;
        if (EqualsNoCase(token, "WaitForMutex")) return ServerCommand::kWaitForMutex;
    }
    return ServerCommand::kRun;
}

ServerArguments CheckServerArguments(int argc, const char* const* argv) {
    ServerArguments result;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            result.verdict = ServerArguments::Verdict::kHelp;
            // Goes on checking, so an unknown argument after --help still gives kUnknown.
            continue;
        }
        // The size test comes first: it keeps argument[0] valid for an empty argument and makes a
        // lone "-" unknown.
        const bool known = argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
                           (EqualsNoCase(argument.substr(1), "RegServer") ||
                            EqualsNoCase(argument.substr(1), "UnregServer") ||
                            EqualsNoCase(argument.substr(1), "WaitForMutex") ||
                            EqualsNoCase(argument.substr(1), "Embedding"));
        if (!known) return {ServerArguments::Verdict::kUnknown, std::string(argument)};
    }
    return result;
}

const char kServerUsage[] =
    "usage: Ordavest [-Embedding] [-WaitForMutex]\n"
    "       Ordavest /RegServer | /UnregServer\n"
    "       Ordavest --help\n"
    "The photo and gallery database server.  Its clients start it when they\n"
    "need it; it listens on a socket in the folder \"ordavest\" of the user's\n"
    "private lock folder and ends on its own when its clients are gone.\n"
    "  -Embedding     started by a client (the same as no switch)\n"
    "  -WaitForMutex  serve until a client holds the monitor mutex\n"
    "  /RegServer     register the server's classes, then end\n"
    "  /UnregServer   remove that registration, then end\n"
    "Switches start with '-' or '/' and ignore letter case.  The last one\n"
    "decides: \"/RegServer -Embedding\" runs the server.\n";

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    // Starts at 1 to leave out the program's path, where a '-' or '/' could be taken for a switch.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace ordavest
