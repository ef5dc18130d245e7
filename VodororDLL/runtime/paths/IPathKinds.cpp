// The plain motion-description kinds.
#include "VodororDLL/runtime/paths/IPathKinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

// Computes where an object stands for five kinds of motion, keeping all changing state in the
// adaptor because a description is shared. LinearIPath and GravIPath first move by the velocity
// already in force and then adjust it, so a change of speed or direction shows from the next call
// on. The other three ignore the time and take coordinates from a Position evaluated for the
// adaptor's object. Each kind archives the IPath part followed by a version word.
IMPLEMENT_SERIAL_VERSION(LinearIPath);
IMPLEMENT_SERIAL_VERSION(GravIPath);
IMPLEMENT_SERIAL_VERSION(ImmedIPath);
IMPLEMENT_SERIAL_VERSION(JoystickIPath);
IMPLEMENT_SERIAL_VERSION(KeyboardIPath);

IMPLEMENT_SERIAL(LinearIPath, IPath, 1)
IMPLEMENT_SERIAL(GravIPath, IPath, 1)
IMPLEMENT_SERIAL(ImmedIPath, IPath, 1)
IMPLEMENT_SERIAL(JoystickIPath, IPath, 1)
IMPLEMENT_SERIAL(KeyboardIPath, IPath, 1)

namespace {

constexpr short kKindVersion = 2;
constexpr short kKindOldest = 1;
constexpr short kKindPerObject = 1;

// The kinds' own part: a version word and no fields.
void SerializeKind(CArchive& ar, short& version) {
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, version, kKindVersion);
        return;
    }
    SerialInit::LoadVersion(ar, version, kKindPerObject, kKindOldest, kKindVersion);
}

// Puts the adaptor at the position's coordinates that are not free.
void TakePosition(ActIPath* ap, Position* position) {
    // The position is evaluated for an object, so without one the adaptor keeps its coordinates.
    if (!ap->m_pActiveObject) return;
    const CPoint32 p = position->GetPos(ap->m_pActiveObject);
    // Each axis is tested alone: with x free and y = 50, the adaptor keeps its x and moves to y
    // 50.
    if (p.x != Position::kFreeCoordinate) ap->m_nX = p.x;
    if (p.y != Position::kFreeCoordinate) ap->m_nY = p.y;
}

// Gives 1 for 0, a case Aim does not reach, since it passes only the longer distance after ruling
// out that both are 0.
int Sign(int64_t v) { return v < 0 ? -1 : 1; }

}  // namespace

// ---- LinearIPath -------------------------------------------------------------------

void LinearIPath::Init(ActIPath* ap, ActiveObject* object) {
    // Has to come first: it takes the first destination and sets the speed that Aim reads.
    IPath::Init(ap, object);
    // The start time, which is the engine clock when an object takes the
    // path; a path restarted at another time aims from that time.
    Aim(ap, ap->GetStartTime());
}

CPoint32 LinearIPath::PositionAt(ActIPath* ap, DWORD time) {
    time = TimeOrNow(time);
    Move(ap, time);
    // Comes after Move, so the time just passed is covered at the old speed.
    if (ap->m_nAccel != 0) Accelerate(ap, time);
    if (m_nAccelVar && m_pAccel) ChangeAccel(ap, time);
    Aim(ap, time);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void LinearIPath::Aim(ActIPath* ap, DWORD time) {
    // A free coordinate leaves no single point to aim at, so the current direction stays.
    if (!ap->m_bHasDest || !ap->m_pCurDest || ap->m_nDestX == Position::kFreeCoordinate ||
        ap->m_nDestY == Position::kFreeCoordinate)
        return;
    // Widened first, because the difference of two 32-bit coordinates can overflow 32 bits.
    const int64_t ex = static_cast<int64_t>(ap->m_nDestX) - ap->m_nX;
    const int64_t ey = static_cast<int64_t>(ap->m_nDestY) - ap->m_nY;
    const int64_t s = ap->m_nSpeed;
    // On the destination, or standing: no direction to take (a speed of 0
    // would give the zero vector, direction 0).
    if ((ex == 0 && ey == 0) || s == 0) return;
    int64_t vx = 0;
    int64_t vy = 0;
    // The longer axis gets the full speed and the other its share. For ex = 30, ey = -40 and s =
    // 100, vy is -100 and vx = -100 * 30 / -40 = 75. The divisor is the longer distance, hence not
    // 0.
    if (std::llabs(ex) > std::llabs(ey)) {
        vx = Sign(ex) * s;
        vy = ey * vx / ex;
    } else {
        vy = Sign(ey) * s;
        vx = vy * ex / ey;
    }
    const int direction = Path::CalcDirection(CPoint32(static_cast<int32_t>(vx), static_cast<int32_t>(vy)));
    // Leaving early keeps the axis times, and with them the sub-pixel progress of a straight run.
    if (direction == ap->m_nDirection) return;
    ap->m_nDirection = static_cast<short>(direction);
    ap->RecalcVSpeed();
    // No step is carried across a turn.
    ap->m_dwTimeX = ap->m_dwTimeY = time;
}

void LinearIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    SerializeKind(ar, sm_versionLinearIPath);
}

