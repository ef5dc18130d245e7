// Conditions are not built yet: the record's construction and destruction,
// without a control to ask.
#include "VodororDLL/runtime/conditions/Condition.h"

Condition::Condition(NodeSequence*, unsigned long, ConditionControl* control) : m_pControl(control) {}

Condition::~Condition() = default;
