// The pixel geometry of the rotation: shear set-up, quarter-turn copy and
// the interpolating shears.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/RotateFilter.h"

namespace rotation {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows (or columns) per band of the row-band runner.
constexpr int kBandLines = 8;

// Extra places on either side of a span that follows a quad's sides.
constexpr int kSpanMargin = 2;

// Side of the square tiles of a quarter turn that reads columns: large
// enough that each source line brought in serves many destination rows
// while it is in the cache (64 measured a third slower on 6000 x 4000).
constexpr int kTurnTile = 256;

// Columns the y shear copies out of the picture together (and the least of
// a band of its columns).
constexpr int kYShearTile = 32;

// A double made an int by truncation toward zero, kept inside the 32-bit
// range (the displacement of a centre far outside the picture).
int TruncToInt(double v) {
    constexpr double kLimit = 1.0e9;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int>(v);
}

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An odd shift moved one further away from zero.
int MakeEven(int v) {
    if (v % 2 == 0) return v;
    return v > 0 ? v + 1 : v - 1;
}

int ShearShift(double extent, double factor) {
    const double v = extent * factor;
    return MakeEven(TruncToInt(factor > 0 ? std::ceil(v) : std::floor(v)));
}

struct WeightTable {
    int32_t entries[32][512];
    WeightTable() {
        for (int i = 0; i < 32; ++i) {
            for (int j = 0; j < 512; ++j) entries[i][j] = static_cast<int32_t>(i * (j - 255) / 32.0 + 0.5);
        }
    }
};

// One pixel as the walk of a shear reads it.
struct Pixel {
    int b, g, r, m;
};

constexpr Pixel kAbsent{255, 255, 255, 255};

// The pixels of one row or one column: index j reaches the pixel at
// colour[j], mask[j] through the picture's row tables.
struct RowLine {
    unsigned char* colour;
    unsigned char* mask;
    int length;
    int shift;  // index j is stored at j - shift
    unsigned char* Colour(int j) const { return colour + 3 * static_cast<std::ptrdiff_t>(j - shift); }
    unsigned char* Mask(int j) const { return mask + (j - shift); }
    bool Has(int j) const { return j - shift >= 0 && j - shift < length; }
};

template <class Line>
Pixel Read(const Line& line, int j) {
    if (!line.Has(j)) return kAbsent;
    const unsigned char* c = line.Colour(j);
    return {c[0], c[1], c[2], *line.Mask(j)};
}

template <class Line>
void SetAbsent(const Line& line, int j) {
    if (line.Has(j)) *line.Mask(j) = 255;
}

// Moves the span [start, start + count) of src by `shift` places (toward
// higher indexes when positive) into dst, interpolating between
// neighbours with the weight table for pixels of equal mask and with mask
// weights elsewhere; the places the span leaves behind become absent.
// Only the places lo .. hi of dst are written (by default all of them): the
// walk starts where it first writes inside them, in the state the whole
// walk would have there, so that a window gives the same bytes as the whole
// move.
template <class Src, class Dst>
void ShiftSpan(const Src& src, const Dst& dst, int start, int count, double shift,
               int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max()) {
    if (count <= 0 || lo > hi) return;
    const bool up = shift >= 0;
    shift = std::fabs(shift);
    const int i = TruncToInt(shift);
    const double fraction = shift - std::trunc(shift);
    const int f32 = static_cast<int>(fraction * 32);
    const int f14 = static_cast<int>(fraction * 16384 + 0.5);
    const int end = start + count;  // one past the span
    // The places left behind: [start, start + i) moving up, [end - i, end)
    // moving down, inside the span and the window.
    auto leaveBehind = [&]() {
        const int64_t from = std::max<int64_t>(up ? start : std::max<int64_t>(int64_t{end} - i, start), lo);
        const int64_t to = std::min<int64_t>(up ? std::min<int64_t>(int64_t{start} + i, end) : end, int64_t{hi} + 1);
        for (int64_t j = from; j < to; ++j) SetAbsent(dst, static_cast<int>(j));
    };
    // The source indexes whose move lands inside the window.
    const int64_t windowLo = up ? int64_t{lo} - i : int64_t{lo} + i;
    const int64_t windowHi = up ? int64_t{hi} - i : int64_t{hi} + i;

    if (f14 == 0) {
        // Whole places: a plain move, from the far end so that src and dst
        // may be one picture.
        auto move = [&](int j) {
            const int to = up ? j + i : j - i;
            if (!dst.Has(to)) return;
            if (!src.Has(j)) {
                *dst.Mask(to) = 255;
                return;
            }
            std::memmove(dst.Colour(to), src.Colour(j), 3);
            *dst.Mask(to) = *src.Mask(j);
        };
        const int first = static_cast<int>(std::max<int64_t>(start, windowLo));
        const int last = static_cast<int>(std::min<int64_t>(end - 1, windowHi));
        if (up) {
            for (int j = last; j >= first; --j) move(j);
        } else {
            for (int j = first; j <= last; ++j) move(j);
        }
        leaveBehind();
        return;
    }

    // Each step writes the place one beyond the whole move.
    const int64_t stepLo = up ? windowLo - 1 : windowLo + 1;
    const int64_t stepHi = up ? windowHi - 1 : windowHi + 1;
    const int first = static_cast<int>(std::max<int64_t>(start - (up ? 1 : 0), stepLo));
    const int last = static_cast<int>(std::min<int64_t>(up ? end - 1 : end, stepHi));
    const int32_t* weights = ShearWeightTable()[f32];
    // What the walk carries from the pixels it read before the first step:
    // their last colours, and the mask of the last one (the last one not
    // absent when the far pixel weighs all, as then an absent pixel leaves
    // the mask carried as it was).
    Pixel prev = kAbsent;
    if (first <= last) {
        const int before = up ? last + 1 : first - 1;  // read just before the first step
        const int away = up ? 1 : -1;                  // toward the pixels read earlier
        if (up ? before < end : before >= start) {
            prev = Read(src, before);
            if (f14 == 16384) {
                for (int j = before; prev.m == 255 && (up ? j < end : j >= start); j += away) {
                    prev.m = Read(src, j).m;
                }
            }
        }
    }
    auto step = [&](int j, int to) {
        const Pixel cur = Read(src, j);
        int ob, og, orr, om;
        const int d = (255 - prev.m) * 16384 + f14 * (prev.m - cur.m);
        if (prev.m == cur.m || d == 0) {
            ob = prev.b + weights[cur.b - prev.b + 255];
            og = prev.g + weights[cur.g - prev.g + 255];
            orr = prev.r + weights[cur.r - prev.r + 255];
            om = cur.m;
        } else {
            const int a = 255 - prev.m;
            const int b = 255 - cur.m;
            // prev x a x 16384 + f14 x (cur x b - prev x a), arranged so that
            // no term leaves 32 bits.
            const int wa = a * (16384 - f14);
            const int wb = f14 * b;
            ob = (prev.b * wa + cur.b * wb) / d;
            og = (prev.g * wa + cur.g * wb) / d;
            orr = (prev.r * wa + cur.r * wb) / d;
            om = prev.m + ((f14 * (cur.m - prev.m) + 8192) >> 14);
            prev.m = cur.m;
        }
        prev.b = cur.b, prev.g = cur.g, prev.r = cur.r;
        if (!dst.Has(to)) return;
        unsigned char* c = dst.Colour(to);
        c[0] = static_cast<unsigned char>(ob);
        c[1] = static_cast<unsigned char>(og);
        c[2] = static_cast<unsigned char>(orr);
        *dst.Mask(to) = static_cast<unsigned char>(om);
    };
    if (up) {
        for (int j = last; j >= first; --j) step(j, j + i + 1);
    } else {
        for (int j = first; j <= last; ++j) step(j, j - i - 1);
    }
    leaveBehind();
}

double Slope(const Point& from, const Point& to) {
    return to.row == from.row ? 0.0 : static_cast<double>(to.col - from.col) / (to.row - from.row);
}

void LogShearException(const char* name, const Quad& q) {
    WY_TRACE(1, "Exception in %s(lu=<%d,%d> lo=<%d,%d> ru=<%d,%d> ro=<%d,%d>)\n", name, q.lu.col, q.lu.row, q.lo.col,
             q.lo.row, q.ru.col, q.ru.row, q.ro.col, q.ro.row);
}

}  // namespace

