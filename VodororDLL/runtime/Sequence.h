#pragma once
// What an active object shows over time.  A Sequence answers, once per turn,
// the picture its object shows (PicAt); the node sequences
// (VodororDLL/runtime/sequences/NodeSequence.h) play the node trees of frame
// controls, a FixedSequence shows one picture and the EmptySequence nothing.
#include "Platform/mfc/Object.h"
#include "Platform/mfc/TypedList.h"

class ActiveObject;
class Condition;
class Picture;

// The repeat conditions of a sequence, innermost at the head.
using ConditionList = CList<Condition*, Condition*>;

class Sequence : public CObject {
public:
    Sequence(unsigned long startTime, ActiveObject* object) : m_dwStartTime(startTime), m_pActiveObject(object) {}
    ~Sequence() override = default;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    ActiveObject* GetActiveObject() const { return m_pActiveObject; }
    void SetActiveObject(ActiveObject* object) { m_pActiveObject = object; }
    unsigned long GetStartTime() const { return m_dwStartTime; }
    // Deletes a sequence; null is ignored.
    static void Kill(Sequence* sequence) { delete sequence; }

    virtual bool IsFixedSequence() { return false; }
    // The picture to show at `time` for an object moving in `direction`
    // (0..31); null for none.
    virtual Picture* PicAt(unsigned long time, int direction) = 0;
    // The conditions of the repeat nodes being run; null without any.
    virtual ConditionList* GetRepCondList() { return nullptr; }
    // Releases the innermost condition that waits to be continued.
    virtual void Continue() {}
    virtual void StopSounds() {}
    // The sequence this one was started from; a plain sequence has none.
    virtual Sequence* GetFather() { return nullptr; }
    virtual void Restart() {}

protected:
    unsigned long m_dwStartTime;
    ActiveObject* m_pActiveObject;
};

// One picture, whatever the time and direction.  The picture is not owned.
class FixedSequence : public Sequence {
public:
    FixedSequence(Picture* picture, ActiveObject* object) : Sequence(0, object), m_pPicture(picture) {}

    void Reinit(Picture* picture) { m_pPicture = picture; }
    bool IsFixedSequence() override { return true; }
    Picture* PicAt(unsigned long, int) override { return m_pPicture; }

private:
    Picture* m_pPicture;
};

// Nothing at all: one instance for the whole process, which objects share
// and never delete.
class EmptySequence : public Sequence {
public:
    static EmptySequence* GetTheEmptySequence();
    Picture* PicAt(unsigned long, int) override { return nullptr; }

private:
    EmptySequence() : Sequence(0, nullptr) {}
};
