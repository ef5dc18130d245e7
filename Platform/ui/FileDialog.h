#pragma once
// MFC's file dialog as the desktop offers one: "zenity --file-selection",
// started with posix_spawn (no shell) when a display is there
// ($DISPLAY or $WAYLAND_DISPLAY) and zenity is found on $PATH.  Without
// either the dialog is answered as cancelled and a line on standard error
// says why.  The filter text is MFC's: pairs of a description and its
// patterns ("Text (*.txt) | *.txt | All Files (*.*) | *.* ||"), '|'
// separated; patterns are ';' separated.  Texts are Windows-1252.
#include <string>
#include <vector>

#include "Platform/ui/Dialog.h"
#include "Platform/win32/WinTypes.h"

class CWnd;

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_FILEMUSTEXIST 0x00001000u

class CFileDialog {
public:
    // openFile TRUE: an open dialog; FALSE: a save dialog.
    CFileDialog(BOOL openFile, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with the chosen path, or IDCANCEL.
    virtual INT_PTR DoModal();
    // The chosen path (Windows-1252, '/' separators), empty before DoModal.
    std::string GetPathName() const { return m_strPathName; }

private:
    BOOL m_bOpenFile;
    std::string m_strDefaultExtension;
    std::string m_strFileName;
    DWORD m_dwFlags;
    std::string m_strFilter;
    std::string m_strPathName;
};

namespace platform::ui {

// The zenity arguments (argv[1] on) for a dialog of that kind, initial file
// name (native), MFC filter and flags.
std::vector<std::string> ZenityFileSelectionArguments(bool open, const std::string& fileName,
                                                      const std::string& filter, DWORD flags);

}  // namespace platform::ui