double WorkingAngle(double angle) { return std::trunc(angle * 100 + 0.5) / 100; }

bool IsExactAngle(double workingAngle) { return std::fmod(std::trunc(workingAngle * 100 + 0.5), 9000.0) == 0.0; }

Geometry SetupShears(double workingAngle, int w, int h, int cx, int cy) {
    Geometry g;
    g.workingAngle = workingAngle;
    g.exact = IsExactAngle(workingAngle);
    const double c = std::cos(workingAngle * kPi / 180);
    const double s = std::sin(workingAngle * kPi / 180);
    const int padX = g.exact ? 0 : 2;
    const int padY = g.exact ? 0 : 6;

    // Reduce to a residual angle in -45..45 and quarter turns.  Angles far
    // beyond a turn are first brought near it so that the loops stay short.
    double a = workingAngle;
    if (std::fabs(a) > 3600) a = std::fmod(a, 360.0);
    while (a < -45) a += 360;
    int q = 0;
    while (a > 45) {
        a -= 90;
        ++q;
    }
    q %= 4;
    g.quarterTurns = q;

    const double hw = w / 2.0;
    const double hh = h / 2.0;
    double dx = ((cx - hw) * c - (cy - hh) * s + hw) - cx;
    double dy = ((cx - hw) * s + (cy - hh) * c + hh) - cy;
    if (q % 2 == 1) {
        dx += hh - hw;
        dy += hw - hh;
    }
    g.dispX = TruncToInt(dx);
    g.fracX = dx - std::trunc(dx);
    g.dispY = TruncToInt(dy);
    g.fracY = dy - std::trunc(dy);

    const int tw = q % 2 == 1 ? h : w;
    const int th = q % 2 == 1 ? w : h;
    g.turnedWidth = tw;
    g.turnedHeight = th;

    const double r = a * kPi / 180;
    g.alpha = -std::tan(r / 2);
    g.beta = std::sin(r);
    g.shiftX = ShearShift(th - 1.0, g.alpha);
    const int ax = std::abs(g.shiftX);
    g.shiftY = ShearShift(static_cast<double>(tw) + ax - 1, g.beta);
    const int ay = std::abs(g.shiftY);

    g.interWidth = tw + 2 * ax + padX;
    g.interHeight = th + ay + padY;
    const double ar = std::fabs(r);
    g.outWidth = TruncToInt(std::ceil(std::cos(ar) * tw + std::sin(ar) * th)) + padX;
    g.outHeight = TruncToInt(std::ceil(std::sin(ar) * tw + std::cos(ar) * th)) + padY;
    g.cropX = (tw - g.outWidth + padX) / 2 + ax;
    g.cropY = (th - g.outHeight + padY) / 2 + ay / 2;
    return g;
}

Point TransformPoint(const Geometry& g, int x, int y) {
    int64_t tx = int64_t{x} + g.dispX + std::abs(g.shiftX) - g.cropX;
    int64_t ty = int64_t{y} + g.dispY + std::abs(g.shiftY) / 2 - g.cropY;
    if (!g.exact) {
        tx += 1;
        ty += 3;
    }
    return {ClampToInt(tx), ClampToInt(ty)};
}

