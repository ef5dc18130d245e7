// The run-time record of a repeat node's condition.
#include "VodororDLL/runtime/conditions/Condition.h"

#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/sound/SoundLibrary.h"

// The fields have their in-class defaults before this body runs, so whatever Init writes into the
// record stays.
Condition::Condition(NodeSequence* sequence, unsigned long time, ConditionControl* control) : m_pControl(control) {
    if (m_pControl != nullptr) m_pControl->Init(sequence, time, this);
}

Condition::~Condition() {
    // The notification carries this record's address as its datum, so it is withdrawn before the
    // memory goes.
    if (m_nSound != -1) SetNotifyCallBack(static_cast<DWORD>(m_nSound), nullptr, 0, 0);
}

int Condition::Check(NodeSequence* sequence, unsigned long time) {
    // Without a control the answer is 0 and the sons do not run again.
    return m_pControl != nullptr ? m_pControl->Check(sequence, time, this) : 0;
}
