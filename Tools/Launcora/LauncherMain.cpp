// The launcher program: its option text is its arguments after the program
// name, converted to Windows-1252; the window backend is the desktop's (SDL
// with a display, headless without, OZMAR_WINDOW_BACKEND overrides).
// "--help" or "-h" prints the usage and starts nothing.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Platform/process/Process.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/WindowBackend.h"
#include "Tools/Launcora/LaunchOptions.h"
#include "Tools/Launcora/LauncherApp.h"

int main(int argc, char** argv) {
    const LauncherKind& kind = ThisLauncherKind();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(LaunchUsage(kind).c_str(), stdout);
            return 0;
        }
    }
    platform::ui::ChooseDesktopWindowBackend();
    std::string optionText;
    try {
        optionText = platform::OptionText(argc, argv);
    } catch (const std::invalid_argument& error) {
        MessageBoxA(nullptr, error.what(), kind.program, MB_OK | MB_ICONERROR);
        return 1;
    }
    return OurSpecialWinMain(GetModuleHandleA(nullptr), nullptr, optionText.data(), 1);
}
