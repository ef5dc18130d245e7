// The pixel geometry of the rotation: shear set-up, quarter-turn copy and
// the interpolating shears.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Side of the square tiles of a quarter turn that reads columns.
constexpr int kTurnTile = 64;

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
template <class Src, class Dst>
void ShiftSpan(const Src& src, const Dst& dst, int start, int count, double shift) {
    if (count <= 0) return;
    const bool up = shift >= 0;
    shift = std::fabs(shift);
    const int i = TruncToInt(shift);
    const double fraction = shift - std::trunc(shift);
    const int f32 = static_cast<int>(fraction * 32);
    const int f14 = static_cast<int>(fraction * 16384 + 0.5);
    const int end = start + count;  // one past the span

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
        if (up) {
            for (int j = end - 1; j >= start; --j) move(j);
            for (int j = start; j < start + i && j < end; ++j) SetAbsent(dst, j);
        } else {
            for (int j = start; j < end; ++j) move(j);
            for (int j = std::max(end - i, start); j < end; ++j) SetAbsent(dst, j);
        }
        return;
    }

    const int32_t* weights = ShearWeightTable()[f32];
    Pixel prev = kAbsent;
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
        for (int j = end - 1; j >= start - 1; --j) step(j, j + i + 1);
        for (int j = start; j < start + i && j < end; ++j) SetAbsent(dst, j);
    } else {
        for (int j = start; j <= end; ++j) step(j, j - i - 1);
        for (int j = std::max(end - i, start); j < end; ++j) SetAbsent(dst, j);
    }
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

