// The launcher program: its option text is its arguments after the program
// name; the window backend is the desktop's (SDL with a display, headless
// without, OZMAR_WINDOW_BACKEND overrides).
#include "Platform/kernel/Process.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/ui/WindowBackend.h"
#include "Tools/Launcora/LauncherApp.h"

int main(int argc, char** argv) {
    platform::ui::ChooseDesktopWindowBackend();
    std::string optionText = platform::OptionText(argc, argv);
    return OurSpecialWinMain(GetModuleHandleA(nullptr), nullptr, optionText.data(), 1);
}
