// The jumping motion description.
#include "VodororDLL/runtime/paths/SplineIPath.h"

#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"

IMPLEMENT_SERIAL_VERSION(SplineIPath);

IMPLEMENT_SERIAL(SplineIPath, IPath, 1)

namespace {

constexpr short kSplineIPathVersion = 2;
constexpr short kSplineIPathOldest = 1;
constexpr short kSplineIPathPerObject = 1;

}  // namespace

CPoint32 SplineIPath::PositionAt(ActIPath* ap, DWORD) {
    // The destination not yet taken from the list, read again each turn (a
    // relative destination follows what it is relative to).
    if (ap->m_posNextDest && ap->m_pActiveObject) {
        const CPoint32 next =
            static_cast<Position*>(m_Destinations.GetAt(ap->m_posNextDest))->GetPos(ap->m_pActiveObject);
        if (next.x != Position::kFreeCoordinate) ap->m_nX = next.x;
        if (next.y != Position::kFreeCoordinate) ap->m_nY = next.y;
    }
    CheckDestConditionList(ap);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void SplineIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, sm_versionSplineIPath, kSplineIPathVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionSplineIPath, kSplineIPathPerObject, kSplineIPathOldest, kSplineIPathVersion);
}
