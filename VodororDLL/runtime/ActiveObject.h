#pragma once
// One moving picture on a page's drawing screen.  The runtime grows the
// class; the members here are those the script positions use.
#include "Platform/mfc/Object.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class IPath;
class LiveScreen;
class Sequence;

class ActiveObject : public CObject {
public:
    ActiveObject(LiveScreen* screen, short zOrder);
    ~ActiveObject() override;
    ActiveObject(const ActiveObject&) = delete;
    ActiveObject& operator=(const ActiveObject&) = delete;

    // The screen the object is drawn on.
    LiveScreen* GetScreen() const { return m_pScreen; }
    // The object's sequence, which it owns.
    Sequence* GetSequence() const { return m_pSequence; }
    // Deletes the previous sequence and takes the new one.
    void SetSequence(Sequence* sequence);
    // Moves the object to the point within `duration` ms (0: at once).
    void MoveTo(CPoint32 target, int duration);
    // The object's current position on its page.
    CPoint32 GetCurrentPosition();

    // Used by the node sequences: the end of the object, the mirror mode
    // its sequence hands it each turn, its z-order, a new compiled path (the
    // engine clock's now), and its path's direction (0..31) at a time.
    void SetKillflag(int flag);
    void SetMirrorMode(short mode);
    short GetZOrder() const;
    void SetIPath(IPath* path);
    int CurrentDirection(unsigned long time);

protected:
    LiveScreen* m_pScreen = nullptr;
    Sequence* m_pSequence = nullptr;
    CPoint32 m_DrawnPos;
};
