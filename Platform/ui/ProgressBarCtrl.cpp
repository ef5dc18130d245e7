/*
 * Wraps the progress bar's messages in typed calls. The object keeps no range or position of its
 * own: each call goes by SendMessageA to the control, which clamps and stores the values, so
 * messages sent directly to the window stay in step with it.
 */
#include "Platform/ui/ProgressBarCtrl.h"

void CProgressCtrl::SetRange(short lower, short upper) {
    if (m_hWnd != nullptr) ::SendMessageA(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (m_hWnd != nullptr) {
        ::SendMessageA(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    // Zeros remain when there is no window. TRUE only picks which bound the message returns, which
    // is ignored here; both arrive through the structure.
    PBRANGE range{0, 0};
    if (m_hWnd != nullptr) ::SendMessageA(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

int CProgressCtrl::GetPos() const {
    return m_hWnd != nullptr ? static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)) : 0;
}

int CProgressCtrl::SetPos(int position) {
    return m_hWnd != nullptr ? static_cast<int>(::SendMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(position), 0))
                             : 0;
}

int CProgressCtrl::OffsetPos(int delta) {
    return m_hWnd != nullptr ? static_cast<int>(::SendMessageA(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(delta), 0))
                             : 0;
}

int CProgressCtrl::SetStep(int step) {
    return m_hWnd != nullptr ? static_cast<int>(::SendMessageA(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(step), 0)) : 0;
}

int CProgressCtrl::StepIt() {
    return m_hWnd != nullptr ? static_cast<int>(::SendMessageA(m_hWnd, PBM_STEPIT, 0, 0)) : 0;
}
