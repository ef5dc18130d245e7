#pragma once
// CPresetNameDialog: the modal dialog (template 134) that asks for the file
// name of a User preset, showing the folder it will be saved in.  The name
// is copied from the edit field after every change of its text; the caller
// reads it after OK.  Thread rules: the window's thread only.
#include <string>

#include "Platform/ui/DialogWnd.h"

class CPresetNameDialog : public CDialog {
public:
    explicit CPresetNameDialog(std::string folder, CWnd* parent = nullptr);
    // Runs the dialog from the filter server's template.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::string m_name;

private:
    std::string m_folder;
};
