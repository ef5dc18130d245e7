#pragma once
// The project compiler's progress dialog (authoring build only): a modeless
// dialog (template 103 of the engine's resources) with a status line, a
// percentage, a progress bar and a Cancel button.  While its window exists
// it keeps its owner window disabled.  The compile steps show their phase in
// the window caption (SetWindowTextA), their status with SetStatus and their
// progress through the bar; the bar's moves dispatch the pending window
// messages, which keeps the window responsive.
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/ProgressBarCtrl.h"

class CProgressDlg : public CDialog {
public:
    enum { IDD = 103 };
    // The controls of template 103.
    enum { IDC_STATUS = 1006, IDC_PERCENT = 1007, IDC_PROGDLG_PROGRESS = 1008 };
    // The string resource of the default caption, "Compilation Progress".
    enum { IDS_PROGRESS_CAPTION = 1 };

    // No window yet; captionId 0 takes the default caption string.
    explicit CProgressDlg(UINT captionId = 0);
    ~CProgressDlg() override;

    // Disables the owner (CWnd::GetSafeOwner of the parent) when it is
    // enabled, then makes the window; 1 when the window exists.  When it
    // cannot be made the owner is enabled again and 0 answered.
    BOOL Create(CWnd* parent = nullptr);

    // The status line.
    void SetStatus(LPCSTR text);
    // The bar's bounds (its 32-bit range); no messages are dispatched.
    void SetRange(int lower, int upper);
    // Each answers the bar's previous position (SetStep: the previous step).
    // SetPos, OffsetPos and StepIt dispatch the pending messages first and
    // show the percentage of the new position.
    int SetStep(int step);
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();

    // Dispatches the pending messages, answers whether Cancel was pressed
    // since the last call and forgets it.
    BOOL CheckCancelButton();

    // Enables the owner again when the dialog disabled it, then destroys the
    // window.
    BOOL DestroyWindow() override;

protected:
    // Takes every message waiting in the thread's queue, lets the dialog
    // handle it as a dialog message, else translates and dispatches it.
    void PumpMessages();
    // Shows the percentage of the position in the range.
    void UpdatePercent(int newPosition);
    void ReEnableParent();

    BOOL OnInitDialog() override;
    // Enter does not close the dialog.
    void OnOK() override;
    // Cancel only sets the cancel flag; the window stays.
    void OnCancel() override;
    void DoDataExchange(CDataExchange* exchange) override;

    CProgressCtrl m_Progress;
    UINT m_nCaptionID;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 1;
    BOOL m_bCancel = FALSE;
    BOOL m_bParentDisabled = FALSE;
};

// The module the engine's dialog and string resources are registered under;
// registers them at the first call.
HINSTANCE CompilerResourceModule();
