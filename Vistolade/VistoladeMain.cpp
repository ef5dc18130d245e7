// The design-set installer: started by the product's setup, it checks the
// gallery database and imports the design sets, image archives and site
// files of "Imports" beside it, talking to the setup-status process.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/kernel/Io.h"
#include "Platform/kernel/Process.h"
#include "Sources/QVCommandLine.h"
#include "Sources/TraceLog.h"
#include "Vistolade/InstallerRun.h"
#include "Vistolade/norvadex/NorvadexLibrary.h"

namespace {

// The command line behind its first word (the program's path: a quoted run,
// or up to the first blank) and the blanks after it.
std::string ArgumentText(const std::string& line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        at = close == std::string::npos ? line.size() : close + 1;
    } else {
        at = line.find_first_of(" \t");
        if (at == std::string::npos) at = line.size();
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return line.substr(at);
}

// The folder of the running program, with its trailing separator.
std::string ProgramFolder() {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return {};
    std::string folder(path, length);
    const std::size_t cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

std::string CurrentFolder() {
    char path[4096];
    const DWORD length = GetCurrentDirectoryA(sizeof path, path);
    return length == 0 || length >= sizeof path ? std::string() : std::string(path, length);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: Vistolade [-x<design.qvd> ...]\n"
                  "Checks the gallery database (repairing or restoring it with the user's consent\n"
                  "through the setup-status process) and imports Imports/*.qvi, *.qvd and *.qvs\n"
                  "from the current folder, else from the program's folder.  The text after the\n"
                  "first two characters of the arguments names the preferred design sets.");
        return 0;
    }
    TraceLog::sf_InitTrace(nullptr, true);
    InstallerRunOptions options;
    options.argumentText = ArgumentText(QVCommandLine::ProcessCommandLineText());
    options.currentFolder = CurrentFolder();
    options.programFolder = ProgramFolder();
    NorvadexLibrary library;
    return InstallerRun(library, options).Run();
}
