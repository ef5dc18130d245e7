#pragma once
// The run-time record of a repeat node's condition.  The repeat node makes
// one when it starts (its control's Init runs in the constructor) and pushes
// it at the head of its node sequence's repeat-condition list, which owns it;
// after each run of the node's sons the head condition's Check tells whether
// the sons run again.  The archived, shared half is the ConditionControl.
#include <atomic>

class ConditionControl;
class NodeSequence;

class Condition {
public:
    // Clears the fields and runs the control's Init (sequence, time, this).
    Condition(NodeSequence* sequence, unsigned long time, ConditionControl* control);
    // Clears the end notification of the sound the condition waits for.
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Deletes a non-null condition.
    static void Kill(Condition* condition) { delete condition; }
    // Non-zero while the repetition goes on: the control's Check.
    int Check(NodeSequence* sequence, unsigned long time);

    short m_nCount = 0;                      // passes left (count conditions)
    short m_bWaitContinue = 0;               // waiting to be continued (wait conditions)
    short m_bWaitPath = 0;                   // waiting for the path's end (path conditions)
    void* m_pData = nullptr;                 // kind-specific
    short m_nData = 0;                       // kind-specific
    int m_nSound = -1;                       // sound whose end notification is held; -1 none
    unsigned long m_dwEnd = 0;               // end time (timer conditions)
    ConditionControl* m_pControl = nullptr;  // not owned
    // Raised on the sound thread when the sound the condition waits for has
    // ended (sound conditions); only the page thread's Check acts on it, so
    // the other fields are never written from the sound thread.
    std::atomic<int> m_bSoundEnded{0};
};
