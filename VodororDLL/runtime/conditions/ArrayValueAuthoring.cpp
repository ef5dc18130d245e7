// The authoring build's half of ArrayValue.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/conditions/ArrayValue.h"

#include <climits>

void ArrayValue::AddValue(LONG value, short repeat) {
    if (m_nCount == SHRT_MAX) return;
    if (repeat != 1 && !m_pRepeats) m_pRepeats.emplace(m_pValues.size(), short{1});
    m_pValues.push_back(value);
    if (m_pRepeats) m_pRepeats->push_back(repeat);
    ++m_nCount;
}
