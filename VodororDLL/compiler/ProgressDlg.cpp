/*
 * Keeps a modeless dialog responsive while the compile holds the thread. It runs no message loop
 * of its own: the calls that move the bar and CheckCancelButton drain the queue first, and a press
 * of Cancel found there ends in OnCancel, which sets m_bCancel. The stored bounds and step mirror
 * those of the bar, because the percentage is worked out from them and not read back from the
 * control. A caller therefore has to change range and step through this class.
 */
#include "VodororDLL/compiler/ProgressDlg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

CProgressDlg::CProgressDlg(UINT captionId)
    : m_nCaptionID(captionId != 0 ? captionId : static_cast<UINT>(IDS_PROGRESS_CAPTION)) {}

CProgressDlg::~CProgressDlg() {
    // A dialog deleted with its window still open has to pass through this class's DestroyWindow,
    // or the owner would stay disabled.
    if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CProgressDlg::Create(CWnd* parent) {
    m_pParentWnd = CWnd::GetSafeOwner(parent);
    if (m_pParentWnd != nullptr && m_pParentWnd->IsWindowEnabled()) {
        m_pParentWnd->EnableWindow(FALSE);
        m_bParentDisabled = TRUE;
    }
    // Stays in force until the function returns, so that CDialog::Create looks for template IDD
    // among the engine's resources.
    platform::ScopedResourceModule resources(CompilerResourceModule());
    if (!CDialog::Create(IDD, parent)) {
        ReEnableParent();
        return FALSE;
    }
    return TRUE;
}

void CProgressDlg::SetStatus(LPCSTR text) {
    if (m_hWnd == nullptr) return;
    if (CWnd* status = GetDlgItem(IDC_STATUS)) status->SetWindowText(text);
}

void CProgressDlg::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    m_Progress.SetRange32(lower, upper);
}

int CProgressDlg::SetStep(int step) {
    m_nStep = step;
    return m_Progress.SetStep(step);
}

int CProgressDlg::SetPos(int position) {
    PumpMessages();
    const int previous = m_Progress.SetPos(position);
    UpdatePercent(position);
    return previous;
}

int CProgressDlg::OffsetPos(int delta) {
    PumpMessages();
    const int previous = m_Progress.OffsetPos(delta);
    UpdatePercent(previous + delta);
    return previous;
}

int CProgressDlg::StepIt() {
    PumpMessages();
    const int previous = m_Progress.StepIt();
    UpdatePercent(previous + m_nStep);
    return previous;
}

BOOL CProgressDlg::CheckCancelButton() {
    PumpMessages();
    const BOOL cancelled = m_bCancel;
    m_bCancel = FALSE;
    return cancelled;
}

BOOL CProgressDlg::DestroyWindow() {
    // The owner is enabled before the window goes: Windows gives the activation back only to an
    // enabled window, otherwise another program's window may come to the front.
    ReEnableParent();
    return CDialog::DestroyWindow();
}

void CProgressDlg::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit request belongs to the loop of the program that runs the
        // compile: it is put back and the pump stops, so it is not lost.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The handle is tested for each message, since handling the one before may have destroyed
        // the window.
        if (m_hWnd == nullptr || !IsDialogMessageA(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void CProgressDlg::UpdatePercent(int newPosition) {
    // In 64 bits: the distance times 100 does not fit an int for wide ranges.
    const int64_t divisor = static_cast<int64_t>(m_nUpper) - m_nLower;
    int64_t percent = 0;
    if (divisor != 0) {
        // With the range 0 to 8, position 2 gives 25 and 8 gives 100, while 10 gives 125 and shows
        // 25. An empty range stays at 0.
        percent = (static_cast<int64_t>(newPosition) - m_nLower) * 100 / divisor;
        // Past the end the count starts again, but the end itself shows 100.
        if (percent != 100) percent %= 100;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%d%c", static_cast<int>(percent), '%');
    CWnd* label = m_hWnd != nullptr ? GetDlgItem(IDC_PERCENT) : nullptr;
    if (label == nullptr) return;
    char current[24] = "";
    label->GetWindowText(current, sizeof current);
    if (std::strcmp(current, text) != 0) label->SetWindowText(text);
}

void CProgressDlg::ReEnableParent() {
    if (m_bParentDisabled && m_pParentWnd != nullptr) m_pParentWnd->EnableWindow(TRUE);
    m_bParentDisabled = FALSE;
}

BOOL CProgressDlg::OnInitDialog() {
    // The base class runs the data exchange, which binds m_Progress to its control, so it has to
    // come before the calls on the bar.
    CDialog::OnInitDialog();
    m_Progress.SetRange(static_cast<short>(m_nLower), static_cast<short>(m_nUpper));
    m_Progress.SetStep(m_nStep);
    m_Progress.SetPos(m_nLower);
    char caption[256] = "";
    LoadStringA(CompilerResourceModule(), m_nCaptionID, caption, sizeof caption);
    SetWindowText(caption);
    return TRUE;
}

void CProgressDlg::OnOK() {}

void CProgressDlg::OnCancel() { m_bCancel = TRUE; }

void CProgressDlg::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGDLG_PROGRESS, m_Progress);
}
