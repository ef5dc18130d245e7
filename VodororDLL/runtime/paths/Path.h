#pragma once
// Run-time paths: where one active object is at a given time.  A Path has a
// start time (0 for paths that do not move); ImmediatePath stands at one
// point; LinearPath runs from one point to another at a constant speed.
// RelativePath (RelativePath.h) and ActIPath (IPath.h) are the other kinds.
//
// Directions are 0..31 around the compass: 0 is +x, 8 is +y, 16 is -x and
// 24 is -y.  Times are engine-clock milliseconds.
#include "Platform/mfc/Object.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class IPath;

class Path : public CObject {
public:
    // The second argument is not kept: a kind that moves at a speed keeps
    // its own.
    Path(DWORD startTime, int) : m_dwStartTime(startTime) {}
    ~Path() override = default;
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // The position at the time (0: the engine clock now).
    virtual CPoint32 PositionAt(DWORD time) = 0;
    // The direction of motion at the time, 0..31.
    virtual int CurrentDirection(DWORD time) = 0;
    // Offers the path a new motion description.  0 when the path took it
    // over in place; 1 (this base) when the caller must build a new path.
    virtual int NewIPath(IPath* ipath, DWORD time);

    // The direction 0..31 of a vector; 0 for the zero vector.
    static int CalcDirection(CPoint32 v);

    void Kill() { delete this; }
    static void Kill(Path* path) { delete path; }

protected:
    DWORD m_dwStartTime;
};

// Stands at one point and does not move.
class ImmediatePath : public Path {
public:
    ImmediatePath(int x, int y) : Path(0, 0), m_nX(x), m_nY(y) {}

    CPoint32 PositionAt(DWORD time) override;
    // Always 0.
    int CurrentDirection(DWORD time) override;

protected:
    int m_nX;
    int m_nY;
};

// Runs from one point to another at `speed` pixels per second along the
// major axis of the move, and stays at the target.
class LinearPath : public Path {
public:
    LinearPath(DWORD startTime, int speed, CPoint32 from, CPoint32 to);

    // The position never goes back: a time earlier than one already asked
    // for answers that later time's position.
    CPoint32 PositionAt(DWORD time) override;
    // The direction from the start point to the target.
    int CurrentDirection(DWORD time) override;

protected:
    int m_nSpeed;  // pixels per second along the major axis
    CPoint32 m_From;
    CPoint32 m_To;
    int m_nDirection;
    DWORD m_dwLastTime = 0;  // the latest time asked for, once m_bAsked
    bool m_bAsked = false;
};
