#pragma once
// The launcher's application object and its entry point.
#include "Platform/mfc/WinApp.h"

class LauncherApp : public CWinApp {
public:
    // Options, project path, frame; TRUE, or FALSE when the file dialog was
    // cancelled (the program then ends with exit code 0) or a named file is
    // no archive of this launcher (a message box says why; exit code 1).
    BOOL InitInstance() override;
    // Stops the sound library and the splash thread; answers the exit code:
    // 0 after a run, 1 when the project did not load or a named file was
    // refused, 0 after a cancelled file dialog.
    int ExitInstance() override;
};

// The out-of-memory handler: traces the size, shows notice 5 once and throws
// std::bad_alloc.
void LauncherOutOfMemory(size_t size);

// The launcher's entry: makes the application object and runs it with the
// option text.  Answers the exit code.
extern "C" int OurSpecialWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Registers the launcher's string resources (4: the rights notice of the
// splash picture, 5: the out-of-memory notice, 6-14: why a project did not
// load, LoadFailure.h) in the user's language.
void RegisterLauncherStrings();
