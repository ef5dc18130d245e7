// Run-time paths: the direction of a vector, a fixed point and a straight
// run at constant speed.
#include "VodororDLL/runtime/paths/Path.h"

#include <cstdint>
#include <cstdlib>

#include "Sources/TraceLog.h"

int Path::NewIPath(IPath*, DWORD) { return 1; }

int Path::CalcDirection(CPoint32 v) {
    // In 64 bits: the absolute value of the most negative coordinate and
    // its product with 8 do not fit 32.
    const int64_t ax = std::llabs(static_cast<int64_t>(v.x));
    const int64_t ay = std::llabs(static_cast<int64_t>(v.y));
    if (ax == 0 && ay == 0) return 0;
    // The step 0..8 within the first quarter, from +x (0) through the
    // diagonal (4) to +y (8); divisions truncate toward zero.
    int64_t a = ax > ay ? (ay * 8 / ax + 1) / 2 : 8 - (ax * 8 / ay + 1) / 2;
    // Mirrored into the quarter of the vector.
    if (v.x < 0) a = 16 - a;
    if (v.y < 0) a = 32 - a;
    return static_cast<int>(a & 31);
}

// ---- ImmediatePath -----------------------------------------------------------

CPoint32 ImmediatePath::PositionAt(DWORD) { return CPoint32(m_nX, m_nY); }

int ImmediatePath::CurrentDirection(DWORD) { return 0; }

// ---- LinearPath --------------------------------------------------------------

LinearPath::LinearPath(DWORD startTime, int speed, CPoint32 from, CPoint32 to)
    : Path(startTime, speed),
      m_nSpeed(speed),
      m_From(from),
      m_To(to),
      m_nDirection(CalcDirection(CPoint32(to.x - from.x, to.y - from.y))) {}

CPoint32 LinearPath::PositionAt(DWORD time) {
    if (time == 0) time = animTimeGetTime();
    // The clock wraps: times are compared by their signed difference.
    if (m_bAsked && static_cast<int32_t>(time - m_dwLastTime) < 0) time = m_dwLastTime;
    m_dwLastTime = time;
    m_bAsked = true;
    if (static_cast<int32_t>(time - m_dwStartTime) < 0) m_dwStartTime = time;

    const int64_t dx = static_cast<int64_t>(m_To.x) - m_From.x;
    const int64_t dy = static_cast<int64_t>(m_To.y) - m_From.y;
    // Distance along the major axis so far; in 64 bits, as a long run at a
    // high speed passes 32 bits.
    const int64_t d = static_cast<int64_t>(time - m_dwStartTime) * m_nSpeed / 1000;
    const bool alongX = std::llabs(dx) > std::llabs(dy);
    const int64_t major = alongX ? dx : dy;
    const int64_t span = std::llabs(major);
    if (d >= span || d < 0) return d < 0 ? m_From : m_To;

    const auto minor = [&](int64_t delta, int32_t from, int32_t to) -> int32_t {
        if (delta == 0) return to;
        return static_cast<int32_t>(from + d * delta / span);
    };
    const int32_t majorPos = static_cast<int32_t>((alongX ? m_From.x : m_From.y) + (major < 0 ? -d : d));
    if (alongX) return CPoint32(majorPos, minor(dy, m_From.y, m_To.y));
    return CPoint32(minor(dx, m_From.x, m_To.x), majorPos);
}

int LinearPath::CurrentDirection(DWORD) { return m_nDirection; }
