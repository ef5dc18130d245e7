#pragma once
// The uninstaller's application object: it chooses the language of every
// text when it is made (before the program's main routine), then, in
// InitInstance, refuses without the rights to change the installation or
// while the database server runs, else runs the uninstall dialog.
// InitInstance answers FALSE on every path, so no message loop follows; the
// exit code is 1 when the uninstall was refused or left something it was
// asked to remove, else 0 (also when the dialog was cancelled).
// One object per process (theApp), used on the main thread.
#include "Platform/mfc/WinApp.h"

class CUninstallApp : public CWinApp {
public:
    CUninstallApp();
    BOOL InitInstance() override;
};

extern CUninstallApp theApp;
