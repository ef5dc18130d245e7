/*
 * Asks for a preset name in a modal dialog and keeps the typed text in a member, because the edit
 * field is gone once DoModal returns.
 */
#include "VeviVevade/color/gradationeditor/PresetNameDialog.h"

#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Edit.h"
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"

CPresetNameDialog::CPresetNameDialog(std::string folder, CWnd* parent)
    : CDialog(IDD_PRESET_NAME, parent), m_folder(std::move(folder)) {}

INT_PTR CPresetNameDialog::DoModal() {
    RegisterGradationEditorResources();
    // Lives until the modal loop ends, so the dialog template is looked up in the module that
    // contains the registration function.
    platform::ScopedResourceModule resources(
        platform::ModuleOfAddress(reinterpret_cast<const void*>(&RegisterGradationEditorResources)));
    return CDialog::DoModal();
}

BOOL CPresetNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PRESET_FOLDER, m_folder.c_str());
    if (CWnd* edit = GetDlgItem(IDC_PRESET_NAME)) edit->SetFocus();
    return FALSE;  // the focus is set
}

BOOL CPresetNameDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_PRESET_NAME && HIWORD(wParam) == EN_CHANGE) {
        char text[4097] = "";
        // Text beyond 4096 characters is cut, as the size includes the terminator.
        GetDlgItemText(IDC_PRESET_NAME, text, sizeof text);
        m_name = text;
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
