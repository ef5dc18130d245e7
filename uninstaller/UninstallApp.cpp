#include "uninstaller/UninstallApp.h"

#include "Platform/kernel/Process.h"
#include "Platform/ui/MessageBox.h"
#include "uninstaller/UninstallChecks.h"
#include "uninstaller/UninstallDlg.h"
#include "uninstaller/UninstallTexts.h"

CUninstallApp::CUninstallApp() {
    g_wLanguage = ChooseUninstallLanguage(GetUserDefaultLangID(), GetSystemDefaultLangID(), GetCommandLineA());
}

BOOL CUninstallApp::InitInstance() {
    if (!IsProcessInGroup(false) && !IsProcessPowerUser()) {
        MessageBoxA(nullptr, GetAdminRightsText(), GetUninstallCaption(), MB_ICONERROR | MB_OK);
        return FALSE;
    }
    if (IsDatabaseServerRunning()) {
        MessageBoxA(nullptr, GetStillRunningText(), GetUninstallCaption(), MB_ICONERROR | MB_OK);
        return FALSE;
    }
    CUninstallDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
