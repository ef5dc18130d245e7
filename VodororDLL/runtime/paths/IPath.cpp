// Archived motion descriptions: settings, destinations, the motion steps the
// kinds share, and the run-time adaptor of one object.
#include "VodororDLL/runtime/paths/IPath.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "Platform/kernel/Random.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

IMPLEMENT_SERIAL_VERSION(IPath);

// IPath is abstract: an archive that names the class itself is refused.
CObject* IPath::CreateObject() {
    VuzMessageBox("Object of pure virtual class IPath in archive");
    AfxThrowUserException();
}
AFX_IMPLEMENT_RUNTIMECLASS(IPath, DObject, 1, IPath::CreateObject)
[[maybe_unused]] CArchive& operator>>(CArchive& ar, IPath*& pOb) {
    pOb = static_cast<IPath*>(ar.ReadObject(RUNTIME_CLASS(IPath)));
    return ar;
}

// Each index is one of 32 directions: 0 is (4, 0), 8 is (0, 4), 16 is (-4, 0) and 24 is (0, -4).
// The larger entry of a pair is 4 in size, so an object covers its full speed along the major
// axis, and on a diagonal such as index 4 along both. No index has 0 in both tables.
const int IPath::offsetfactorx[32] = {4,  4,  4,  4,  4,  3,  2,  1,  0, -1, -2, -3, -4, -4, -4, -4,
                                      -4, -4, -4, -4, -4, -3, -2, -1, 0, 1,  2,  3,  4,  4,  4,  4};
const int IPath::offsetfactory[32] = {0, 1,  2,  3,  4,  4,  4,  4,  4,  4,  4,  4,  4,  3,  2,  1,
                                      0, -1, -2, -3, -4, -4, -4, -4, -4, -4, -4, -4, -4, -3, -2, -1};

namespace {

constexpr short kIPathVersion = 4;
constexpr short kIPathOldest = 3;
constexpr short kIPathPerObject = 3;

// How far off the line of its step an object may pass a destination and
// still arrive, in pixels.
constexpr int64_t kArrivalTolerance = 3;

// Whether a step reaches a destination along one axis: e is the distance
// left, step the move.  Reached once the step ends on it, passes it, or
// stops one pixel short.
bool ReachedAlong(int64_t e, int64_t step) { return e * (e - step) <= 1; }

// Clamps instead of cutting off the high bits: 40000 becomes 32767, where a plain cast would give
// a negative speed.
short ToShort(int64_t v) {
    return static_cast<short>(
        std::clamp<int64_t>(v, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
}

// A signed time difference; the engine clock wraps.
int64_t Elapsed(DWORD now, DWORD since) { return static_cast<int32_t>(now - since); }

// The time passed since a stamp; none when the caller's time is earlier, so
// that a path never runs backwards.
int64_t Passed(DWORD now, DWORD since) { return std::max<int64_t>(0, Elapsed(now, since)); }

}  // namespace

// ---- IPath: settings -----------------------------------------------------------

IPath::IPath() = default;

IPath::~IPath() {
    DeleteDestinations();
    DObject::Kill(m_pIniPos);
    DObject::Kill(m_pIniSpeed);
    DObject::Kill(m_pSpeedVar);
    DObject::Kill(m_pAccel);
    DObject::Kill(m_pDirVar);
    DObject::Kill(m_pIniDir);
    DObject::Kill(m_pName);
}

void IPath::DeleteDestinations() {
    for (POSITION pos = m_Destinations.GetHeadPosition(); pos;)
        DObject::Kill(static_cast<Position*>(m_Destinations.GetNext(pos)));
    // The list holds bare pointers. They must go once their objects are killed, because Serialize
    // fills the same list again.
    m_Destinations.RemoveAll();
}

const char* IPath::GetName() const { return m_pName ? static_cast<const char*>(*m_pName) : ""; }

// A path without a name is entered under the empty string, so of several such paths the map keeps
// the one added last.
void IPath::AddIntoMap(CMapStringToPtr* map) { map->SetAt(GetName(), this); }

void IPath::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionIPath, kIPathVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionIPath, kIPathPerObject, kIPathOldest, kIPathVersion);
    Replace(m_pName, StringPool::LoadOwnedName(ar));
    // The path owns its destinations and settings: null or new objects only.
    DeleteDestinations();
    while (CObject* destination = ar.ReadOwnedObject(RUNTIME_CLASS(Position))) m_Destinations.AddTail(destination);
    // The reads follow the order of the archive, with m_nAccelVar between two objects. Moving one
    // of them would make every later field read the wrong data.
    Replace(m_pIniPos, static_cast<Position*>(ar.ReadOwnedObject(RUNTIME_CLASS(Position))));
    Replace(m_pIniSpeed, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value))));
    Replace(m_pSpeedVar, static_cast<Pair*>(ar.ReadOwnedObject(RUNTIME_CLASS(Pair))));
    Replace(m_pAccel, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value))));
    ar >> m_nAccelVar;
    Replace(m_pDirVar, static_cast<Pair*>(ar.ReadOwnedObject(RUNTIME_CLASS(Pair))));
    Replace(m_pIniDir, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value))));
    ar >> m_bDirKeep >> m_nDirKeep >> m_bGrav >> m_nGrav >> m_bMaxSpeed >> m_nMaxSpeed >> m_bNostop;
}

