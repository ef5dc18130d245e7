// The random-walk motion description.
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"

// Advances an object's walk by one step per call: the optional turn, the move and the speed
// changes work in sequence on the state in ap, whose coordinates are then the answer.
IMPLEMENT_SERIAL_VERSION(RandIPath);

IMPLEMENT_SERIAL(RandIPath, IPath, 1)

namespace {

constexpr short kRandIPathVersion = 2;
constexpr short kRandIPathOldest = 1;
constexpr short kRandIPathPerObject = 1;

}  // namespace

CPoint32 RandIPath::PositionAt(ActIPath* ap, DWORD time) {
    // Resolved once, so that all the steps below work with the same moment when the caller passes
    // 0.
    time = TimeOrNow(time);
    if (m_pDirVar) ChangeDir(ap, time);
    Move(ap, time);
    if (ap->m_nAccel != 0) Accelerate(ap, time);
    if (m_nAccelVar && m_pAccel) ChangeAccel(ap, time);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void RandIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, sm_versionRandIPath, kRandIPathVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionRandIPath, kRandIPathPerObject, kRandIPathOldest, kRandIPathVersion);
}
