// Compilora: compiles a presentation's project file or base-object file.
//
// A base-object file is compiled in console mode: its base objects are
// compiled fully and the reports are printed on standard output.  A project
// file is compiled with the compiler's progress dialog, because only then
// are the screen archives of its 256-colour pages built; the dialog is a
// window of the process's window backend (headless unless
// OZMAR_WINDOW_BACKEND says otherwise, so no display is needed), and both
// selection dialogs are answered "Select All", then "GO!": every screen and
// every base object is compiled fully.  Its reports, message boxes in that
// mode, go to standard error; boxes that only inform are left out and
// counted in the summary instead.
//
// A compile that succeeds prints one line: what it wrote where, the folder
// it made, and its notes.  One that fails ends with one line on standard
// error after its reports: "2 errors in 2 files; nothing written".
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Platform/process/ProgramUsage.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/ModalDialog.h"
#include "Tools/Compilora/StandardErrorMessageBoxes.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "VodororDLL/compiler/ScreenSelect.h"

namespace {

constexpr char kUsage[] =
    "usage: Compilora <file>\n"
    "Compiles a presentation's project file, or a base-object file (a name ending\n"
    "in \".bo\") into the \".boc\" archive that project files load: compile each\n"
    "base-object file a project names before the project.  Every screen and\n"
    "every base object is compiled fully; no window is shown.\n"
    "\n"
    "The folders the file names (DESTDIR, PATH) are taken relative to the\n"
    "current folder: run Compilora in the presentation's folder.  The archives\n"
    "go to the file's DESTDIR folder, which the compile makes when it is\n"
    "missing; there is no option for another one.  The files a compile writes\n"
    "take their names only when the whole compile succeeded: a failed compile\n"
    "leaves those of the last good one as they were.\n"
    "\n"
    "The compile's reports are printed; a compile that succeeds prints one\n"
    "line.  Exit code 0: the archive was saved without any report; 1: the\n"
    "compile failed or reported a fault; 2: a wrong command line.\n";

// The files by folder: "sample.car, sample.cas in out/".
std::string WrittenText(const std::vector<std::string>& written) {
    std::vector<std::pair<std::string, std::string>> folders;  // folder, names
    for (const std::string& file : written) {
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        auto at = folders.begin();
        while (at != folders.end() && at->first != folder) ++at;
        if (at == folders.end()) {
            folders.emplace_back(folder, name);
        } else {
            at->second += ", " + name;
        }
    }
    std::string text;
    for (const auto& [folder, names] : folders) {
        if (!text.empty()) text += "; ";
        text += names + " in " + folder;
    }
    return text;
}

// The one line of a compile that succeeded (UTF-8; the compiler's names
// are Windows-1252).
std::string SummaryLine(const char* file, const CompileOutcome& outcome) {
    std::string line;
    if (!outcome.written.empty()) line += ": " + WrittenText(outcome.written);
    for (const std::string& folder : outcome.madeFolders) line += "; made the folder " + folder;
    if (!outcome.notes.empty()) line += "; " + outcome.notes;
    return std::string(file) + ": compiled" + platform::Cp1252ToUtf8(line);
}

}  // namespace

int main(int argc, char** argv) {
    const int usage = platform::CheckProgramArguments(argc, argv, 1, 1, kUsage);
    if (usage >= 0) return usage;
    // The file as the person named it (UTF-8, for the command's own lines)
    // and as the compiler takes names (Windows-1252, like the names in the
    // scripts).
    const char* file = argv[1];
    std::string name;
    std::string problem;
    if (!platform::Utf8ToCp1252Exactly(file, name, problem)) {
        std::fprintf(stderr, "Compilora: the file name %s cannot be taken: %s\n", file, problem.c_str());
        return 2;
    }

    StandardErrorMessageBoxes boxes;
    const platform::ScopedMessageBoxBackend shown(&boxes);
    CompileOutcome outcome;
    int result = 0;
    if (IsBaseObjectFileName(name.c_str())) {
        result = CompileFile(name.c_str(), false, false, &outcome);
    } else {
        const platform::ui::ScopedModalDialogHook answer(
            platform::ui::PressButtonsHook({CScreenSelect::IDC_SELALLSCREENS, IDOK}));
        result = CompileFile(name.c_str(), true, false, &outcome);
    }
    if (result != 0) {
        // One line after the reports: how many, in how many files, and that
        // the archives of the last good compile are left as they were.
        std::fprintf(stderr, "%s: %s\n", file, platform::Cp1252ToUtf8(outcome.failure).c_str());
        return 1;
    }
    std::printf("%s\n", SummaryLine(file, outcome).c_str());
    return 0;
}
