#pragma once
// The uninstaller's language and its own texts (German, French, Italian,
// English; Windows-1252).  g_wLanguage is set once, by the application
// object's constructor before anything else runs, and only read afterwards;
// the texts are static and may be read from any thread.
#include "Platform/kernel/Locale.h"
#include "uninstaller/RemovalReport.h"

// The primary language id of every uninstaller text: 7 German, 12 French,
// 16 Italian; any other value selects English.
extern WORD g_wLanguage;

// The language choice: the user's language id (the system's when that is
// 0), its primary language; then the first "language=" of the whole command
// line (case-sensitive), whose next character selects: D, G, d, g German;
// F, f French; I, i Italian; anything else, nothing included, English (9).
WORD ChooseUninstallLanguage(LANGID user, LANGID system, const char* commandLine);

const char* GetUninstallCaption();
const char* GetUninstalledText();
const char* GetAdminRightsText();
const char* GetStillRunningText();

// The final box when not everything was removed: its heading (uninstalled
// in part, or not at all because the installed-file list could not be
// used); the count removed (a folder removed with everything in it counts
// once) and the line of how many more were left (each a format for one
// unsigned long); the heading of the entries left; the
// reason of an entry; and what a path resolves to (a format for one path).
const char* GetPartlyUninstalledText();
const char* GetNotUninstalledText();
const char* GetRemovedCountText();
const char* GetLeftHeadingText();
const char* GetMoreLeftText();
const char* GetLeftReasonText(LeftReason reason);
const char* GetResolvesToText();

// The texts of the uninstall dialog in the language of g_wLanguage.
struct UninstallDialogTexts {
    const char* caption;
    const char* question;      // control 1002
    const char* programFiles;  // control 1007
    const char* selectData;    // control 1005
    const char* ok;            // button 3
    const char* cancel;        // button 2
};
UninstallDialogTexts GetUninstallDialogTexts();
