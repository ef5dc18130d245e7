#pragma once
// The project compiler's progress dialog (authoring build only).  The
// compiler grows the class; the members here are those the base objects
// call while they compile.
class CProgressDlg {
public:
    explicit CProgressDlg(unsigned captionId = 0) { (void)captionId; }
    int Create(void* parent);
    // The window title.
    void SetWindowTextA(const char* text);
    // Advances the progress bar one step.
    void StepIt();
    // The status line under the bar.
    void SetStatus(const char* text);
};
