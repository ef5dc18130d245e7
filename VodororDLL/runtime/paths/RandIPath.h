#pragma once
// A random walk: the object moves as a straight run does, and a description
// with a direction variance turns it at random now and then and steers it
// back toward its destination within that variance.
//
// Archive form: the IPath part, then version 2 (accepted 1..2, per object
// while <= 1); no fields.
#include "VodororDLL/runtime/paths/IPath.h"

class RandIPath : public IPath {
    DECLARE_SERIAL(RandIPath)
public:
    RandIPath() = default;

    // One step of the walk up to the time (0: the engine clock now): with a
    // direction variance a random turn (at most one step per 100 ms, drawn
    // with the C runtime's rand) and the steering; then the move, the
    // acceleration while there is one, and a new acceleration value when
    // the description varies it.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionRandIPath;
};
