// The design-set installer: started by the product's setup, it checks the
// gallery database and imports the design sets, image archives and site
// files of "Imports" beside it, talking to the setup-status process.  A run
// that did not succeed says why in a box (on standard error without a
// display) and ends with 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/fs/Io.h"
#include "Platform/process/Process.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/WindowBackend.h"
#include "Sources/QVCommandLine.h"
#include "Sources/TraceLog.h"
#include "Vistolade/InstallerRun.h"
#include "Vistolade/norvadex/NorvadexLibrary.h"

namespace {

const char kVistoladeUsage[] =
    "usage: Vistolade [-x<design.qvd> ...]\n"
    "Checks the gallery database (repairing or restoring it with the user's consent\n"
    "through the setup-status process) and imports Imports/*.qvi, *.qvd and *.qvs\n"
    "from the current folder, else from the program's folder.  The text after the\n"
    "first two characters of the arguments names the preferred design sets.\n"
    "Exit code 0 when the imports ran and the database opened; otherwise 1, and the\n"
    "reason is shown in a box (on standard error without a display).\n";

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
        std::fputs(kVistoladeUsage, stdout);
        return 0;
    }
    TraceLog::sf_InitTrace(nullptr, true);
    InstallerRunOptions options;
    options.argumentText = InstallerRun::ArgumentText(QVCommandLine::ProcessCommandLineText());
    options.currentFolder = CurrentFolder();
    options.programFolder = ProgramFolder();
    NorvadexLibrary library;
    InstallerRun run(library, options);
    const int code = run.Run();
    if (code != 0) {
        // A box where there is a display, else a line on standard error.
        platform::ui::ChooseDesktopWindowBackend();
        const std::string text = run.Failure().empty() ? "The installation did not succeed." : run.Failure();
        MessageBoxA(nullptr, text.c_str(), "Vistolade", MB_OK | MB_ICONERROR);
    }
    return code;
}
