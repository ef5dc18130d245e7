#pragma once
// One moving picture on a page's drawing screen.  The runtime grows the
// class; the members here are those the script positions use.
#include <map>

#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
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

    // Kill callbacks and hit tests: the members the serializers and
    // conditions call (conditions family).  A kill callback gets its datum,
    // the dying object, whether the page's object map holds it and its entry
    // there.
    using KillCallback = void (*)(void* data, ActiveObject* dying, bool inMap,
                                  std::map<CString, ActiveObject*>::iterator entry);
    void SetKillCallback(KillCallback callback, void* data);
    void ClearKillCallback(KillCallback callback, void* data);
    // The object when (x, y) lies within its picture rectangle (byPixels 0)
    // or on its opaque pixels (byPixels 1); else null.
    ActiveObject* IsObjectAt_always(int x, int y, int byPixels);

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
