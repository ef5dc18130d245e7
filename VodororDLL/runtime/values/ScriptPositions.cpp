// Script positions (target and arrival test of active objects) and pairs.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"

#include <cstdlib>
#include <utility>

#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

IMPLEMENT_SERIAL_VERSION(Position);
IMPLEMENT_SERIAL_VERSION(Pair);

IMPLEMENT_SERIAL(Position, DObject, 1)
IMPLEMENT_SERIAL(Pair, DObject, 1)

namespace {

constexpr short kPositionVersion = 2;
constexpr short kPositionOldest = 1;
constexpr short kPositionPerObject = 1;
constexpr short kPairVersion = 2;
constexpr short kPairOldest = 1;
constexpr short kPairPerObject = 1;

// How far off the line of its step an object may pass its target and still
// arrive, in pixels.
constexpr int64_t kPositionArrivalTolerance = 3;

// Whether a and b are both positive or both negative: (a x b) > 0 without
// the product, which may not fit 64 bits.
bool SameSide(int64_t a, int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// The object that the father sequence of the object's sequence drives.
ActiveObject* FatherObject(ActiveObject* object) {
    Sequence* sequence = object->GetSequence();
    Sequence* father = sequence ? sequence->GetFather() : nullptr;
    return father ? father->GetActiveObject() : nullptr;
}

}  // namespace

Position::Position(Value* x, Value* y, AbsRel xKind, AbsRel yKind)
    : m_pX(x), m_pY(y), m_eXKind(xKind), m_eYKind(yKind) {}

Position::~Position() {
    DObject::Kill(m_pX);
    DObject::Kill(m_pY);
}

CPoint32 Position::GetPos(ActiveObject* object) {
    LiveScreen* screen = object->GetScreen();
    Page* page = screen ? screen->GetPage() : nullptr;
    // Each coordinate's value is evaluated once (a random value draws anew).
    const auto coordinate = [&](Value* value, AbsRel kind, int32_t CPoint32::*axis) -> int32_t {
        if (kind == kFree) return kFreeCoordinate;
        const int64_t offset = value ? value->GetValue(page) : 0;
        int64_t base = 0;
        if (kind == kRelative) {
            base = object->GetCurrentPosition().*axis;
        } else if (kind == kFather) {
            if (ActiveObject* father = FatherObject(object)) base = father->GetCurrentPosition().*axis;
        }
        // Sums beyond 32 bits wrap as the 32-bit coordinates do.
        return static_cast<int32_t>(base + offset);
    };
    const int32_t x = coordinate(m_pX, m_eXKind, &CPoint32::x);
    const int32_t y = coordinate(m_pY, m_eYKind, &CPoint32::y);
    return CPoint32(x, y);
}

int Position::CheckPos(ActiveObject* object, LONG x, LONG y, LONG& dx, LONG& dy) {
    const bool xFree = m_eXKind == kFree;
    const bool yFree = m_eYKind == kFree;
    if (xFree && yFree) return 1;
    const CPoint32 target = GetPos(object);
    const int64_t rx = static_cast<int64_t>(target.x) - x;
    const int64_t ry = static_cast<int64_t>(target.y) - y;
    const int64_t stepX = dx;
    const int64_t stepY = dy;

    if (yFree) {
        if (SameSide(stepX + rx, rx)) return 0;  // not yet crossed
        dx = static_cast<LONG>(rx);
        return 1;
    }
    if (xFree) {
        if (SameSide(stepY + ry, ry)) return 0;
        dy = static_cast<LONG>(ry);
        return 1;
    }
    if (stepX == 0 && stepY == 0) {
        // No step to measure a crossing by: arrived when close enough.
        if (std::llabs(rx) > kPositionArrivalTolerance || std::llabs(ry) > kPositionArrivalTolerance) return 0;
    } else if (std::llabs(stepX) > std::llabs(stepY)) {
        // Mostly horizontal: crossed in x, and where the step's line crosses
        // the target's x it passes the target's y closely enough.
        if (SameSide(stepX + rx, rx)) return 0;
        if (std::llabs(y + stepY * rx / stepX - target.y) > kPositionArrivalTolerance) return 0;
    } else {
        if (SameSide(stepY + ry, ry)) return 0;
        if (std::llabs(x + stepX * ry / stepY - target.x) > kPositionArrivalTolerance) return 0;
    }
    dx = static_cast<LONG>(rx);
    dy = static_cast<LONG>(ry);
    return 1;
}

void Position::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionPosition, kPositionVersion);
        ar.WriteObject(m_pX);
        ar.WriteObject(m_pY);
        ar << static_cast<LONG>(m_eXKind) << static_cast<LONG>(m_eYKind);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionPosition, kPositionPerObject, kPositionOldest, kPositionVersion);
    // The position owns its values: null or new objects.
    DObject::Kill(std::exchange(m_pX, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
    DObject::Kill(std::exchange(m_pY, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
    LONG xKind = 0;
    LONG yKind = 0;
    ar >> xKind >> yKind;
    m_eXKind = static_cast<AbsRel>(xKind);
    m_eYKind = static_cast<AbsRel>(yKind);
}

void Pair::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionPair, kPairVersion);
        ar << m_sFirst << m_sSecond;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionPair, kPairPerObject, kPairOldest, kPairVersion);
    ar >> m_sFirst >> m_sSecond;
}
