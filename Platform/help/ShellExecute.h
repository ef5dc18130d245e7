#pragma once
// The shell's "open" verb: a file or a web address handed to the desktop's
// program for it through the desktop opener (Platform/help/DesktopOpener.h),
// as one argument, never through a shell.
#include "Platform/win32/WinTypes.h"

// Answers of ShellExecuteA at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// `verb` null or "open": an address (a scheme of two or more characters and
// a colon, such as "http:") goes on as it is (in UTF-8); any other text is a
// file name in the system's form, which goes on as its native path, made
// absolute from the current folder.  Parameters, folder and show mode are
// not used, and parameters are refused.  Answers 42 when the target was
// handed on, SE_ERR_FNF for a missing file name, SE_ERR_NOASSOC for another
// verb, parameters, or an opener that refused; failures write a line to the
// debug output under "ShellExecute".
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
