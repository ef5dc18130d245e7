// The rounded corners of the passe-partout: anti-aliased quarter circles
// (or, for large radii, arcs meeting at the middle of the sides) cut into
// the mask.  One corner is computed; every value is written to all four
// corners by mirroring.
#include <cmath>

#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// The share of a pixel below the outline, which crosses the pixel's near
// edge at a and its far edge at b; k is the pixel's index across them.
double Coverage(double a, double b, int k) {
    const double ta = std::trunc(a), tb = std::trunc(b);
    if (ta > tb) {
        if (ta > k) {
            const double t = 1 - (b - tb);
            return (t / (a - b)) * t / 2;
        }
        const double t = a - ta;
        return 1 - (t / (a - b)) * t / 2;
    }
    return 1 - (a + b) / 2 + ta;
}

// The coverage of the pixel the outline crosses on the diagonal.
double DiagonalCoverage(int r) {
    const double q = r / std::sqrt(2.0);
    const double f = std::ceil(q) - q;
    return f < 0.5 ? 1 - 2 * f * f : 2 * (1 - f) * (1 - f);
}

inline double Root(double v) { return std::sqrt(v > 0 ? v : 0); }

class CornerMask {
public:
    CornerMask(unsigned char** rows, int width, int height) : rows_(rows), w_(width), h_(height) {}

    // No pixel at (i, j) and its three mirror images.
    void Outside(int i, int j) {
        for (unsigned char* m : Mirrors(i, j))
            if (m) *m = 255;
    }
    // The covered share of the opacity kept at (i, j) and its mirrors.
    void Cover(int i, int j, double cov) {
        for (unsigned char* m : Mirrors(i, j))
            if (m) *m = static_cast<unsigned char>(255 - (colourrows::TruncToInt((255 - *m) * cov) & 255));
    }

private:
    unsigned char* At(int i, int j) { return i >= 0 && i < h_ && j >= 0 && j < w_ ? rows_[i] + j : nullptr; }
    struct Four {
        unsigned char* m[4];
        unsigned char** begin() { return m; }
        unsigned char** end() { return m + 4; }
    };
    Four Mirrors(int i, int j) {
        return {{At(i, j), At(h_ - 1 - i, j), At(i, w_ - 1 - j), At(h_ - 1 - i, w_ - 1 - j)}};
    }

    unsigned char** rows_;
    int w_, h_;
};

inline double Sq(double v) { return v * v; }

// Quarter circles of radius r (r no more than half of either side).
void QuarterCircles(CornerMask& mask, int r) {
    const double R2 = static_cast<double>(r) * r;
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < r; ++j) {
            if (Sq(r - 1 - j) + Sq(r - 1 - i) >= R2) {
                mask.Outside(i, j);
                continue;
            }
            if (Sq(r - j) + Sq(r - i) < R2 || j < i) break;
            if (j == i) {
                mask.Cover(i, j, DiagonalCoverage(r));
                break;
            }
            const double a = r - Root(R2 - Sq(r - j)), b = r - Root(R2 - Sq(r - j - 1));
            const double cov = Coverage(a, b, i);
            mask.Cover(i, j, cov);
            mask.Cover(j, i, cov);
        }
    }
}

// Arcs through the middles of all four sides (r at least half of both).
void Cushion(CornerMask& mask, int width, int height, int r) {
    const int halfW = width / 2, halfH = height / 2;
    if (halfW == 0 || halfH == 0) return;
    const double R2 = static_cast<double>(r) * r;
    const double hw = halfW, hh = halfH;
    const double D = std::sqrt(hw * hw + hh * hh);
    const double m = Root(R2 - (hw * hw + hh * hh) / 4);
    const double cx = width / 4 + hh * m / D, cy = height / 4 + hw * m / D;
    const int jd = colourrows::TruncToInt(cx - r / std::sqrt(2.0));
    int i = 0;
    bool second = false;
    for (; i < halfH && !second; ++i) {
        for (int j = 0; j < halfW; ++j) {
            if (Sq(cx - 1 - j) + Sq(cy - 1 - i) >= R2) {
                mask.Outside(i, j);
                continue;
            }
            if (Sq(cx - j) + Sq(cy - i) < R2) break;
            if (j < jd) {
                second = true;  // the rest of the arc runs steeper: go on by rows
                break;
            }
            const double a = cy - Root(R2 - Sq(cx - j)), b = cy - Root(R2 - Sq(cx - j - 1));
            mask.Cover(i, j, Coverage(a, b, i));
        }
    }
    if (!second) return;
    for (--i; i < halfH; ++i) {
        for (int j = 0; j < halfW; ++j) {
            if (Sq(cx - 1 - j) + Sq(cy - 1 - i) >= R2) {
                mask.Outside(i, j);
                continue;
            }
            if (Sq(cx - j) + Sq(cy - i) < R2) break;
            const double a = cx - Root(R2 - Sq(cy - i)), b = cx - Root(R2 - Sq(cy - i - 1));
            mask.Cover(i, j, Coverage(a, b, j));
        }
    }
}

