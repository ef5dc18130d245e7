#pragma once
// The application object of an MFC program, as far as the engine and the
// launchers ask it: the message pump offers every message to its
// PreTranslateMessage first; AfxWinMain runs InitInstance, the message loop
// (Run) and ExitInstance, whose answer is the exit code.
//
// The option text of a program is its arguments after the program name,
// converted from UTF-8 to Windows-1252 and joined by blanks; an argument
// holding a blank or a tab is put in double quotes again (the shell had
// removed them), a "name=value" argument as name="value".
//
// Profile strings live in an ini file of the user's configuration folder:
// $XDG_CONFIG_HOME/ozmar/<profile name>, else ~/.config/ozmar/<profile
// name>; the profile name is the application name (the program file's name)
// with ".ini".  The folder is made (mode 0700) when a string is written.
#include <string>

#include "Platform/mfc/String.h"
#include "Platform/ui/Messages.h"

class CWnd;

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

    // FALSE ends the program at once (ExitInstance still runs).  The base
    // answers TRUE.
    virtual BOOL InitInstance();
    // Answers the exit code; the base answers the WM_QUIT code.
    virtual int ExitInstance();
    // The message loop, until WM_QUIT; then ExitInstance.
    virtual int Run();

    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    // The native path of the profile's ini file.
    std::string ProfilePath() const;

    HINSTANCE m_hInstance = nullptr;
    // The option text (see above); points into the object.
    LPCSTR m_lpCmdLine = "";
    int m_nCmdShow = 1;
    // The program file's name without folder; the profile's base name.
    std::string m_pszAppName;
    std::string m_pszProfileName;
    // The main window: when it is destroyed the message loop ends.
    CWnd* m_pMainWnd = nullptr;
    int m_nQuitCode = 0;

private:
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
    std::string m_strCmdLine;
};

// The process's application object, or null when the host made none.
CWinApp* AfxGetApp();
// The main window of the process's application, or null.
CWnd* AfxGetMainWnd();

// Runs the process's application with the option text: InitInstance, then
// Run (or ExitInstance at once when InitInstance fails).  Answers the exit
// code; -1 when there is no application object.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace platform {

// The option text of the arguments argv[1] .. argv[argc - 1] (see above).
// Throws std::invalid_argument for the first argument that is not UTF-8 or
// holds a character that Windows-1252 lacks (nothing is passed on altered);
// its what() names the argument, its number and the reason, in Windows-1252.
std::string OptionText(int argc, char** argv);

}  // namespace platform
