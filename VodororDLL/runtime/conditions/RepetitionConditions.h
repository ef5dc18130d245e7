#pragma once
// Repetitions that end after a time (TimerConditionControl) or when the
// object is told to continue (WaitConditionControl).  The path condition,
// which ends when the object's path has arrived, is PathConditionControl
// (ConditionControls.h).
//
// Archive forms (after the ConditionControl part; version words as for
// ConditionControl):
//   TimerConditionControl  version 2 (accepted 1..2, per object while <= 1);
//                          the duration (a Value object of any kind, or
//                          null; owned)
//   WaitConditionControl   version 2 (accepted 1..2, per object while <= 1);
//                          no fields
#include "VodororDLL/runtime/conditions/ConditionControls.h"

// The repetition's end is the start time plus the duration, evaluated for
// the page of the object's screen and taken as a 16-bit signed number of
// milliseconds (40000 counts as -25536; no duration counts as 0).  A check
// holds while its time is not later than the end.  Times are the engine
// clock's, which wraps: they are compared by their signed difference, so a
// negative duration ends the repetition at its first check at any clock.
class TimerConditionControl : public ConditionControl {
    DECLARE_SERIAL(TimerConditionControl)
public:
    // Takes the duration over.
    explicit TimerConditionControl(Value* duration) : m_pDuration(duration) {}
    ~TimerConditionControl() override;

    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;

    Value* GetDuration() const { return m_pDuration; }
    void Serialize(CArchive& ar) override;

    static short sm_versionTimerConditionControl;

protected:
    TimerConditionControl() = default;

    Value* m_pDuration = nullptr;
};

// Sets the condition's wait flag; NodeSequence::Continue (and continue
// nodes) clear the flag of the innermost waiting condition, after which the
// current pass is the last.
class WaitConditionControl : public ConditionControl {
    DECLARE_SERIAL(WaitConditionControl)
public:
    WaitConditionControl() = default;

    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;

    void Serialize(CArchive& ar) override;

    static short sm_versionWaitConditionControl;
};