Quad ShearQuad(const Geometry& g, int quad) {
    const int ax = std::abs(g.shiftX);
    const int ay2 = std::abs(g.shiftY) / 2;
    const int hx = g.shiftX / 2;
    const int hy = g.shiftY / 2;
    const int W = g.turnedWidth;
    const int H = g.turnedHeight;
    const int t = static_cast<int>((ax - W + 1) * g.beta / 2);
    switch (quad) {
        case 1: return {{ax + 1, ay2 + 3}, {ax + 1, ay2 + 2 + H}, {ax + W, ay2 + 3}, {ax + W, ay2 + 2 + H}};
        case 2:
            return {{ax - 1 - hx, ay2 + 3},
                    {ax - 1 + hx, ay2 + 2 + H},
                    {ax + 2 - hx + W, ay2 + 3},
                    {ax + 2 + hx + W, ay2 + 2 + H}};
        default:
            if (g.beta >= 0) {
                return {{ax - hx + 1, ay2 + t},
                        {ax + hx + 1, ay2 - hy + H + 4},
                        {ax - hx + 1 + W, ay2 + hy},
                        {ax + hx + 1 + W, ay2 - t + H + 4}};
            }
            return {{ax - hx + 1, ay2 - hy},
                    {ax + hx + 1, ay2 + t + H + 4},
                    {ax - hx + 1 + W, ay2 - t},
                    {ax + hx + 1 + W, ay2 + hy + H + 4}};
    }
}

const int32_t (*ShearWeightTable())[512] {
    static const WeightTable table;
    return table.entries;
}

