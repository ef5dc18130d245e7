// The uninstaller program.  "--help" prints the usage and changes nothing;
// "language=de|fr|it|en" chooses the language of its texts.  Without a
// display (and without OZMAR_WINDOW_BACKEND naming a backend) it says so on
// standard error and ends, changing nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/process/Process.h"
#include "Platform/ui/WindowBackend.h"
#include "uninstaller/UninstallApp.h"

CUninstallApp theApp;

namespace {

const char kUsage[] =
    "usage: Remquill [language=de|fr|it|en]\n"
    "Removes Quorvantel: asks which data directories to remove as well, runs the installation's uninstall\n"
    "programs, removes the program files, the chosen data and the settings, and leaves a script that removes\n"
    "the rest once Remquill has ended.  Needs a display, and root or the owner of the machine settings.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const char* chosen = std::getenv("OZMAR_WINDOW_BACKEND");
    platform::ui::WindowBackend& backend = platform::ui::ChooseDesktopWindowBackend();
    if ((chosen == nullptr || chosen[0] == '\0') && &backend == &platform::ui::FallbackWindowBackend()) {
        std::fputs("Remquill: no display (DISPLAY or WAYLAND_DISPLAY is not set); nothing was changed.\n", stderr);
        return 1;
    }
    return AfxWinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
}
