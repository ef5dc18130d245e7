#pragma once
// The uninstaller's resources: dialog template 102 (the uninstall dialog)
// and icon 128 (the program's picture: a red tile with a white bar),
// registered under the program once, on first use, from any thread.
#define IDD_UNINSTALL_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_UNINSTALL 3
#define IDC_DATA_PATHS 1001
#define IDC_QUESTION 1002
#define IDC_SELECT_DATA 1005
#define IDC_PROGRAM_FILES 1007

void RegisterUninstallResources();
