/*
 * Lists the data directories named in the machine settings and passes the user's choice to
 * UninstallProcedure. OnInitDialog stores each data path's number with its list item,
 * ListedDataPaths reads number and selection back, and OnUninstall runs the procedure and records
 * in m_leftSomething whether anything stayed.
 */
#include "uninstaller/UninstallDlg.h"

#include "Platform/gdi/Text.h"
#include "Platform/fs/Io.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/WindowIcons.h"
#include "Sources/QVRegistry.h"
#include "uninstaller/UninstallDlgResources.h"
#include "uninstaller/UninstallTexts.h"

CUninstallDlg::CUninstallDlg(CWnd* pParent) : CDialog(IDD_UNINSTALL_DIALOG, pParent) {
    // Must come before LoadIconA, which finds the icon by the id registered here.
    RegisterUninstallResources();
    m_hIcon = LoadIconA(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
}

void CUninstallDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATA_PATHS, m_listDataPaths);
}

BOOL CUninstallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    const UninstallDialogTexts texts = GetUninstallDialogTexts();
    SetWindowText(texts.caption);
    SetDlgItemText(IDC_QUESTION, texts.question);
    SetDlgItemText(IDC_PROGRAM_FILES, texts.programFiles);
    SetDlgItemText(IDC_SELECT_DATA, texts.selectData);
    SetDlgItemText(IDC_UNINSTALL, texts.ok);
    SetDlgItemText(IDCANCEL, texts.cancel);

    QVRegistry productSettings("VOVuzarev", nullptr);
    QVIRegistry& product = productSettings;
    int count = 0;
    product.GetMachineKey("Datapaths", "Path#", 0, &count);

    HDC dc = ::GetDC(m_listDataPaths.m_hWnd);
    int widest = 0;
    for (int n = 0; n < count; ++n) {
        WyString name;
        name.Format("Path%d", n);
        WyString settingsFile;
        product.GetMachineKey("Datapaths", name, "", settingsFile);
        // A data path whose ".ini" file is gone is skipped, so numbers can have gaps: without
        // Path0's file, Path1 may be item 0 but keeps number 1. A value with another ending is not
        // tested.
        if (settingsFile.Right(4).CompareNoCase(".ini") == 0 &&
            GetFileAttributesA(settingsFile) == INVALID_FILE_ATTRIBUTES)
            continue;
        QVRegistry dataSettings("VOVuzarev", settingsFile);
        QVIRegistry& data = dataSettings;
        WyString root;
        data.GetMachineKey("Locations", "DataRoot", "", root);
        const int index = m_listDataPaths.AddString(root);
        // The list is sorted, so the index says nothing about n; the item data keeps the number
        // that later finds the settings again.
        m_listDataPaths.SetItemData(index, static_cast<DWORD_PTR>(n));
        SIZE size{};
        if (dc != nullptr && GetTextExtentPoint32A(dc, root, root.GetLength(), &size) && size.cx > widest)
            widest = size.cx;
    }
    if (dc != nullptr) ::ReleaseDC(m_listDataPaths.m_hWnd, dc);
    // The extent is in pixels: a widest root of 300 gives 310, an empty list 10.
    m_listDataPaths.SetHorizontalExtent(widest + 10);
    UpdateData(FALSE);
    return TRUE;
}

void CUninstallDlg::OnCancel() { CDialog::OnCancel(); }

BOOL CUninstallDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_UNINSTALL && HIWORD(wParam) == BN_CLICKED) {
        OnUninstall();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

std::vector<DataPathItem> CUninstallDlg::ListedDataPaths() const {
    std::vector<DataPathItem> items;
    const int count = m_listDataPaths.GetCount();
    // GetSel answers a negative value on error, which counts as not selected.
    for (int index = 0; index < count; ++index)
        items.push_back({m_listDataPaths.GetSel(index) > 0, static_cast<int>(m_listDataPaths.GetItemData(index))});
    return items;
}

void CUninstallDlg::OnUninstall() {
    // The list and m_hWnd are still used below, so this relies on the window living on until the
    // handler returns.
    CDialog::OnOK();
    UninstallProcedure procedure(m_hWnd, m_process);
    procedure.Run(ListedDataPaths());
    m_leftSomething = !procedure.Report().Complete();
}
