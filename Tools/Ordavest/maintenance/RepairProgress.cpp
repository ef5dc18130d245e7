// The engine's side of the repair progress window: opening it, the bar and
// its divisor, the census range, the step per record read, the close.
#include <cstdint>

#include "Platform/ui/Dialog.h"
#include "Platform/ui/ProgressBar.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/RepairProgressWindow.h"

namespace {

// Records per bar step: the smallest power of ten from 1 up for which the
// total divided by it is at most 1,000.
int DivisorFor(int total) {
    int divisor = 1;
    while (total / divisor > 1000) divisor *= 10;
    return divisor;
}

// The bar's range 0 .. total / divisor + 2, as 16-bit values.
void SetBarRange(HWND bar, int total, int divisor) {
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(total / divisor + 2)));
}

}  // namespace

void CADOEngine::OpenProgressWindow(const char* database) {
    m_hProgressBar = nullptr;
    m_hProgressDlg = nullptr;
    m_nRecordsTotal = 0;
    m_nRecordsDone = 0;
    m_nPercentDone = 0;
    m_hProgressDlg = CreateDialogParamA(RepairProgressModule(), MAKEINTRESOURCE(IDD_REPAIR_PROGRESS), nullptr,
                                        ProgressDialogProc, 0);
    if (m_hProgressDlg != nullptr) SetForegroundWindow(m_hProgressDlg);
    WyString caption;
    caption.Format(static_cast<const char*>(GetLocalText("ADO_DB_REPAIR_REPAIRING")), database != nullptr ? database : "");
    SetWindowTextA(m_hProgressDlg, caption);
    CreateProgressBar(m_hProgressDlg, 10000);
    SendMessageA(m_hProgressBar, PBM_STEPIT, 0, 0);
    SetDlgItemTextA(m_hProgressDlg, IDC_REPAIR_STATUS, GetLocalText("ADO_DB_REPAIR_PREPARING"));
}

void CADOEngine::CreateProgressBar(HWND dialog, int total) {
    m_nRecordsDone = 0;
    m_nRecordsTotal = total;
    m_nProgressDivisor = DivisorFor(total);
    InitCommonControls();
    RECT client{};
    GetClientRect(dialog, &client);
    m_hProgressBar = dialog == nullptr ? nullptr
                                       : CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, client.left + 10,
                                                         client.bottom - 30, client.right - 20, 15, dialog, nullptr,
                                                         RepairProgressModule(), nullptr);
    SetBarRange(m_hProgressBar, m_nRecordsTotal, m_nProgressDivisor);
    SendMessageA(m_hProgressBar, PBM_SETSTEP, 1, 0);
}

void CADOEngine::SetProgressCensus(int total, int done) {
    m_nRecordsTotal = total;
    m_nRecordsDone = done;
    m_nProgressDivisor = DivisorFor(total);
    SetBarRange(m_hProgressBar, m_nRecordsTotal, m_nProgressDivisor);
    SendMessageA(m_hProgressBar, PBM_SETPOS, static_cast<WPARAM>(m_nRecordsDone / m_nProgressDivisor + 2), 0);
}

void CADOEngine::StepProgress() {
    const bool steps = m_nRecordsDone % m_nProgressDivisor == 0;
    ++m_nTableRecordNo;
    ++m_nRecordsDone;
    // In 64 bits: a hundred times the records of a large database passes
    // 32 bits.  A census that counted nothing shows 0%.
    const std::int64_t percent =
        m_nRecordsTotal > 0 ? static_cast<std::int64_t>(m_nRecordsDone) * 100 / m_nRecordsTotal : 0;
    m_nPercentDone = percent > INT32_MAX ? INT32_MAX : static_cast<int>(percent);
    if (!steps) return;
    // Only here: the text's language is looked up in the locale settings.
    const WyString completed = GetLocalText("ADO_DB_REPAIR_COMPLETED");
    WyString status;
    status.Format("%d%% %s.", m_nPercentDone, static_cast<const char*>(completed));
    SetDlgItemTextA(m_hProgressDlg, IDC_REPAIR_STATUS, status);
    UpdateWindow(GetDlgItem(m_hProgressDlg, IDC_REPAIR_STATUS));
    SendMessageA(m_hProgressBar, PBM_STEPIT, 0, 0);
}

void CADOEngine::CloseProgressWindow() {
    if (m_hProgressBar != nullptr) DestroyWindow(m_hProgressBar);
    if (m_hProgressDlg != nullptr) DestroyWindow(m_hProgressDlg);
    m_hProgressBar = nullptr;
    m_hProgressDlg = nullptr;
}
