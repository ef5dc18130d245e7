#pragma once
// A run-time path at a fixed offset from another active object: scripted
// objects, buttons and texts placed relative to an object follow it.  While
// the other object lives, the position is the offset plus where the other
// object's path is at the same time; once it has died, the offset alone.
// The path learns of the death through a kill callback it registers on the
// other object, and removes that callback when it dies first.
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

class RelativePath : public ImmediatePath {
public:
    // `other` may be null: the path then stands at (x, y).
    RelativePath(int x, int y, ActiveObject* other);
    ~RelativePath() override;

    // The offset plus the other object's path position at the time ((0, 0)
    // for an object without a path, as such an object stands).  A path
    // asked again while it asks the other object (objects relative to each
    // other in a ring) answers the offset alone.  CurrentDirection is 0 and
    // NewIPath 1, as for every fixed point.
    CPoint32 PositionAt(DWORD time) override;

    // The object followed; null once it has died.
    ActiveObject* GetOther() const { return m_pOther; }

    // The other object's kill callback: forgets it when it is the one dying.
    static void staticKillCallback(void* self, ActiveObject* dying, bool inMap, ActiveObject::PageIterator entry);

protected:
    ActiveObject* m_pOther;  // not owned
    bool m_bAsking = false;  // inside PositionAt, asking the other object
};
