/*
 * Turns presses of four arrow buttons into moves of a node that the parent window holds. A press
 * captures the mouse, records the direction and starts a 50 ms timer; a short press moves one step
 * on release, a longer one moves from the timer with growing steps. Either way the panel first
 * asks the owner for fresh values, then shifts, clamps, shows and sends the new position. The
 * buttons write the panel's public fields directly, and the timer id is shared by the whole
 * process.
 */
#include "VeviVevade/color/gradationeditor/NodeNudgePanel.h"

#include <cstdio>

#include "Platform/ui/Messages.h"
#include "VeviVevade/color/gradationeditor/GradationEditor.h"
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"

UINT_PTR CNodeNudgePanel::s_repeatTimer = 0;

// ---- CRepeatButton -------------------------------------------------------------

LRESULT CRepeatButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive between the subclassing and the setting of m_pPanel in OnInitDialog get
    // plain button handling.
    if (m_pPanel == nullptr) return CButton::WindowProc(message, wParam, lParam);
    CNodeNudgePanel& panel = *m_pPanel;
    switch (message) {
        case WM_LBUTTONDOWN:
        // A quick second press arrives as a double click; taking it as a press keeps fast clicking
        // at one step per click.
        case WM_LBUTTONDBLCLK: {
            if (!IsWindowEnabled()) break;
            ::SetCapture(m_hWnd);
            panel.m_pHeld = this;
            SetState(TRUE);
            if (this == &panel.m_right) panel.m_nDirection = 1;
            if (this == &panel.m_left) panel.m_nDirection = 2;
            if (this == &panel.m_up) panel.m_nDirection = 3;
            if (this == &panel.m_down) panel.m_nDirection = 4;
            CNodeNudgePanel::s_repeatTimer =
                ::SetTimer(panel.m_hWnd, CNodeNudgePanel::kRepeatTimer, CNodeNudgePanel::kRepeatPeriod, nullptr);
            // The button's own press handling would take the capture again
            // and click on release; the panel does the work itself.
            return 0;
        }
        case WM_LBUTTONUP: {
            if (panel.m_nDirection == 0 && panel.m_pHeld != this) break;
            // Must run before the direction and the tick count are cleared, as it reads both. It
            // may also press the button again through ApplyStep, so SetState(FALSE) has to follow.
            panel.StepOnRelease();
            SetState(FALSE);
            panel.m_nDirection = 0;
            StopRepeat();
            if (panel.m_pOwner != nullptr) panel.m_pOwner->SendMessage(WM_NUDGE_DONE);
            if (::GetCapture() == m_hWnd) ::ReleaseCapture();
            return 0;
        }
        default: break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CRepeatButton::StopRepeat() {
    if (m_pPanel == nullptr) return;
    if (CNodeNudgePanel::s_repeatTimer != 0) ::KillTimer(m_pPanel->m_hWnd, CNodeNudgePanel::s_repeatTimer);
    CNodeNudgePanel::s_repeatTimer = 0;
    m_pPanel->m_nTickCount = 0;
    m_pPanel->m_nStep = 1;
}

// ---- CNodeNudgePanel ------------------------------------------------------------

CNodeNudgePanel::CNodeNudgePanel() : CDialog(IDD_NODE_NUDGE) {}

CNodeNudgePanel::~CNodeNudgePanel() {
    if (s_repeatTimer != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, s_repeatTimer);
    s_repeatTimer = 0;
}

BOOL CNodeNudgePanel::CreatePanel(CWnd* editor) { return Create(IDD_NODE_NUDGE, editor); }

BOOL CNodeNudgePanel::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pOwner = GetParent();
    struct Binding {
        CRepeatButton& button;
        int id;
        CBitmap& bitmap;
        int bitmapId;
    } bindings[] = {{m_left, IDC_NUDGE_LEFT, m_leftBitmap, IDB_NUDGE_LEFT},
                    {m_right, IDC_NUDGE_RIGHT, m_rightBitmap, IDB_NUDGE_RIGHT},
                    {m_up, IDC_NUDGE_UP, m_upBitmap, IDB_NUDGE_UP},
                    {m_down, IDC_NUDGE_DOWN, m_downBitmap, IDB_NUDGE_DOWN}};
    for (Binding& b : bindings) {
        b.button.SubclassDlgItem(static_cast<UINT>(b.id), this);
        b.button.m_pPanel = this;
        b.bitmap.LoadBitmap(static_cast<UINT>(b.bitmapId));
        b.button.SetBitmap(b.bitmap);
    }
    LoadRange();
    ShowValues();
    return TRUE;
}

// SendMessage returns only after the owner has handled the request, so what it sets is there for
// the caller's next line.
LRESULT CNodeNudgePanel::LoadRange() { return m_pOwner != nullptr ? m_pOwner->SendMessage(WM_NUDGE_RANGE) : 0; }

