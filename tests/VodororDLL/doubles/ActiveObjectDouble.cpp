// Active objects are not built yet: the members the script positions use,
// over the fields the header declares.  Moving puts the object at the target
// at once.
#include "VodororDLL/runtime/ActiveObject.h"

#include "VodororDLL/runtime/Sequence.h"

ActiveObject::ActiveObject(LiveScreen* screen, short) : m_pScreen(screen) {}

ActiveObject::~ActiveObject() { delete m_pSequence; }

void ActiveObject::SetSequence(Sequence* sequence) {
    if (sequence == m_pSequence) return;
    delete m_pSequence;
    m_pSequence = sequence;
}

void ActiveObject::MoveTo(CPoint32 target, int) { m_DrawnPos = target; }

CPoint32 ActiveObject::GetCurrentPosition() { return m_DrawnPos; }