// ---- IPath: motion -------------------------------------------------------------

Page* IPath::PageOf(ActIPath* ap) {
    // Null when the object or its screen is missing. Move checks for that; Init and ChangeAccel
    // hand the null on to GetValue.
    ActiveObject* object = ap->m_pActiveObject;
    LiveScreen* screen = object ? object->GetScreen() : nullptr;
    return screen ? screen->GetPage() : nullptr;
}

// Zero stands for "now", so it cannot be passed as a real clock value.
DWORD IPath::TimeOrNow(DWORD time) { return time ? time : animTimeGetTime(); }

int IPath::CurrentDirection(ActIPath* ap, DWORD) { return ap->m_nDirection; }

// A setting the path does not have leaves the value in ap as it was. After NewIPath an object
// therefore goes on with its former speed, direction or place unless the new path names its own.
void IPath::Init(ActIPath* ap, ActiveObject* object) {
    Page* page = PageOf(ap);
    if (m_pIniSpeed) ap->m_nSpeed = static_cast<short>(m_pIniSpeed->GetValue(page));
    if (m_pIniPos && object) {
        const CPoint32 start = m_pIniPos->GetPos(object);
        ap->m_nX = start.x;
        ap->m_nY = start.y;
    }
    // A direction outside 0..31 (a script value) is taken modulo 32.
    if (m_pIniDir) ap->m_nDirection = static_cast<short>(m_pIniDir->GetValue(page) & 31);
    if (m_pAccel) ap->m_nAccel = static_cast<short>(m_pAccel->GetValue(page));
    if (m_bDirKeep) ap->m_nDirKeep = m_nDirKeep;
    if (m_bGrav) ap->m_nGrav = m_nGrav;
    if (m_bMaxSpeed) ap->m_nMaxSpeed = m_nMaxSpeed;

    ap->m_pCurDest = nullptr;
    // Needs the speed and direction set above, since both axis speeds are derived from them.
    ap->RecalcVSpeed();
    ap->m_bHasDest = 0;
    ap->m_posNextDest = m_Destinations.GetHeadPosition();

    // All clocks begin at the start time and not at the present, so the first Move also covers the
    // time passed since then. NewIPath must set the start time before it calls Init.
    const DWORD start = ap->GetStartTime();
    ap->m_dwTimeX = ap->m_dwTimeY = ap->m_dwTimeDir = ap->m_dwTimeAccel = ap->m_dwTimeAccelChange = start;
    NextDest(ap, start);
}

// Answers 1 when another destination has become current, 0 when there is none. A path without
// destinations is left before the stop below, so it flies on with its speed unchanged.
int IPath::NextDest(ActIPath* ap, DWORD) {
    if (m_Destinations.IsEmpty()) return 0;
    // The list is used up: the object stops here, unless m_bNostop lets it fly on in its last
    // direction.
    if (!ap->m_posNextDest) {
        ap->m_bHasDest = 0;
        if (!m_bNostop) {
            ap->m_nSpeed = 0;
            ap->m_nVx = 0;
            ap->m_nVy = 0;
        }
        return 0;
    }
    ap->m_bHasDest = 1;
    ap->m_pCurDest = static_cast<Position*>(m_Destinations.GetNext(ap->m_posNextDest));
    // The destination is worked out once, as it becomes current. Without an object both
    // coordinates are free, which CheckDest takes as reached at once.
    const CPoint32 dest = ap->m_pActiveObject ? ap->m_pCurDest->GetPos(ap->m_pActiveObject)
                                              : CPoint32(Position::kFreeCoordinate, Position::kFreeCoordinate);
    ap->m_nDestX = dest.x;
    ap->m_nDestY = dest.y;
    return 1;
}

