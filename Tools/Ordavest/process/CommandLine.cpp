#include "Tools/Ordavest/process/CommandLine.h"

namespace ordavest {

namespace {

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
        const std::string_view token = commandLine.substr(i + 1);
        if (EqualsNoCase(token, "UnregServer")) return ServerCommand::kUnregServer;
        if (EqualsNoCase(token, "RegServer")) return ServerCommand::kRegServer;
        if (EqualsNoCase(token, "WaitForMutex")) return ServerCommand::kWaitForMutex;
    }
    return ServerCommand::kRun;
}

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace ordavest
