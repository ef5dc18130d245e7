#pragma once
// The launcher's process-wide state.
#include "Platform/gdi/Gdi.h"
#include "Platform/ui/Window.h"
#include "Tools/Launcora/LaunchOptions.h"

class Project;

struct LauncherState {
    LaunchOptions options;
    COLORREF background = RGB(255, 255, 255);
    Project* project = nullptr;
    // The engine window's procedure before DispatchingHook.
    WNDPROC oldEngineProcedure = nullptr;
    // "QVStorageServerMutex" and "QVDatabaseServerMutex", open for the
    // process's life once made.
    HANDLE serverMutexes[2] = {nullptr, nullptr};
    // The code ExitInstance answers.
    int exitCode = 0;
};

LauncherState& Launcher();