namespace {

// Where the quarter turn of src lands in dst: destination (x, y) of the
// turned picture, for x0 <= x < x1 and y0 <= y < y1, comes from source
// column cx0 + x * cxx + y * cxy and row ry0 + x * ryx + y * ryy.
struct TurnPlan {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int offX = 0, offY = 0;
    bool withMask = false;
    int cx0 = 0, cxx = 0, cxy = 0, ry0 = 0, ryx = 0, ryy = 0;
};

TurnPlan PlanTurn(const ShearPicture& src, const ShearPicture& dst, int q, bool mirror, int offX, int offY) {
    const int W = src.width;
    const int H = src.height;
    const int turnedW = q % 2 == 1 ? H : W;
    const int turnedH = q % 2 == 1 ? W : H;
    TurnPlan p;
    p.offX = offX;
    p.offY = offY;
    // The destination rows and columns that land inside dst.
    p.x0 = std::max(0, -offX);
    p.x1 = std::min(turnedW, dst.width - offX);
    p.y0 = std::max(0, -offY);
    p.y1 = std::min(turnedH, dst.height - offY);
    p.withMask = src.maskRows != nullptr && dst.maskRows != nullptr;
    switch (q) {
        case 0: p.cx0 = mirror ? W - 1 : 0, p.cxx = mirror ? -1 : 1, p.ryy = 1; break;
        case 1: p.cx0 = mirror ? W - 1 : 0, p.cxy = mirror ? -1 : 1, p.ry0 = H - 1, p.ryx = -1; break;
        case 2: p.cx0 = mirror ? 0 : W - 1, p.cxx = mirror ? 1 : -1, p.ry0 = H - 1, p.ryy = -1; break;
        default: p.cx0 = mirror ? 0 : W - 1, p.cxy = mirror ? 1 : -1, p.ryx = 1; break;
    }
    return p;
}

// Turned rows y0 + first .. y0 + last - 1 of the plan into dst.  False when
// stopped.
bool TurnRows(const TurnPlan& p, const ShearPicture& src, const ShearPicture& dst, int first, int last,
              const rowbands::Band& band) {
    if (p.cxy == 0) {
        for (int k = first; k < last; ++k) {
            if (band.Stopped()) return false;
            const int y = p.y0 + k;
            unsigned char* out = dst.rows[y + p.offY] + 3 * static_cast<std::ptrdiff_t>(p.offX + p.x0);
            unsigned char* outMask = p.withMask ? dst.maskRows[y + p.offY] + p.offX + p.x0 : nullptr;
            // Row from row: one source row, forwards or backwards.
            const int row = p.ry0 + y * p.ryy;
            const unsigned char* in = src.rows[row];
            const unsigned char* inMask = p.withMask ? src.maskRows[row] : nullptr;
            int col = p.cx0 + p.x0 * p.cxx;
            for (int x = p.x0; x < p.x1; ++x, col += p.cxx, out += 3) {
                const unsigned char* px = in + 3 * col;
                out[0] = px[0], out[1] = px[1], out[2] = px[2];
                if (outMask != nullptr) *outMask++ = inMask[col];
            }
        }
        return true;
    }
    // Rows from columns, in square tiles so that the source and destination
    // lines of a tile stay in the cache.
    // The tile's source rows are looked up once into local tables (the
    // byte stores cannot then make the compiler read them again).
    const unsigned char* tileRows[kTurnTile];
    const unsigned char* tileMasks[kTurnTile];
    for (int kb = first; kb < last; kb += kTurnTile) {
        for (int xb = p.x0; xb < p.x1; xb += kTurnTile) {
            const int count = std::min(p.x1, xb + kTurnTile) - xb;
            for (int i = 0; i < count; ++i) {
                const int row = p.ry0 + (xb + i) * p.ryx;
                tileRows[i] = src.rows[row];
                tileMasks[i] = p.withMask ? src.maskRows[row] : nullptr;
            }
            for (int k = kb; k < std::min(last, kb + kTurnTile); ++k) {
                if (band.Stopped()) return false;
                const int y = p.y0 + k;
                unsigned char* out = dst.rows[y + p.offY] + 3 * static_cast<std::ptrdiff_t>(p.offX + xb);
                const int col = p.cx0 + y * p.cxy;
                const std::ptrdiff_t at = 3 * static_cast<std::ptrdiff_t>(col);
                for (int i = 0; i < count; ++i, out += 3) {
                    const unsigned char* px = tileRows[i] + at;
                    out[0] = px[0], out[1] = px[1], out[2] = px[2];
                }
                if (p.withMask) {
                    unsigned char* outMask = dst.maskRows[y + p.offY] + p.offX + xb;
                    for (int i = 0; i < count; ++i) outMask[i] = tileMasks[i][col];
                }
            }
        }
    }
    return true;
}

// The rows an x shear works on, y0 .. y0 + n - 1, and the sides of its quad.
struct XShearPlan {
    const Quad* quad = nullptr;
    double factor = 0.0;
    double frac = 0.0;
    bool wholeWidth = false;
    int y0 = 0;
    int n = 0;
    double topSlope = 0.0, leftSlope = 0.0, bottomSlope = 0.0;
};

XShearPlan PlanXShear(const Quad& Q, double factor, double frac, bool wholeWidth) {
    XShearPlan p;
    p.quad = &Q;
    p.factor = factor;
    p.frac = frac;
    p.wholeWidth = wholeWidth;
    p.y0 = std::min(Q.lu.row, Q.ru.row);
    p.n = std::max(Q.lo.row, Q.ro.row) - p.y0 + 1;
    p.topSlope = Slope(Q.lo, Q.ro);
    p.leftSlope = factor < 0 ? Slope(Q.lo, Q.lu) : Slope(Q.lu, Q.lo);
    p.bottomSlope = Slope(Q.lu, Q.ru);
    return p;
}

// The span [start, start + count) that an x shear moves on row y0 + k of a
// source `width` pixels wide, and by how much.
struct RowSpan {
    int start = 0;
    int count = 0;
    double shift = 0.0;
};

RowSpan XShearSpan(const XShearPlan& p, int k, int width) {
    const Quad& Q = *p.quad;
    const int y = p.y0 + k;
    int start, count;
    if (p.factor < 0) {
        start = Q.lo.col;
        count = Q.ru.col - Q.lo.col + 1;
        if (!p.wholeWidth) {
            if (y > Q.lo.row) start = static_cast<int>((y - Q.lo.row) * p.topSlope) + Q.lo.col - 1;
            if (y < Q.lo.row) start = static_cast<int>((y - Q.lo.row) * p.leftSlope) + Q.lo.col - 1;
            if (y > Q.ru.row) count = static_cast<int>((y - Q.ro.row) * p.leftSlope) + Q.ro.col - start + 2;
            if (y < Q.ru.row) count = static_cast<int>((y - Q.lu.row) * p.topSlope) + Q.lu.col - start + 2;
        }
    } else {
        start = Q.lu.col;
        count = Q.ro.col - Q.lu.col + 1;
        if (!p.wholeWidth) {
            if (y > Q.lu.row) start = static_cast<int>((y - Q.lu.row) * p.leftSlope) + Q.lu.col - 1;
            if (y < Q.lu.row) start = static_cast<int>((y - Q.lu.row) * p.bottomSlope) + Q.lu.col - 1;
            if (y > Q.ro.row) count = static_cast<int>((y - Q.lo.row) * p.bottomSlope) + Q.lo.col - start + 2;
            if (y < Q.ro.row) count = static_cast<int>((y - Q.ru.row) * p.leftSlope) + Q.ru.col - start + 2;
        }
    }
    if (!p.wholeWidth) {
        // The quad's slanted sides pass through pixels that the earlier
        // shears left partly present; a margin of kSpanMargin places on
        // either side keeps them.
        start -= kSpanMargin;
        count += 2 * kSpanMargin;
    }
    // Never beyond the source row.
    const int end = std::min(start + count, width);
    start = std::max(start, 0);
    return {start, end - start, (k - (p.n - 1) / 2.0) * p.factor - p.frac};
}

// The columns x0 .. x0 + n - 1 a y shear works on; column x0 + k moves the
// rows low .. high (when low <= high) by `shift`.
struct YShearPlan {
    const Quad* quad = nullptr;
    double factor = 0.0;
    double frac = 0.0;
    int x0 = 0;
    int n = 0;
    double slope = 0.0;
    int lowest = 0;
    int highest = 0;
};

struct ColumnSpan {
    int x = 0;
    int low = 0;
    int high = -1;
    double shift = 0.0;
};

YShearPlan PlanYShear(const Quad& Q, double factor, double frac, int height) {
    YShearPlan p;
    p.quad = &Q;
    p.factor = factor;
    p.frac = frac;
    p.x0 = std::min(Q.lu.col, Q.lo.col);
    p.n = std::max(Q.ro.col, Q.ru.col) - p.x0 + 1;
    // Rows per column along the slanted sides; the rows of a column run
    // between its crossings with the left and the right side, one row more
    // on each end.
    p.slope = Q.lo.col == Q.lu.col ? 0.0 : static_cast<double>(Q.lo.row - Q.lu.row) / (Q.lo.col - Q.lu.col);
    p.lowest = std::max(0, std::min(Q.lu.row, Q.ru.row) - 1);
    p.highest = std::min(height - 1, std::max(Q.lo.row, Q.ro.row) + 1);
    return p;
}

ColumnSpan YShearColumn(const YShearPlan& p, int k) {
    const Quad& Q = *p.quad;
    ColumnSpan c;
    c.x = p.x0 + k;
    c.low = p.lowest;
    c.high = p.highest;
    if (p.slope != 0.0) {
        const double left = Q.lu.row + (c.x - Q.lu.col) * p.slope;
        const double right = Q.ru.row + (c.x - Q.ru.col) * p.slope;
        c.low = std::max(c.low, static_cast<int>(std::floor(std::min(left, right))) - 1);
        c.high = std::min(c.high, static_cast<int>(std::ceil(std::max(left, right))) + 1);
    }
    c.shift = (k - (p.n - 1) / 2.0) * p.factor - p.frac;
    return c;
}

constexpr unsigned char kClearColour[3] = {0, 0, 0};
constexpr unsigned char kClearMask = 255;

// One column of a picture of which only the rows firstRow .. lastRow - 1
// are held; the others read as cleared pixels (colour 0, absent).
struct HeldColumn {
    unsigned char** rows;
    unsigned char** maskRows;
    int x;
    int height;
    int firstRow, lastRow;
    bool Held(int j) const { return j >= firstRow && j < lastRow; }
    const unsigned char* Colour(int j) const {
        return Held(j) ? rows[j - firstRow] + 3 * static_cast<std::ptrdiff_t>(x) : kClearColour;
    }
    const unsigned char* Mask(int j) const { return Held(j) ? maskRows[j - firstRow] + x : &kClearMask; }
    bool Has(int j) const { return j >= 0 && j < height; }
};

// Rows first .. first + count - 1 of one column of a block of rows.
struct BlockColumn {
    unsigned char* colour;  // row `first`
    unsigned char* mask;
    std::ptrdiff_t colourStride, maskStride;
    int first, count;
    unsigned char* Colour(int j) const { return colour + (j - first) * colourStride; }
    unsigned char* Mask(int j) const { return mask + (j - first) * maskStride; }
    bool Has(int j) const { return j >= first && j < first + count; }
};

// A column of a tile of rows first .. first + count - 1 copied out of a
// held column; rows beyond the tile are read from the held column.
struct TileColumn {
    const unsigned char* colour;  // row `first`
    const unsigned char* mask;
    int first, count;
    const HeldColumn& whole;
    bool InTile(int j) const { return j >= first && j - first < count; }
    const unsigned char* Colour(int j) const { return InTile(j) ? colour + 3 * (j - first) : whole.Colour(j); }
    const unsigned char* Mask(int j) const { return InTile(j) ? mask + (j - first) : whole.Mask(j); }
    bool Has(int j) const { return whole.Has(j); }
};

// Of the places lo .. hi, those the move of a span (a y shear column's
// rows low .. high, or an x shear row's places) writes, colour and mask
// (writeLo > writeHi for none), and the places the move reads for them.
struct ColumnReach {
    int writeLo = 0, writeHi = -1;
    int readLo = 0, readHi = -1;
    bool farWeighsAll = false;  // a walk that starts inside reads further back
};

ColumnReach ReachOf(const ColumnSpan& span, int lo, int hi) {
    ColumnReach r;
    if (span.low > span.high) return r;
    // As ShiftSpan splits the shift.
    const bool up = span.shift >= 0;
    const double shift = std::fabs(span.shift);
    const int64_t i = TruncToInt(shift);
    const int f14 = static_cast<int>((shift - std::trunc(shift)) * 16384 + 0.5);
    const bool whole = f14 == 0;
    r.farWeighsAll = f14 == 16384;
    const int64_t start = span.low;
    const int64_t end = int64_t{span.high} + 1;
    // Interpolating, every place from the span's near end moved to one
    // beyond its far end is written, from the pixel moved there and the one
    // read before it.
    const int64_t reachOut = whole ? 0 : 1;
    const int64_t from = up ? start + i : start - i - reachOut;
    const int64_t to = up ? end - 1 + i + reachOut : end - 1 - i;
    const int64_t writeLo = std::max<int64_t>(from, lo);
    const int64_t writeHi = std::min<int64_t>(to, hi);
    if (writeLo > writeHi) return r;
    r.writeLo = static_cast<int>(writeLo);
    r.writeHi = static_cast<int>(writeHi);
    const int64_t move = up ? -i - reachOut : i + reachOut;  // from a written place to the pixel moved there
    const int64_t readBelow = !whole && !up ? 1 : 0;
    const int64_t readAbove = !whole && up ? 1 : 0;
    r.readLo = static_cast<int>(std::clamp<int64_t>(writeLo + move - readBelow, INT32_MIN, INT32_MAX));
    r.readHi = static_cast<int>(std::clamp<int64_t>(writeHi + move + readAbove, INT32_MIN, INT32_MAX));
    return r;
}

void ClearLine(unsigned char* colour, unsigned char* mask, int from, int to) {
    if (from >= to) return;
    std::memset(colour + 3 * static_cast<std::ptrdiff_t>(from), 0, 3 * static_cast<std::size_t>(to - from));
    std::memset(mask + from, 255, static_cast<std::size_t>(to - from));
}

// Rows of the fused passes worked together: the cache holds their lines.
// The turned rows go 16 at a time (whole rows of the intermediate picture
// in the core's own cache); the y-sheared rows 64 at a time, so that a
// column's walk spans many rows for each start.
constexpr int kTurnedRows = 16;
constexpr int kFusedRows = 64;

// Copies rows bottom .. top of `used` columns (column c at x = columnX(c))
// into lines of their own: column c's row r goes to place c x length + r -
// bottom of colours (3 bytes) and masks.  The picture holds only rows
// firstRow .. lastRow - 1 (row firstRow at rows[0]); the others read as
// cleared.
template <class ColumnX>
void CopyColumnsOut(unsigned char* const* rows, unsigned char* const* maskRows, int firstRow, int lastRow, int bottom,
                    int top, int used, ColumnX columnX, unsigned char* colours, unsigned char* masks) {
    const std::size_t length = static_cast<std::size_t>(top - bottom + 1);
    for (int r = bottom; r <= top; ++r) {
        const bool held = r >= firstRow && r < lastRow;
        const unsigned char* row = held ? rows[r - firstRow] : nullptr;
        const unsigned char* maskRow = held ? maskRows[r - firstRow] : nullptr;
        const std::size_t at = static_cast<std::size_t>(r - bottom);
        for (int c = 0; c < used; ++c) {
            const int x = columnX(c);
            const unsigned char* p = held ? row + 3 * static_cast<std::ptrdiff_t>(x) : kClearColour;
            unsigned char* d = colours + (static_cast<std::size_t>(c) * length + at) * 3;
            d[0] = p[0], d[1] = p[1], d[2] = p[2];
            masks[static_cast<std::size_t>(c) * length + at] = held ? maskRow[x] : kClearMask;
        }
    }
}

}  // namespace