// ---- GravIPath ---------------------------------------------------------------------

CPoint32 GravIPath::PositionAt(ActIPath* ap, DWORD time) {
    time = TimeOrNow(time);
    Move(ap, time);
    const int64_t maxSpeed = ap->m_nMaxSpeed;
    const int64_t grav = ap->m_nGrav;
    // Falling is negative m_nVy, so its negation is the falling speed. The test for 0 also
    // protects the division by grav below.
    if (-static_cast<int64_t>(ap->m_nVy) < maxSpeed && grav != 0) {
        // A time before the last pull (a caller's clock going back) pulls nothing.
        const int64_t elapsed = std::max<int64_t>(0, static_cast<int32_t>(time - ap->m_dwTimeAccel));
        // Whole units of speed only: 50 ms at a gravity of 30 give 1500 / 1000 = 1.
        int64_t dv = elapsed * grav / 1000;
        // Cuts the pull to what is left below the maximum: at m_nVy = -95 and a maximum of 100, a
        // pull of 10 becomes 5.
        if (dv - ap->m_nVy > maxSpeed) dv = maxSpeed + ap->m_nVy;
        if (dv != 0) {
            ap->m_nVy = static_cast<int>(ap->m_nVy - dv);
            // Advances only by the time the whole units took. In the 50 ms example that is 1000 /
            // 30 = 33 ms, and the other 17 ms count toward the next pull; setting the time to now
            // would lose them.
            ap->m_dwTimeAccel += static_cast<DWORD>(dv * 1000 / grav);
            // Raises the speed to the falling speed but does not lower it.
            if (-static_cast<int64_t>(ap->m_nVy) > ap->m_nSpeed) ap->m_nSpeed = static_cast<short>(-ap->m_nVy);
            ap->m_nDirection = static_cast<short>(Path::CalcDirection(CPoint32(ap->m_nVx, ap->m_nVy)));
        }
    }
    return CPoint32(ap->m_nX, ap->m_nY);
}

void GravIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    SerializeKind(ar, sm_versionGravIPath);
}

// ---- ImmedIPath --------------------------------------------------------------------

CPoint32 ImmedIPath::PositionAt(ActIPath* ap, DWORD) {
    ActiveObject* object = ap->m_pActiveObject;
    Sequence* sequence = object ? object->GetSequence() : nullptr;
    // Evaluated anew on each call, so the object follows an initial position whose value changes.
    if (!ap->m_bHasDest && m_pIniPos && sequence && sequence->GetFather()) TakePosition(ap, m_pIniPos);
    CheckDestConditionList(ap);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void ImmedIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    SerializeKind(ar, sm_versionImmedIPath);
}

// ---- JoystickIPath, KeyboardIPath ------------------------------------------------------

namespace {

// The position of the destination not yet taken, when there is one.
void FollowNextDestination(ActIPath* ap, CObList& destinations) {
    // Reads the destination without advancing m_posNextDest, so the next call evaluates the same
    // one again.
    if (ap->m_posNextDest) TakePosition(ap, static_cast<Position*>(destinations.GetAt(ap->m_posNextDest)));
}

}  // namespace

CPoint32 JoystickIPath::PositionAt(ActIPath* ap, DWORD) {
    FollowNextDestination(ap, m_Destinations);
    CheckDestConditionList(ap);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void JoystickIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    SerializeKind(ar, sm_versionJoystickIPath);
}

CPoint32 KeyboardIPath::PositionAt(ActIPath* ap, DWORD) {
    FollowNextDestination(ap, m_Destinations);
    CheckDestConditionList(ap);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void KeyboardIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    SerializeKind(ar, sm_versionKeyboardIPath);
}
