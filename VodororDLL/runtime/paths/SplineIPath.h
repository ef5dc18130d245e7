#pragma once
// A motion description that jumps: each turn the object stands on the
// destination after the one it is approaching, as far as that destination
// fixes its coordinates, and releases the first condition of its sequence
// that waits for the path.  It does not move by itself.
//
// Archive form: the IPath part, then version 2 (accepted 1..2, per object
// while <= 1); no fields.
#include "VodororDLL/runtime/paths/IPath.h"

class SplineIPath : public IPath {
    DECLARE_SERIAL(SplineIPath)
public:
    SplineIPath() = default;

    // The time is not used.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionSplineIPath;
};
