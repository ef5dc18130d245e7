#pragma once
// The uninstall dialog (template 102): the question, the list of the data
// directories to remove as well (each item a data path's root, its item
// data the data path's number), Cancel and the uninstall button 3, which
// runs the uninstall procedure.  Lives on the stack of the application's
// start-up and runs modally on its thread.
#include <vector>

#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/ListBox.h"
#include "uninstaller/UninstallProcedure.h"

class CUninstallDlg : public CDialog {
public:
    explicit CUninstallDlg(CWnd* pParent = nullptr);

    // The items of the list: selection and data path number, in list order.
    std::vector<DataPathItem> ListedDataPaths() const;

    CListBox m_listDataPaths;
    HICON m_hIcon = nullptr;
    // The process the uninstall finishes for (this one by default).
    UninstallerProcess m_process = UninstallerProcess::Current();
    // Whether the uninstall ran and left something it was asked to remove.
    bool m_leftSomething = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Button 3: ends the dialog with OK, then removes the product.
    void OnUninstall();
};