// Answers 1 when the step arrives at the current destination. The step is then cut to end exactly
// on it, unless m_bNostop lets the object pass through at full stride.
int IPath::CheckDest(ActIPath* ap, LONG& dx, LONG& dy) {
    const bool xFree = ap->m_nDestX == Position::kFreeCoordinate;
    const bool yFree = ap->m_nDestY == Position::kFreeCoordinate;
    if (xFree && yFree) return 1;
    // In 64 bits: distances between 32-bit coordinates and their products
    // do not fit 32.
    const int64_t ex = static_cast<int64_t>(ap->m_nDestX) - ap->m_nX;
    const int64_t ey = static_cast<int64_t>(ap->m_nDestY) - ap->m_nY;
    const int64_t sx = dx;
    const int64_t sy = dy;
    const bool clip = !m_bNostop;
    if (yFree) {
        // With 10 pixels left, a step of 12 arrives (10 * -2 is not above 1) and a step of 8 does
        // not (10 * 2). The other axis has no goal and keeps its full step.
        if (!ReachedAlong(ex, sx)) return 0;
        if (clip) dx = static_cast<LONG>(ex);
        return 1;
    }
    if (xFree) {
        if (!ReachedAlong(ey, sy)) return 0;
        if (clip) dy = static_cast<LONG>(ey);
        return 1;
    }
    // The axis with the longer step decides arrival, and the other must lie near the line. For a
    // step of (8, 4) and a distance of (6, 3), the line gives 4 * 6 / 8 = 3, which is 0 off, so it
    // arrives; for (6, 9) it is 6 off and does not. The longer step is never 0, so the divisions
    // hold; equal steps, which may both be 0, divide by nothing.
    const int64_t ax = std::llabs(sx);
    const int64_t ay = std::llabs(sy);
    if (ax > ay) {
        if (!ReachedAlong(ex, sx) || std::llabs(sy * ex / sx - ey) > kArrivalTolerance) return 0;
    } else if (ax < ay) {
        if (!ReachedAlong(ey, sy) || std::llabs(sx * ey / sy - ex) > kArrivalTolerance) return 0;
    } else if (!ReachedAlong(ey, sy) || std::llabs(ex) > kArrivalTolerance || std::llabs(ey) > kArrivalTolerance) {
        return 0;
    }
    if (clip) {
        dx = static_cast<LONG>(ex);
        dy = static_cast<LONG>(ey);
    }
    return 1;
}

// Releases just the first condition still waiting for the path; further waiting ones stay as they
// are.
void IPath::CheckDestConditionList(ActIPath* ap) {
    ActiveObject* object = ap->m_pActiveObject;
    Sequence* sequence = object ? object->GetSequence() : nullptr;
    ConditionList* conditions = sequence ? sequence->GetRepCondList() : nullptr;
    if (!conditions) return;
    for (POSITION pos = conditions->GetHeadPosition(); pos;) {
        Condition* condition = conditions->GetNext(pos);
        if (condition && condition->m_bWaitPath) {
            condition->m_bWaitPath = 0;
            return;
        }
    }
}

