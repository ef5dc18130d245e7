#pragma once
// CNodeNudgePanel: the gradation editor's node nudge panel (template 175): a
// child dialog with the selected node's x and y and four autorepeat buttons
// (CRepeatButton) that move the node one value at a time, faster the longer
// a button is held.  The panel asks its owner (the editor) with
// WM_NUDGE_RANGE for the node and its range, moves it with WM_NUDGE_MOVE and
// tells the release with WM_NUDGE_DONE.
//
// Ownership: the editor owns the panel; the panel owns its four button
// objects and bitmaps.  Thread rules: the window's thread only; the repeat
// timer is a window timer of the panel (one at a time in the process).
#include "Platform/ui/Button.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/PictureControl.h"

class CNodeNudgePanel;

// A panel button that moves the node while it is held.
class CRepeatButton : public CButton {
public:
    CNodeNudgePanel* m_pPanel = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void StopRepeat();
};

class CNodeNudgePanel : public CDialog {
public:
    static constexpr UINT_PTR kRepeatTimer = 3;
    static constexpr UINT kRepeatPeriod = 50;

    CNodeNudgePanel();
    ~CNodeNudgePanel() override;

    // Makes the panel as a child of the editor (hidden until shown).
    BOOL CreatePanel(CWnd* editor);

    void ShowValues();
    void UpdateButtons();
    void Clamp();
    void ApplyStep();
    void StepOnRelease();
    void OnRepeatTimer(UINT_PTR id);
    void SetRange(int xMin, int xMax, int yMin, int yMax);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Values the editor and the buttons read and set.
    CRepeatButton* m_pHeld = nullptr;
    CWnd* m_pOwner = nullptr;
    bool m_bPercent = false;
    CRepeatButton m_up, m_down, m_left, m_right;
    int m_nTickCount = 0;
    int m_nDelay = 5;
    int m_nDirection = 0;  // 0 none, 1 right, 2 left, 3 up, 4 down
    int m_nStep = 1;
    int m_x = 127, m_y = 127;
    int m_xMin = 0, m_xMax = 255, m_yMin = 0, m_yMax = 255;

    // The id of the running repeat timer, 0 when none (process-wide).
    static UINT_PTR s_repeatTimer;

private:
    // The owner's answer to WM_NUDGE_RANGE.
    LRESULT LoadRange();
    CBitmap m_upBitmap, m_downBitmap, m_leftBitmap, m_rightBitmap;
};
