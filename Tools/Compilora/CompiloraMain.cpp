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
// mode, go to standard error.
#include <cstdio>

#include "Platform/kernel/ProgramUsage.h"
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
    "go to the file's DESTDIR folder; there is no option for another one.  A\n"
    "project's compile makes that folder, a base-object file's needs it made.\n"
    "\n"
    "The compile's reports are printed.  Exit code 0: the archive was saved\n"
    "without any report; 1: the compile failed or reported a fault; 2: a wrong\n"
    "command line.\n";

}  // namespace

int main(int argc, char** argv) {
    const int usage = platform::CheckProgramArguments(argc, argv, 1, 1, kUsage);
    if (usage >= 0) return usage;
    const char* file = argv[1];

    StandardErrorMessageBoxes boxes;
    const platform::ScopedMessageBoxBackend shown(&boxes);
    int result = 0;
    if (IsBaseObjectFileName(file)) {
        result = CompileAnimationEx(file, false);
    } else {
        const platform::ui::ScopedModalDialogHook answer(
            platform::ui::PressButtonsHook({CScreenSelect::IDC_SELALLSCREENS, IDOK}));
        result = CompileAnimationEx(file, true);
    }
    if (result != 0) {
        std::fprintf(stderr, "Compilora: %s did not compile\n", file);
        return 1;
    }
    return 0;
}