// The speed is in pixels per second along the major axis; 4000 is 1000 ms times the table's 4. At
// speed 100 in direction 2, which is (4, 2), 50 ms give dx = 5 and dy = 2, the half pixel being
// cut off.
int IPath::Move(ActIPath* ap, DWORD now) {
    const int64_t s = ap->m_nSpeed;
    const int d = ap->m_nDirection & 31;
    const int fx = offsetfactorx[d];
    const int fy = offsetfactory[d];
    // In 64 bits: a long time at a high speed passes 32 bits.
    const auto step = [&](DWORD since, int factor) {
        return static_cast<LONG>(Passed(now, since) * factor * s / 4000);
    };
    LONG dx = step(ap->m_dwTimeX, fx);
    LONG dy = step(ap->m_dwTimeY, fy);

    // One step may use up several destinations. The position changes only further down, so each is
    // measured from the same starting point. Every pass takes one from the list, which bounds the
    // loop.
    while (ap->m_bHasDest) {
        if (!CheckDest(ap, dx, dy)) break;
        if (!NextDest(ap, now)) {
            // NextDest has cleared m_bHasDest by now, so this loop is not entered again and the
            // wait is released once per run of the path.
            CheckDestConditionList(ap);
            break;
        }
    }

    // Read again because NextDest may have set the speed to 0, which must not become a divisor
    // below.
    const int64_t speedNow = ap->m_nSpeed;
    const auto apply = [&](LONG delta, int factor, DWORD& time, int& coordinate) {
        // A clock moves on only by the time its whole pixels took. In the example above dy = 2
        // uses 2 * 4000 / 100 / 2 = 40 of the 50 ms, and the other 10 count for the next step.
        // With no whole pixel the clock stays, so slow motion still adds up.
        if (delta == 0) return;
        if (speedNow != 0 && factor != 0)
            time += static_cast<DWORD>(static_cast<int64_t>(delta) * 4000 / speedNow / factor);
        else
            time = now;
        coordinate = static_cast<int>(static_cast<int64_t>(coordinate) + delta);
    };
    apply(dx, fx, ap->m_dwTimeX, ap->m_nX);
    apply(dy, fy, ap->m_dwTimeY, ap->m_nY);
    // An axis without speed keeps its clock at the present. Otherwise the time it stood still
    // would turn into a jump once it gets a speed.
    if (ap->m_nVx == 0) ap->m_dwTimeX = now;
    if (ap->m_nVy == 0) ap->m_dwTimeY = now;
    ap->m_nLastStep = static_cast<int>(std::max(std::llabs(dx), std::llabs(dy)));

    if (s != 0) {
        // The time until the next whole pixel on each axis, so that the page
        // turns again then.  A pixel takes 4000 / |s| / |entry| ms whatever
        // the signs; an axis already due asks for no wait.
        const auto untilNextPixel = [&](int factor, DWORD time) -> DWORD {
            if (factor == 0) return 0xFFFFFFFF;
            // At speed 100 and entry 4 a pixel takes 10 ms; with the axis clock 3 ms behind, 7 ms
            // remain.
            const int64_t wait = 4000 / std::llabs(s) / std::abs(factor) + Elapsed(time, now);
            return wait > 0 ? static_cast<DWORD>(wait) : 0;
        };
        const DWORD wait = std::min(untilNextPixel(fx, ap->m_dwTimeX), untilNextPixel(fy, ap->m_dwTimeY));
        if (Page* page = PageOf(ap)) page->SetMaxWait(wait);
    }
    return 0;
}

void IPath::Accelerate(ActIPath* ap, DWORD now) {
    const int64_t a = ap->m_nAccel;
    // The maximum ends further gain but does not cap a single gain: with a maximum of 100, speed
    // 95 and a gain of 10 give 105, and the next call stops here.
    if (ap->m_nSpeed >= ap->m_nMaxSpeed && a >= 0) return;
    if (a == 0) {
        // Time without acceleration must not count once ChangeAccel draws another value.
        ap->m_dwTimeAccel = now;
        return;
    }
    const int64_t dv = Passed(now, ap->m_dwTimeAccel) * a / 1000;
    if (dv == 0) return;
    int64_t speed = ap->m_nSpeed + dv;
    // Only the time that made whole units of speed is used up. With an acceleration of 30, 50 ms
    // give 1 unit and move the clock by 33 ms, leaving 17.
    ap->m_dwTimeAccel += static_cast<DWORD>(dv * 1000 / a);
    if (m_pSpeedVar)
        speed = std::clamp<int64_t>(speed, m_pSpeedVar->GetFirst(),
                                    std::max(m_pSpeedVar->GetFirst(), m_pSpeedVar->GetSecond()));
    ap->m_nSpeed = ToShort(speed);
    ap->RecalcVSpeed();
}

// m_nAccelVar acts as a rate per second: at 2 the first new value is drawn 500 ms after the start,
// at 0 none ever is.
void IPath::ChangeAccel(ActIPath* ap, DWORD now) {
    if (!m_pAccel) return;
    // The reference time stays the start: once the first period has passed,
    // the value is drawn again at every call.
    if (Elapsed(now, ap->m_dwTimeAccelChange) * m_nAccelVar / 1000 != 0)
        ap->m_nAccel = static_cast<short>(m_pAccel->GetValue(PageOf(ap)));
}

