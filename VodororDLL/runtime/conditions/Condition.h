#pragma once
// The run-time record of a repeat node's condition, which the node sequence
// keeps in its repeat-condition list.  Stands as a seam for the node
// sequences until the conditions are built: the record as the sequences use
// it (its flags, its destruction).
class ConditionControl;
class NodeSequence;

class Condition {
public:
    Condition(NodeSequence* sequence, unsigned long time, ConditionControl* control);
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    short m_nCount = 0;
    short m_bWaitContinue = 0;
    short m_bWaitPath = 0;
    void* m_pData = nullptr;
    short m_nData = 0;
    int m_nSound = -1;
    unsigned long m_dwEnd = 0;
    ConditionControl* m_pControl = nullptr;
};
