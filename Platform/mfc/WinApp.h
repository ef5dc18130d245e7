#pragma once
// The application object of an MFC program, as far as the engine asks it:
// the message pump offers every message to its PreTranslateMessage first.
#include "Platform/ui/Messages.h"

class CWinApp {
public:
    // The newest application object alive is the process's application.
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // TRUE when the application took the message (it goes no further).  The
    // base application takes none.
    virtual BOOL PreTranslateMessage(MSG* msg);
};

// The process's application object, or null when the host made none.
CWinApp* AfxGetApp();
