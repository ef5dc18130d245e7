#pragma once
// What an active object shows over time.  The runtime grows the class; the
// members here are those the script positions read: the object a sequence
// drives and the sequence it was started from.
#include "Platform/mfc/Object.h"

class ActiveObject;

class Sequence : public CObject {
public:
    Sequence(unsigned long startTime, ActiveObject* object) : m_dwStartTime(startTime), m_pActiveObject(object) {}
    ~Sequence() override = default;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    ActiveObject* GetActiveObject() const { return m_pActiveObject; }
    void SetActiveObject(ActiveObject* object) { m_pActiveObject = object; }
    // The sequence this one was started from; a plain sequence has none.
    virtual Sequence* GetFather() { return nullptr; }

protected:
    unsigned long m_dwStartTime;
    ActiveObject* m_pActiveObject;
};