bool QuarterTurn(const ShearPicture& src, const ShearPicture& dst, int q, bool mirror, int offX, int offY,
                 const std::atomic<bool>& stop, const std::function<void(int first, int last)>& rowsDone) {
    const TurnPlan plan = PlanTurn(src, dst, q, mirror, offX, offY);
    if (plan.x0 >= plan.x1 || plan.y0 >= plan.y1) return !stop.load(std::memory_order_acquire);
    const auto outcome = rowbands::Run(plan.y1 - plan.y0, kBandLines, stop, [&](const rowbands::Band& band) {
        if (TurnRows(plan, src, dst, band.first, band.last, band) && rowsDone) {
            rowsDone(plan.y0 + band.first + plan.offY, plan.y0 + band.last + plan.offY);
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

bool XShear(const ShearPicture& src, const ShearPicture& dst, double factor, const Quad& quad, double frac, bool offset,
            int offX, int offY, bool wholeWidth, const std::atomic<bool>& stop) {
    const XShearPlan plan = PlanXShear(quad, factor, frac, wholeWidth);
    if (plan.n <= 0) return true;
    if (!offset) offX = offY = 0;
    const auto outcome = rowbands::Run(plan.n, kBandLines, stop, [&](const rowbands::Band& band) {
        for (int k = band.first; k < band.last; ++k) {
            if (band.Stopped()) return;
            const int y = plan.y0 + k;
            const int to = y - offY;
            if (y < 0 || y >= src.height || to < 0 || to >= dst.height) continue;
            const RowSpan span = XShearSpan(plan, k, src.width);
            const RowLine in{src.rows[y], src.maskRows[y], src.width, 0};
            const RowLine out{dst.rows[to], dst.maskRows[to], dst.width, offX};
            ShiftSpan(in, out, span.start, span.count, span.shift);
        }
    });
    if (outcome == rowbands::Outcome::kFailed) {
        LogShearException("XShear", quad);
        return false;
    }
    return outcome == rowbands::Outcome::kDone;
}

bool YShear(const ShearPicture& pic, double factor, const Quad& quad, double frac, const std::atomic<bool>& stop) {
    const YShearPlan plan = PlanYShear(quad, factor, frac, pic.height);
    if (plan.n <= 0) return true;
    const auto outcome = rowbands::Run(plan.n, kYShearTile, stop, [&](const rowbands::Band& band) {
        // The columns of a tile are copied into lines of their own, shifted
        // there and copied back: a column walked in place reads one pixel
        // per picture row, a cache line each.
        thread_local std::vector<unsigned char> colours, masks;
        for (int tileFirst = band.first; tileFirst < band.last; tileFirst += kYShearTile) {
            const int tileCount = std::min(kYShearTile, band.last - tileFirst);
            ColumnSpan columns[kYShearTile];
            int used = 0;
            int top = -1, bottom = pic.height;  // rows any column of the tile touches
            for (int t = 0; t < tileCount; ++t) {
                const ColumnSpan column = YShearColumn(plan, tileFirst + t);
                if (column.x < 0 || column.x >= pic.width || column.low > column.high) continue;
                columns[used++] = column;
                // A span shifted by s places reads and writes one place
                // beyond its ends, and trunc(|s|) + 1 beyond the end it
                // moves toward.
                const int reach = TruncToInt(std::fabs(column.shift)) + 1;
                const bool up = column.shift >= 0;
                bottom = std::min(bottom, std::max(0, column.low - (up ? 1 : reach)));
                top = std::max(top, std::min(pic.height - 1, column.high + (up ? reach : 1)));
            }
            if (used == 0) continue;
            const int length = top - bottom + 1;
            colours.resize(static_cast<std::size_t>(used) * 3 * length);
            masks.resize(static_cast<std::size_t>(used) * length);
            CopyColumnsOut(
                pic.rows, pic.maskRows, 0, pic.height, bottom, top, used, [&](int c) { return columns[c].x; },
                colours.data(), masks.data());
            int done = 0;
            for (; done < used; ++done) {
                if (band.Stopped()) break;
                const ColumnSpan& column = columns[done];
                // The line holds rows bottom .. top: every row the shift
                // reaches, so that it reads and writes as on the picture.
                const RowLine line{colours.data() + static_cast<std::size_t>(done) * 3 * length,
                                   masks.data() + static_cast<std::size_t>(done) * length, length, bottom};
                ShiftSpan(line, line, column.low, column.high - column.low + 1, column.shift);
            }
            for (int r = bottom; r <= top; ++r) {
                unsigned char* row = pic.rows[r];
                unsigned char* maskRow = pic.maskRows[r];
                const std::size_t at = static_cast<std::size_t>(r - bottom);
                for (int c = 0; c < done; ++c) {
                    unsigned char* p = row + 3 * static_cast<std::ptrdiff_t>(columns[c].x);
                    const unsigned char* d = colours.data() + (static_cast<std::size_t>(c) * length + at) * 3;
                    p[0] = d[0], p[1] = d[1], p[2] = d[2];
                    maskRow[columns[c].x] = masks[static_cast<std::size_t>(c) * length + at];
                }
            }
            if (done < used) return;
        }
    });
    if (outcome == rowbands::Outcome::kFailed) {
        LogShearException("YShear", quad);
        return false;
    }
    return outcome == rowbands::Outcome::kDone;
}

Point TurnedOrigin(const Geometry& g) { return {std::abs(g.shiftX) + 1, std::abs(g.shiftY) / 2 + 3}; }

bool TurnAndShearRows(const ShearPicture& src, const ShearPicture& held, const Geometry& g, bool mirror,
                      const std::atomic<bool>& stop) {
    // The turned picture's rows are the rows of the first x shear: each
    // held row is its margins cleared, its turned pixels and its shift, made
    // while the row is in the cache.
    const Point origin = TurnedOrigin(g);
    const TurnPlan turn = PlanTurn(src, held, g.quarterTurns, mirror, origin.col, 0);
    const Quad quad = ShearQuad(g, 1);
    const XShearPlan shear = PlanXShear(quad, g.alpha, 0.0, true);
    if (turn.x0 != 0 || turn.y0 != 0 || turn.x1 != g.turnedWidth || turn.y1 != g.turnedHeight ||
        shear.y0 != origin.row || shear.n != g.turnedHeight || held.width != g.interWidth) {
        return false;  // not this geometry's held rows
    }
    const auto outcome = rowbands::Run(g.turnedHeight, kTurnedRows, stop, [&](const rowbands::Band& band) {
        for (int first = band.first; first < band.last; first += kTurnedRows) {
            const int last = std::min(band.last, first + kTurnedRows);
            for (int k = first; k < last; ++k) {
                ClearLine(held.rows[k], held.maskRows[k], 0, origin.col);
                ClearLine(held.rows[k], held.maskRows[k], origin.col + g.turnedWidth, held.width);
            }
            if (!TurnRows(turn, src, held, first, last, band)) return;
            for (int k = first; k < last; ++k) {
                const RowSpan span = XShearSpan(shear, k, held.width);
                const RowLine line{held.rows[k], held.maskRows[k], held.width, 0};
                ShiftSpan(line, line, span.start, span.count, span.shift);
            }
        }
    });
    if (outcome == rowbands::Outcome::kFailed) {
        LogShearException("XShear", quad);
        return false;
    }
    return outcome == rowbands::Outcome::kDone;
}

bool HeldRowsTakeSource(const Geometry& g, const ShearPicture& held, int sourceWidth, int sourceHeight) {
    const Point origin = TurnedOrigin(g);
    const XShearPlan shear = PlanXShear(ShearQuad(g, 1), g.alpha, 0.0, true);
    return !g.exact && g.quarterTurns == 0 && sourceWidth == g.turnedWidth && sourceHeight == g.turnedHeight &&
           held.width == g.interWidth && held.height >= g.turnedHeight &&
           origin.col + g.turnedWidth <= held.width && shear.y0 == origin.row && shear.n == g.turnedHeight;
}

void ShearHeldRow(const ShearPicture& held, const Geometry& g, int k) {
    const Point origin = TurnedOrigin(g);
    const Quad quad = ShearQuad(g, 1);
    const XShearPlan shear = PlanXShear(quad, g.alpha, 0.0, true);
    ClearLine(held.rows[k], held.maskRows[k], 0, origin.col);
    ClearLine(held.rows[k], held.maskRows[k], origin.col + g.turnedWidth, held.width);
    const RowSpan span = XShearSpan(shear, k, held.width);
    const RowLine line{held.rows[k], held.maskRows[k], held.width, 0};
    ShiftSpan(line, line, span.start, span.count, span.shift);
}

void ClearHeldRows(const ShearPicture& held, const Geometry& g, int first, int last) {
    const int from = TurnedOrigin(g).col;
    for (int k = first; k < last; ++k) ClearLine(held.rows[k], held.maskRows[k], from, from + g.turnedWidth);
}

bool ShearColumnsIntoRows(const ShearPicture& held, const Geometry& g, const ShearPicture& dst,
                          const std::atomic<bool>& stop, const std::function<void(int first, int last)>& rowsDone) {
    if (held.width != g.interWidth || held.height < g.turnedHeight) return false;
    const ShearPicture& inter = held;
    const Quad quad2 = ShearQuad(g, 2);
    const Quad quad3 = ShearQuad(g, 3);
    const int interHeight = g.interHeight;
    const int firstHeld = TurnedOrigin(g).row;
    const int lastHeld = firstHeld + g.turnedHeight;
    const YShearPlan columns = PlanYShear(quad2, g.beta, g.fracY, interHeight);
    const XShearPlan rows = PlanXShear(quad3, g.alpha, g.fracX, false);
    // The y shear's span of every column of the picture (none: low > high).
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(std::max(inter.width, 0)));
    for (int k = 0; k < columns.n; ++k) {
        const ColumnSpan column = YShearColumn(columns, k);
        if (column.x >= 0 && column.x < inter.width) spans[static_cast<std::size_t>(column.x)] = column;
    }
    const auto outcome = rowbands::Run(dst.height, kFusedRows, stop, [&](const rowbands::Band& band) {
        // Rows of the y-sheared picture, for the columns the last x shear
        // reads on them.
        thread_local std::vector<unsigned char> colours, masks, tileColours, tileMasks;
        for (int first = band.first; first < band.last; first += kFusedRows) {
            if (band.Stopped()) return;
            const int last = std::min(band.last, first + kFusedRows);
            // dst row `to` is row to + cropY of the intermediate picture.
            RowSpan spansOfRows[kFusedRows];
            int colLo = inter.width, colHi = -1;
            for (int to = first; to < last; ++to) {
                const int y = to + g.cropY;
                const int k = y - rows.y0;
                RowSpan& span = spansOfRows[to - first];
                span.count = 0;
                if (y < 0 || y >= interHeight || k < 0 || k >= rows.n) continue;
                span = XShearSpan(rows, k, inter.width);
                if (span.count <= 0) continue;
                // The shift reads one place beyond either end.
                colLo = std::min(colLo, std::max(0, span.start - 1));
                colHi = std::max(colHi, std::min(inter.width - 1, span.start + span.count));
            }
            const int width = colHi - colLo + 1;
            const int yFirst = first + g.cropY;
            const int count = last - first;
            if (width > 0) {
                colours.resize(static_cast<std::size_t>(3) * width * count);
                masks.resize(static_cast<std::size_t>(width) * count);
                const int lo = std::max(yFirst, 0);
                const int hi = std::min(yFirst + count, interHeight) - 1;
                for (int xc = colLo; xc <= colHi; xc += kYShearTile) {
                    const int tileWidth = std::min(colHi + 1 - xc, kYShearTile);
                    // What each column's shift writes of rows lo .. hi, and
                    // the rows it reads for them.
                    ColumnReach reach[kYShearTile];
                    int tileLo = interHeight, tileHi = -1;
                    for (int c = 0; c < tileWidth; ++c) {
                        reach[c] = ReachOf(spans[static_cast<std::size_t>(xc + c)], lo, hi);
                        if (reach[c].writeLo > reach[c].writeHi) continue;
                        tileLo = std::min(tileLo, std::max(reach[c].readLo, 0));
                        tileHi = std::max(tileHi, std::min(reach[c].readHi, interHeight - 1));
                    }
                    // Those rows copied out row by row, a line per column.
                    const int length = std::max(tileHi - tileLo + 1, 0);
                    tileColours.resize(static_cast<std::size_t>(3) * tileWidth * length);
                    tileMasks.resize(static_cast<std::size_t>(tileWidth) * length);
                    CopyColumnsOut(
                        held.rows, held.maskRows, firstHeld, lastHeld, tileLo, tileHi, tileWidth,
                        [&](int c) { return xc + c; }, tileColours.data(), tileMasks.data());
                    for (int c = 0; c < tileWidth; ++c) {
                        const int x = xc + c;
                        const BlockColumn out{colours.data() + 3 * static_cast<std::ptrdiff_t>(x - colLo),
                                              masks.data() + (x - colLo),
                                              3 * static_cast<std::ptrdiff_t>(width),
                                              width,
                                              yFirst,
                                              count};
                        const HeldColumn whole{held.rows, held.maskRows, x, interHeight, firstHeld, lastHeld};
                        // The rows the shift does not write keep the column
                        // as it stands.
                        for (int y = lo; y <= hi; ++y) {
                            if (y == reach[c].writeLo) y = std::max(y, reach[c].writeHi + 1);
                            if (y > hi) break;
                            const unsigned char* p = whole.Colour(y);
                            unsigned char* d = out.Colour(y);
                            d[0] = p[0], d[1] = p[1], d[2] = p[2];
                            *out.Mask(y) = *whole.Mask(y);
                        }
                        const ColumnSpan& column = spans[static_cast<std::size_t>(x)];
                        if (column.low > column.high) continue;
                        unsigned char* tileColour = tileColours.data() + static_cast<std::size_t>(c) * length * 3;
                        unsigned char* tileMask = tileMasks.data() + static_cast<std::size_t>(c) * length;
                        const int spanCount = column.high - column.low + 1;
                        if (reach[c].farWeighsAll) {
                            const TileColumn in{tileColour, tileMask, tileLo, length, whole};
                            ShiftSpan(in, out, column.low, spanCount, column.shift, lo, hi);
                        } else {
                            // The tile holds every row the walk reads.
                            const RowLine in{tileColour, tileMask, length, tileLo};
                            ShiftSpan(in, out, column.low, spanCount, column.shift, lo, hi);
                        }
                    }
                }
            }
            for (int to = first; to < last; ++to) {
                unsigned char* colour = dst.rows[to];
                unsigned char* mask = dst.maskRows[to];
                const RowSpan& span = spansOfRows[to - first];
                // Cleared where the shift does not write.
                const ColumnReach written = span.count <= 0
                                                ? ColumnReach{}
                                                : ReachOf({0, span.start, span.start + span.count - 1, span.shift},
                                                          g.cropX, g.cropX + dst.width - 1);
                if (written.writeLo > written.writeHi) {
                    ClearLine(colour, mask, 0, dst.width);
                } else {
                    ClearLine(colour, mask, 0, written.writeLo - g.cropX);
                    ClearLine(colour, mask, written.writeHi - g.cropX + 1, dst.width);
                }
                if (span.count <= 0) continue;
                const std::size_t at = static_cast<std::size_t>(to - first) * width;
                const RowLine in{colours.data() + 3 * at, masks.data() + at, width, colLo};
                const RowLine out{colour, mask, dst.width, g.cropX};
                ShiftSpan(in, out, span.start, span.count, span.shift);
            }
            if (rowsDone) rowsDone(first, last);
        }
    });
    if (outcome == rowbands::Outcome::kFailed) {
        LogShearException("YShear", quad2);
        return false;
    }
    return outcome == rowbands::Outcome::kDone;
}

}  // namespace rotation
