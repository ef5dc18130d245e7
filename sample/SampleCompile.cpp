// The sample's compile step: in the sample's build folder (scripts\,
// pictures\, out\), the walker's base-object file in console mode, then the
// project in dialog mode on the headless backend, both selection dialogs
// answered "Select All" and then "GO!".  Exits non-zero when a compile
// reports anything.
#include <cstdio>

#include "Platform/kernel/Io.h"
#include "Platform/ui/ModalDialog.h"
#include "VodororDLL/compiler/CompilerEntry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <sample build folder>\n", argv[0]);
        return 2;
    }
    if (!SetCurrentDirectoryA(argv[1])) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 2;
    }
    if (CompileAnimationEx("scripts\\walker.bo", false) != 0) {
        std::fprintf(stderr, "the walker's base-object file did not compile\n");
        return 1;
    }
    const platform::ui::ScopedModalDialogHook answer(platform::ui::PressButtonsHook({1004, IDOK}));
    if (CompileAnimationEx("scripts\\sample.prj", true) != 0) {
        std::fprintf(stderr, "the sample project did not compile\n");
        return 1;
    }
    return 0;
}
