/*
 * Passes the start through two gates, rights and running server, before the modal dialog opens,
 * and turns the result into m_nQuitCode. The language is set in the constructor because the gates'
 * message boxes already need it.
 */
#include "uninstaller/UninstallApp.h"

#include "Platform/process/Process.h"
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
        m_nQuitCode = 1;
        return FALSE;
    }
    if (IsDatabaseServerRunning()) {
        MessageBoxA(nullptr, GetStillRunningText(), GetUninstallCaption(), MB_ICONERROR | MB_OK);
        m_nQuitCode = 1;
        return FALSE;
    }
    CUninstallDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog is a local object, so the pointer is cleared before it is destroyed on return.
    m_pMainWnd = nullptr;
    // The exit code: 1 when the uninstall left something it was asked to remove.
    m_nQuitCode = dialog.m_leftSomething ? 1 : 0;
    return FALSE;
}
