#pragma once
// Script positions and pairs.  A Position is a target of an active object:
// two script numbers, each absolute, relative to the object or to the object
// of its father sequence, or free (any coordinate).  A Pair is two 16-bit
// numbers.
//
// Archive forms (little-endian; each class writes its version word once per
// archive, and an archive written at or below the per-object limit carries
// it before every object of the class):
//   Position  version 2 (accepted 1..2, per object while <= 1); the x value
//             and the y value (Value objects of any kind, or null; each a
//             new object, since the position owns them), the x kind and the
//             y kind (32-bit)
//   Pair      version 2 (accepted 1..2, per object while <= 1); first and
//             second (16-bit signed)
#include <cstdint>

#include "Platform/mfc/Archive.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class ActiveObject;
class Value;

class Position : public DObject {
    DECLARE_SERIAL(Position)
public:
    // How a coordinate is meant.  A kind outside 0..3 (a damaged archive)
    // counts as absolute.
    enum AbsRel : int32_t {
        kAbsolute = 0,  // the value
        kRelative = 1,  // the object's own current coordinate plus the value
        kFather = 2,    // the coordinate of the father sequence's object plus the value; absolute without one
        kFree = 3,      // any coordinate: kFreeCoordinate
    };
    static constexpr int32_t kFreeCoordinate = 2147483647;

    // Takes both values over (null counts as 0).
    Position(Value* x, Value* y, AbsRel xKind, AbsRel yKind);
    ~Position() override;
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    // The target for the object now, its values evaluated for the page of
    // the object's screen.
    CPoint32 GetPos(ActiveObject* object);
    // The arrival test of an object that has just moved by (dx, dy) to
    // (x, y): 1 when it has reached or passed the target, within 3 pixels of
    // the line it moves on; the step then becomes the remaining distance to
    // the target (only the constrained coordinate's when the other is free).
    // Without any step both constrained coordinates must be within 3 pixels.
    int CheckPos(ActiveObject* object, LONG x, LONG y, LONG& dx, LONG& dy);

    AbsRel GetXKind() const { return m_eXKind; }
    AbsRel GetYKind() const { return m_eYKind; }

    void Serialize(CArchive& ar) override;

    static short sm_versionPosition;

protected:
    Position() = default;

    Value* m_pX = nullptr;
    Value* m_pY = nullptr;
    AbsRel m_eXKind = kAbsolute;
    AbsRel m_eYKind = kAbsolute;
};

class Pair : public DObject {
    DECLARE_SERIAL(Pair)
public:
    Pair(short first, short second) : m_sFirst(first), m_sSecond(second) {}
    ~Pair() override = default;

    short GetFirst() const { return m_sFirst; }
    short GetSecond() const { return m_sSecond; }

    void Serialize(CArchive& ar) override;

    static short sm_versionPair;

protected:
    Pair() = default;

    short m_sFirst = 0;
    short m_sSecond = 0;
};