// A picture wider than high, r between the half height and the half width:
// arcs from the long side down to the middle of the short side.
void WideArcs(CornerMask& mask, int width, int height, int r) {
    const int halfW = width / 2, halfH = height / 2;
    const double R2 = static_cast<double>(r) * r;
    const int e = colourrows::TruncToInt(std::ceil(Root(R2 - Sq(r - halfH))));
    const int s = halfW <= e ? 0 : halfW - e;
    const int qi = colourrows::TruncToInt(r / std::sqrt(2.0));
    const int dc = halfW - qi - 1, dr = r - qi - 1;
    for (int i = 0; i < halfH; ++i) {
        for (int j = s; j < halfW; ++j) {
            const int jw = j - s;
            if (Sq(halfW - 1 - j) + Sq(r - 1 - i) >= R2) {
                mask.Outside(i, jw);
                continue;
            }
            if (Sq(halfW - j) + Sq(r - i) < R2 || j < dc) break;
            if (j == dc && i == dr) {
                mask.Cover(i, jw, DiagonalCoverage(r));
                break;
            }
            const double a = r - Root(R2 - Sq(halfW - j)), b = r - Root(R2 - Sq(halfW - j - 1));
            const double cov = Coverage(a, b, i);
            mask.Cover(i, jw, cov);
            const int ti = j - dc + dr, tj = dc - (dr - i) - s;
            if (ti >= 0 && tj >= 0) mask.Cover(ti, tj, cov);
        }
    }
}

// The same for a picture higher than wide (rows and columns exchanged).
void HighArcs(CornerMask& mask, int width, int height, int r) {
    const int halfW = width / 2, halfH = height / 2;
    const double R2 = static_cast<double>(r) * r;
    const int e = colourrows::TruncToInt(std::ceil(Root(R2 - Sq(r - halfW))));
    const int s = halfH <= e ? 0 : halfH - e;
    const int qi = colourrows::TruncToInt(r / std::sqrt(2.0));
    const int dr = halfH - qi - 1, dc = r - qi - 1;
    for (int i = s; i < halfH; ++i) {
        const int iw = i - s;
        for (int j = 0; j < halfW; ++j) {
            if (Sq(halfH - 1 - i) + Sq(r - 1 - j) >= R2) {
                mask.Outside(iw, j);
                continue;
            }
            if (Sq(halfH - i) + Sq(r - j) < R2 || i < dr) break;
            if (i == dr && j == dc) {
                mask.Cover(iw, j, DiagonalCoverage(r));
                break;
            }
            const double a = r - Root(R2 - Sq(halfH - i)), b = r - Root(R2 - Sq(halfH - i - 1));
            const double cov = Coverage(a, b, j);
            mask.Cover(iw, j, cov);
            const int ti = dr - (dc - j) - s, tj = i - dr + dc;
            if (ti >= 0 && tj >= 0) mask.Cover(ti, tj, cov);
        }
    }
}

}  // namespace

void passpartout::RoundCorners(unsigned char** maskRows, int width, int height, int r) {
    if (maskRows == nullptr || width <= 0 || height <= 0 || r <= 0) return;
    CornerMask mask(maskRows, width, height);
    const int halfW = width / 2, halfH = height / 2;
    if (r <= halfW && r <= halfH) {
        QuarterCircles(mask, r);
    } else if (r >= halfW && r >= halfH) {
        Cushion(mask, width, height, r);
    } else if (width > height) {
        WideArcs(mask, width, height, r);
    } else {
        HighArcs(mask, width, height, r);
    }
}

int passpartout::CornerRows(int width, int height, int r) {
    if (width <= 0 || height <= 0 || r <= 0) return 0;
    // Quarter circles stay in the corner squares; the arcs of larger radii
    // may reach the middle of the sides.
    if (r <= width / 2 && r <= height / 2) return r;
    return (height + 1) / 2;
}
