#pragma once
// CProgressCtrl: an MFC-style object over a progress bar control
// (Platform/ui/ProgressBar.h).  Without a window every call does nothing
// and answers 0.
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/ProgressBar.h"

class CProgressCtrl : public CWnd {
public:
    // 16-bit range (PBM_SETRANGE).
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    // Each answers the previous position (SetStep: the previous step).
    int SetPos(int position);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};