// Works in two stages: a random turn by one index, then steering, which pulls the result into a
// band around the direction of the destination.
void IPath::ChangeDir(ActIPath* ap, DWORD now) {
    int direction = ap->m_nDirection;
    const int64_t sinceTurn = Elapsed(now, ap->m_dwTimeDir);
    if (sinceTurn >= 100) {
        const unsigned periods = static_cast<unsigned>(sinceTurn / 100);
        const unsigned r = static_cast<unsigned>(platform::crt::rand());
        // The longer the last turn is past, the likelier the next. With m_nDirKeep at 4, 500 ms
        // give a remainder of 0 to 4 and no turn, while 1000 ms give 0 to 9 and a turn for 5 to 9.
        // The clock restarts only when a turn happens.
        if (static_cast<int64_t>(r % periods) > ap->m_nDirKeep) {
            ap->m_dwTimeDir = now;
            direction += (platform::crt::rand() & 2) ? 1 : -1;
        }
    }
    if (ap->m_bHasDest && ap->m_pCurDest && m_pDirVar) {
        // A free coordinate of the destination does not steer.
        const int64_t ex =
            ap->m_nDestX == Position::kFreeCoordinate ? 0 : static_cast<int64_t>(ap->m_nDestX) - ap->m_nX;
        const int64_t ey =
            ap->m_nDestY == Position::kFreeCoordinate ? 0 : static_cast<int64_t>(ap->m_nDestY) - ap->m_nY;
        const int target =
            Path::CalcDirection(CPoint32(static_cast<int32_t>(std::clamp<int64_t>(ex, INT32_MIN + 1, INT32_MAX)),
                                         static_cast<int32_t>(std::clamp<int64_t>(ey, INT32_MIN + 1, INT32_MAX))));
        // Closer than the last step the band is dropped and the object heads straight for the
        // destination, as it could otherwise miss it.
        if (std::max(std::llabs(ex), std::llabs(ey)) < ap->m_nLastStep) {
            direction = target;
        } else {
            const int first = m_pDirVar->GetFirst();
            const int second = m_pDirVar->GetSecond();
            // How far the target lies ahead, 0 to 31; above 16 it is nearer the other way round.
            // With a pair of -3 and 3, target 20 and direction 10 give 10, more than 3, so the
            // direction becomes 17. Target 10 and direction 17 give 25, less than 29, so it
            // becomes 13.
            const int diff = ((target - direction) % 32 + 32) % 32;
            if (diff <= 16 && diff > -first)
                direction = target + first;
            else if (diff > 16 && diff < 32 - second)
                direction = target + second;
        }
    }
    // The stages above can leave 0..31 on either side: -1 becomes 31 and 32 becomes 0.
    direction = ((direction % 32) + 32) % 32;
    if (direction != ap->m_nDirection) {
        ap->m_nDirection = static_cast<short>(direction);
        ap->RecalcVSpeed();
    }
}

// ---- ActIPath --------------------------------------------------------------------

ActIPath::ActIPath(ActiveObject* object, IPath* ipath, DWORD startTime)
    : Path(startTime, 0),
      m_dwTimeX(startTime),
      m_dwTimeY(startTime),
      m_dwTimeDir(startTime),
      m_dwTimeAccel(startTime),
      m_dwTimeAccelChange(startTime),
      m_pActiveObject(object),
      m_pIPath(ipath) {
    // Comes after the initializers because Init reads the object and the start time from this
    // adaptor.
    if (m_pIPath) m_pIPath->Init(this, object);
}

CPoint32 ActIPath::PositionAt(DWORD time) {
    if (!m_pIPath) return CPoint32(m_nX, m_nY);
    return m_pIPath->PositionAt(this, time ? time : animTimeGetTime());
}

int ActIPath::CurrentDirection(DWORD time) {
    if (!m_pIPath) return m_nDirection;
    return m_pIPath->CurrentDirection(this, time ? time : animTimeGetTime());
}

int ActIPath::NewIPath(IPath* ipath, DWORD time) {
    // The former path is let go without being deleted.
    m_pIPath = ipath;
    m_dwStartTime = time ? time : animTimeGetTime();
    if (m_pIPath) m_pIPath->Init(this, m_pActiveObject);
    return 0;
}

// Must follow each change of speed or direction, because Move looks at these values to tell
// whether an axis stands still. Speed 10 in direction 1, which is (4, 1), gives 10 and 2.
void ActIPath::RecalcVSpeed() {
    const int d = m_nDirection & 31;
    // Truncated toward zero: the major component is exactly +-speed.
    m_nVx = IPath::offsetfactorx[d] * m_nSpeed / 4;
    m_nVy = IPath::offsetfactory[d] * m_nSpeed / 4;
}