void CNodeNudgePanel::ShowValues() {
    char x[16], y[16];
    if (m_bPercent) {
        // Rounds to the nearest percent: 127 × 100 / 255 is 49.8, plus 0.5 is 50.3, shown as 50.
        std::snprintf(x, sizeof x, "%3d", static_cast<int>(m_x * 100.0 / 255.0 + 0.5));
        std::snprintf(y, sizeof y, "%3d", static_cast<int>(m_y * 100.0 / 255.0 + 0.5));
    } else {
        std::snprintf(x, sizeof x, "%3d", m_x);
        std::snprintf(y, sizeof y, "%3d", m_y);
    }
    SetDlgItemText(IDC_NUDGE_X, x);
    SetDlgItemText(IDC_NUDGE_Y, y);
    UpdateButtons();
}

void CNodeNudgePanel::UpdateButtons() {
    const struct {
        CRepeatButton& button;
        bool enabled;
    } states[] = {{m_left, m_xMin < m_x}, {m_right, m_x < m_xMax}, {m_down, m_yMin < m_y}, {m_up, m_y < m_yMax}};
    for (const auto& s : states) {
        if (s.button.m_hWnd == nullptr) continue;
        s.button.EnableWindow(s.enabled ? TRUE : FALSE);
        if (s.enabled) continue;
        s.button.SetState(FALSE);
        // The held button has reached its limit, so the repeat ends although the mouse may still
        // be down.
        if (m_pHeld == &s.button) s.button.StopRepeat();
    }
}

void CNodeNudgePanel::Clamp() {
    if (m_x < m_xMin) {
        m_x = m_xMin;
    } else if (m_x > m_xMax) {
        m_x = m_xMax;
    } else if (m_y < m_yMin) {
        m_y = m_yMin;
    } else if (m_y > m_yMax) {
        m_y = m_yMax;
    }
}

void CNodeNudgePanel::ApplyStep() {
    if (m_pHeld != nullptr && m_pHeld->m_hWnd != nullptr) m_pHeld->SetState(TRUE);
    Clamp();
    ShowValues();
    if (m_pOwner != nullptr) {
        // Packs y into the high word and x into the low word: x 127 and y 64 travel as 0x0040007F.
        m_pOwner->SendMessage(WM_NUDGE_MOVE, 0,
                              static_cast<LPARAM>((static_cast<DWORD>(m_y & 0xFFFF) << 16) | (m_x & 0xFFFF)));
    }
}

namespace {
void Move(CNodeNudgePanel& panel, int step) {
    switch (panel.m_nDirection) {
        case 1: panel.m_x += step; break;
        case 2: panel.m_x -= step; break;
        case 3: panel.m_y += step; break;
        case 4: panel.m_y -= step; break;
        default: break;
    }
}
}  // namespace

void CNodeNudgePanel::StepOnRelease() {
    // With a delay of 5, a release after 2 ticks (about 100 ms) moves by one, while a long hold
    // gets no extra step at its end.
    if (m_nDirection == 0 || m_nTickCount >= m_nDelay) return;
    LoadRange();
    Move(*this, 1);
    ApplyStep();
}

void CNodeNudgePanel::OnRepeatTimer(UINT_PTR id) {
    // A tick already queued when the timer was killed finds s_repeatTimer at 0 and is dropped.
    if (id != s_repeatTimer || id == 0) return;
    if (m_nDirection != 0) {
        ++m_nTickCount;
    } else {
        m_nTickCount = 0;
        m_nStep = 1;
    }
    // Past 15 ticks the ladder is climbed anew on each tick, starting from 2. With a delay of 5,
    // ticks 6 to 15 move by 1, 16 to 20 by 2, 21 to 25 by 3, 26 to 35 by 5, and from 36 on by 10.
    // The order of the four lines matters, since each later one tests the step set before it.
    if (m_nTickCount > m_nDelay + 10) m_nStep = 2;
    if (m_nTickCount > m_nDelay + 15 && m_nStep > 1) m_nStep = 3;
    if (m_nTickCount > m_nDelay + 20 && m_nStep > 2) m_nStep = 5;
    if (m_nTickCount > m_nDelay + 30 && m_nStep > 4) m_nStep = 10;
    if (m_nDirection != 0 && m_nTickCount > m_nDelay) {
        LoadRange();
        Move(*this, m_nStep);
        ApplyStep();
    }
}

void CNodeNudgePanel::SetRange(int xMin, int xMax, int yMin, int yMax) {
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
}

LRESULT CNodeNudgePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // Only the repeat timer; other timers get no default handling.
        OnRepeatTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