bool QuarterTurn(const ShearPicture& src, const ShearPicture& dst, int q, bool mirror, int offX, int offY,
                 const std::atomic<bool>& stop) {
    const int W = src.width;
    const int H = src.height;
    const int turnedW = q % 2 == 1 ? H : W;
    const int turnedH = q % 2 == 1 ? W : H;
    // The destination rows and columns that land inside dst.
    const int x0 = std::max(0, -offX);
    const int x1 = std::min(turnedW, dst.width - offX);
    const int y0 = std::max(0, -offY);
    const int y1 = std::min(turnedH, dst.height - offY);
    if (x0 >= x1 || y0 >= y1) return !stop.load(std::memory_order_acquire);
    const bool withMask = src.maskRows != nullptr && dst.maskRows != nullptr;
    // Source (column, row) of destination (x, y): column = cx0 + x * cxx +
    // y * cxy, row = ry0 + x * ryx + y * ryy.
    int cx0 = 0, cxx = 0, cxy = 0, ry0 = 0, ryx = 0, ryy = 0;
    switch (q) {
        case 0: cx0 = mirror ? W - 1 : 0, cxx = mirror ? -1 : 1, ryy = 1; break;
        case 1: cx0 = mirror ? W - 1 : 0, cxy = mirror ? -1 : 1, ry0 = H - 1, ryx = -1; break;
        case 2: cx0 = mirror ? 0 : W - 1, cxx = mirror ? 1 : -1, ry0 = H - 1, ryy = -1; break;
        default: cx0 = mirror ? 0 : W - 1, cxy = mirror ? 1 : -1, ryx = 1; break;
    }
    const auto outcome = rowbands::Run(y1 - y0, kBandLines, stop, [&](const rowbands::Band& band) {
        if (cxy == 0) {
            for (int k = band.first; k < band.last; ++k) {
                if (band.Stopped()) return;
                const int y = y0 + k;
                unsigned char* out = dst.rows[y + offY] + 3 * static_cast<std::ptrdiff_t>(offX + x0);
                unsigned char* outMask = withMask ? dst.maskRows[y + offY] + offX + x0 : nullptr;
                // Row from row: one source row, forwards or backwards.
                const int row = ry0 + y * ryy;
                const unsigned char* in = src.rows[row];
                const unsigned char* inMask = withMask ? src.maskRows[row] : nullptr;
                int col = cx0 + x0 * cxx;
                for (int x = x0; x < x1; ++x, col += cxx, out += 3) {
                    const unsigned char* p = in + 3 * col;
                    out[0] = p[0], out[1] = p[1], out[2] = p[2];
                    if (outMask != nullptr) *outMask++ = inMask[col];
                }
            }
            return;
        }
        // Rows from columns, in square tiles so that the source and
        // destination lines of a tile stay in the cache.
        for (int kb = band.first; kb < band.last; kb += kTurnTile) {
            for (int xb = x0; xb < x1; xb += kTurnTile) {
                const int xe = std::min(x1, xb + kTurnTile);
                for (int k = kb; k < std::min(band.last, kb + kTurnTile); ++k) {
                    if (band.Stopped()) return;
                    const int y = y0 + k;
                    unsigned char* out = dst.rows[y + offY] + 3 * static_cast<std::ptrdiff_t>(offX + xb);
                    unsigned char* outMask = withMask ? dst.maskRows[y + offY] + offX + xb : nullptr;
                    const int col = cx0 + y * cxy;
                    int row = ry0 + xb * ryx;
                    for (int x = xb; x < xe; ++x, row += ryx, out += 3) {
                        const unsigned char* p = src.rows[row] + 3 * col;
                        out[0] = p[0], out[1] = p[1], out[2] = p[2];
                        if (outMask != nullptr) *outMask++ = src.maskRows[row][col];
                    }
                }
            }
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

bool XShear(const ShearPicture& src, const ShearPicture& dst, double factor, const Quad& quad, double frac, bool offset,
            int offX, int offY, bool wholeWidth, const std::atomic<bool>& stop) {
    const Quad& Q = quad;
    const int y0 = std::min(Q.lu.row, Q.ru.row);
    const int y1 = std::max(Q.lo.row, Q.ro.row);
    const int n = y1 - y0 + 1;
    if (n <= 0) return true;
    const double topSlope = Slope(Q.lo, Q.ro);
    const double leftSlope = factor < 0 ? Slope(Q.lo, Q.lu) : Slope(Q.lu, Q.lo);
    const double bottomSlope = Slope(Q.lu, Q.ru);
    if (!offset) offX = offY = 0;
    const auto outcome = rowbands::Run(n, kBandLines, stop, [&](const rowbands::Band& band) {
        for (int k = band.first; k < band.last; ++k) {
            if (band.Stopped()) return;
            const int y = y0 + k;
            const int to = y - offY;
            if (y < 0 || y >= src.height || to < 0 || to >= dst.height) continue;
            int start, count;
            if (factor < 0) {
                start = Q.lo.col;
                count = Q.ru.col - Q.lo.col + 1;
                if (!wholeWidth) {
                    if (y > Q.lo.row) start = static_cast<int>((y - Q.lo.row) * topSlope) + Q.lo.col - 1;
                    if (y < Q.lo.row) start = static_cast<int>((y - Q.lo.row) * leftSlope) + Q.lo.col - 1;
                    if (y > Q.ru.row) count = static_cast<int>((y - Q.ro.row) * leftSlope) + Q.ro.col - start + 2;
                    if (y < Q.ru.row) count = static_cast<int>((y - Q.lu.row) * topSlope) + Q.lu.col - start + 2;
                }
            } else {
                start = Q.lu.col;
                count = Q.ro.col - Q.lu.col + 1;
                if (!wholeWidth) {
                    if (y > Q.lu.row) start = static_cast<int>((y - Q.lu.row) * leftSlope) + Q.lu.col - 1;
                    if (y < Q.lu.row) start = static_cast<int>((y - Q.lu.row) * bottomSlope) + Q.lu.col - 1;
                    if (y > Q.ro.row) count = static_cast<int>((y - Q.lo.row) * bottomSlope) + Q.lo.col - start + 2;
                    if (y < Q.ro.row) count = static_cast<int>((y - Q.ru.row) * leftSlope) + Q.ru.col - start + 2;
                }
            }
            if (!wholeWidth) {
                // The quad's slanted sides pass through pixels that the
                // earlier shears left partly present; a margin of
                // kSpanMargin places on either side keeps them.
                start -= kSpanMargin;
                count += 2 * kSpanMargin;
            }
            // Never beyond the source row.
            const int end = std::min(start + count, src.width);
            start = std::max(start, 0);
            count = end - start;
            const double shift = (k - (n - 1) / 2.0) * factor - frac;
            const RowLine in{src.rows[y], src.maskRows[y], src.width, 0};
            const RowLine out{dst.rows[to], dst.maskRows[to], dst.width, offX};
            ShiftSpan(in, out, start, count, shift);
        }
    });
    if (outcome == rowbands::Outcome::kFailed) {
        LogShearException("XShear", quad);
        return false;
    }
    return outcome == rowbands::Outcome::kDone;
}

bool YShear(const ShearPicture& pic, double factor, const Quad& quad, double frac, const std::atomic<bool>& stop) {
    const Quad& Q = quad;
    const int x0 = std::min(Q.lu.col, Q.lo.col);
    const int x1 = std::max(Q.ro.col, Q.ru.col);
    const int n = x1 - x0 + 1;
    if (n <= 0) return true;
    // Rows per column along the slanted sides; the rows of a column run
    // between its crossings with the left and the right side, one row more
    // on each end.
    const double slope = Q.lo.col == Q.lu.col ? 0.0 : static_cast<double>(Q.lo.row - Q.lu.row) / (Q.lo.col - Q.lu.col);
    const int lowest = std::max(0, std::min(Q.lu.row, Q.ru.row) - 1);
    const int highest = std::min(pic.height - 1, std::max(Q.lo.row, Q.ro.row) + 1);
    const auto outcome = rowbands::Run(n, kYShearTile, stop, [&](const rowbands::Band& band) {
        // The columns of a tile are copied into lines of their own, shifted
        // there and copied back: a column walked in place reads one pixel
        // per picture row, a cache line each.
        thread_local std::vector<unsigned char> colours, masks;
        for (int tileFirst = band.first; tileFirst < band.last; tileFirst += kYShearTile) {
            const int tileCount = std::min(kYShearTile, band.last - tileFirst);
            struct Column {
                int x, low, high;
                double shift;
            };
            Column columns[kYShearTile];
            int used = 0;
            int top = -1, bottom = pic.height;  // rows any column of the tile touches
            for (int t = 0; t < tileCount; ++t) {
                const int k = tileFirst + t;
                const int x = x0 + k;
                if (x < 0 || x >= pic.width) continue;
                int low = lowest;
                int high = highest;
                if (slope != 0.0) {
                    const double left = Q.lu.row + (x - Q.lu.col) * slope;
                    const double right = Q.ru.row + (x - Q.ru.col) * slope;
                    low = std::max(low, static_cast<int>(std::floor(std::min(left, right))) - 1);
                    high = std::min(high, static_cast<int>(std::ceil(std::max(left, right))) + 1);
                }
                if (low > high) continue;
                const double shift = (k - (n - 1) / 2.0) * factor - frac;
                columns[used++] = {x, low, high, shift};
                // A span shifted by s places reads and writes one place
                // beyond its ends, and trunc(|s|) + 1 beyond the end it
                // moves toward.
                const int reach = TruncToInt(std::fabs(shift)) + 1;
                const bool up = shift >= 0;
                bottom = std::min(bottom, std::max(0, low - (up ? 1 : reach)));
                top = std::max(top, std::min(pic.height - 1, high + (up ? reach : 1)));
            }
            if (used == 0) continue;
            const int length = top - bottom + 1;
            colours.resize(static_cast<std::size_t>(used) * 3 * length);
            masks.resize(static_cast<std::size_t>(used) * length);
            for (int r = bottom; r <= top; ++r) {
                const unsigned char* row = pic.rows[r];
                const unsigned char* maskRow = pic.maskRows[r];
                const std::size_t at = static_cast<std::size_t>(r - bottom);
                for (int c = 0; c < used; ++c) {
                    const unsigned char* p = row + 3 * static_cast<std::ptrdiff_t>(columns[c].x);
                    unsigned char* d = colours.data() + (static_cast<std::size_t>(c) * length + at) * 3;
                    d[0] = p[0], d[1] = p[1], d[2] = p[2];
                    masks[static_cast<std::size_t>(c) * length + at] = maskRow[columns[c].x];
                }
            }
            int done = 0;
            for (; done < used; ++done) {
                if (band.Stopped()) break;
                const Column& column = columns[done];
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

}  // namespace rotation
