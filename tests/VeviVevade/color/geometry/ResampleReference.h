/*
 * Computes the expected colour and mask bytes of a scaled picture, where mask 255 means fully
 * transparent and such pixels lend no colour. Reduce asks Axis for one Span per output column and
 * row, adds up the Gaussian window of each output pixel, then sharpens the result in place.
 * Enlarge asks Taps for four cubic taps per output position and runs Cubic twice, across the rows
 * into a padded middle picture and then down its columns. Both passes round to bytes, so the order
 * of passes, shifts and roundings decides the result.
 */
#pragma once
// A plain reference of the scaling filters' arithmetic, written tap by tap
// and pixel by pixel without any shortcut, for comparing the filters' bytes
// over random pictures: the reduction grid anchored at the hotspot, the
// Gaussian reduction and its sharpening, and the cubic enlargement.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/VeviVevade/support/BandSourcePicture.h"

namespace scaleref {

using filtertest::RowPicture;

// Which filter's variant of the arithmetic.
struct Variant {
    // Takes effect in Reduce just when the whole input mask is 0; a single nonzero mask byte
    // brings back the shift per tap.
    bool opaqueRowShift = false;       // box scaling: opaque colour sums shifted per row, mask 0
    bool opacityByWeightSum = false;   // box scaling: enlargement opacity divided by the weight sum
};

// Indices of the two axes are added before the lookup, which multiplies their Gaussians. Past the
// cutoff the weight stays 1, so a far tap still counts.
inline int Weight(int m) { return m <= 10645 ? static_cast<int>(65535.0 * std::exp(-m / 1024.0)) : 1; }

// The source window of one output pixel on one axis. It may reach outside the picture: `lead` taps
// lie before pixel 0 and `trail` taps behind the last one.
struct Span {
    int first = 0, count = 0, lead = 0, trail = 0;
    // Squared distance of each tap from the output pixel's centre, in output pixels, times 5 x
    // 1024.
    std::vector<int> index;
};

// One axis: n output pixels from L source pixels anchored at c.
inline std::vector<Span> Axis(int L, int n, int c, int* outputAnchor) {
    const double f = static_cast<double>(n) / L;
    // Rounds c * f to the nearest integer with halves going down: 2.5 gives 2, 2.6 gives 3.
    const double a = -std::floor(-c * f + 0.5);
    *outputAnchor = static_cast<int>(a);
    const double g = 1 / f;
    std::vector<Span> spans(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Span& s = spans[static_cast<std::size_t>(i)];
        // The window spans the output pixel and half an output pixel on each side. With L = 8, n =
        // 4, c = 0, pixel 0 takes source -1 to 2 (lead 1) and pixel 3 takes 5 to 8 (trail 1).
        s.first = c + static_cast<int>(std::floor((i - a - 0.5) * g));
        const int last = c + static_cast<int>(std::ceil((i - a + 1.5) * g)) - 1;
        s.count = last - s.first + 1;
        s.lead = std::max(s.first, 0) - s.first;
        s.trail = last - std::min(last, L - 1);
        for (int j = 0; j < s.count; ++j) {
            const double d = (s.first + j - c + 0.5) * f - (i - a + 0.5);
            // 10646 is the first index that Weight maps to 1, so the cap changes no weight.
            s.index.push_back(std::min(static_cast<int>(d * d * 5 * 1024), 10646));
        }
    }
    return spans;
}

inline unsigned char Clamp(long long v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The reduction (Gaussian mean, then the sharpening with factors fx, fy)
// of `in` into `out` (out's size = the output size); the output hotspot.
inline void Reduce(const RowPicture& inConst, RowPicture& out, int hotspotX, int hotspotY, double fx, double fy,
                   Variant variant, int* anchorX, int* anchorY) {
    RowPicture& in = const_cast<RowPicture&>(inConst);
    const std::vector<Span> H = Axis(in.width, out.width, hotspotX, anchorX);
    const std::vector<Span> V = Axis(in.height, out.height, hotspotY, anchorY);
    bool hasMask = false;
    // One nonzero mask byte makes taps outside the picture count as transparent; otherwise they
    // are left out and the weights inside are the whole divisor.
    for (unsigned char m : in.mask) hasMask = hasMask || m != 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Span& h = H[static_cast<std::size_t>(x)];
            const Span& v = V[static_cast<std::size_t>(y)];
            // One shift serves all sums of a pixel, since they are divided by each other. A 16 x
            // 16 window inside the picture has 256 taps and shifts by 8; a 4 x 4 one does not
            // shift.
            const int shift = (h.count - h.trail) * (v.count - v.trail) >= 256 ? 8 : 0;
            long long colourWeight = 0, total = 0, maskSum = 0, sum[3] = {0, 0, 0};
            long long before = 0, after = 0;
            for (int r = 0; r < v.count; ++r) {
                const bool rowInside = r >= v.lead && r < v.count - v.trail;
                long long rowMask = 0, rowColour[3] = {0, 0, 0};
                for (int c = 0; c < h.count; ++c) {
                    const long long w = Weight(v.index[static_cast<std::size_t>(r)] + h.index[static_cast<std::size_t>(c)]);
                    const bool inside = rowInside && c >= h.lead && c < h.count - h.trail;
                    if (inside) {
                        const int sx = h.first + c, sy = v.first + r;
                        const int m = in.Mask(sx, sy);
                        total += w;
                        rowMask += w * m;
                        // A partly transparent pixel gives its colour at full weight; its mask
                        // value goes into the mask sum alone.
                        if (m != 255) {
                            colourWeight += w;
                            for (int ch = 0; ch < 3; ++ch) {
                                if (variant.opaqueRowShift && !hasMask) {
                                    rowColour[ch] += w * in.Pixel(sx, sy)[ch];
                                } else {
                                    // Shifting each tap loses more than shifting a row: two
                                    // products of 900 give 3 + 3 = 6 here, but 1800 >> 8 = 7 per
                                    // row.
                                    sum[ch] += (w * in.Pixel(sx, sy)[ch]) >> shift;
                                }
                            }
                        }
                    } else if (hasMask) {
                        total += w;
                        // Rows above and below the picture are gathered whole and shifted once
                        // each, unlike the rows inside, which are shifted one by one.
                        if (!rowInside && r < v.lead) before += w * 255;
                        else if (!rowInside) after += w * 255;
                        else rowMask += w * 255;
                    }
                }
                for (int ch = 0; ch < 3; ++ch) sum[ch] += rowColour[ch] >> shift;
                if (rowInside) maskSum += rowMask >> shift;
            }
            maskSum += (before >> shift) + (after >> shift);
            if (!hasMask) maskSum = 0;
            colourWeight >>= shift;
            unsigned char* o = out.Pixel(x, y);
            // Adding half the divisor rounds to nearest; a window without any visible pixel
            // becomes black.
            for (int ch = 0; ch < 3; ++ch) o[ch] = colourWeight != 0 ? Clamp((sum[ch] + colourWeight / 2) / colourWeight) : 0;
            total >>= shift;
            if (variant.opaqueRowShift && !hasMask) {
                out.Mask(x, y) = 0;
            } else {
                out.Mask(x, y) = total != 0 ? Clamp((maskSum + total / 2) / total) : 255;
            }
        }
    }
    // The sharpening, every pixel from the unsharpened neighbours.
    const double a = (2 - fx - fy) * 0.125;
    // The centre and four sides sum to 65536, so flat areas keep their value. With fx = fy = 0.5,
    // a is 0.125: a pixel of 100 among neighbours of 80 becomes 110.
    const long long centre = static_cast<long long>(65536 * (1 + 4 * a));
    const long long side = static_cast<long long>(65536 * -a);
    // Copies are needed because the loop below overwrites out's pixels; the mask is read but not
    // changed.
    const std::vector<unsigned char> pixels = out.pixels, mask = out.mask;
    auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * out.width + x) * 3]; };
    auto maskAt = [&](int x, int y) { return mask[static_cast<std::size_t>(y) * out.width + x]; };
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            if (maskAt(x, y) == 255) continue;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int ch = 0; ch < 3; ++ch) {
                long long s = 0;
                for (int k = 0; k < 4; ++k) {
                    // A neighbour off the picture or fully transparent is replaced by the pixel
                    // itself, so it adds no contrast.
                    const bool usable = nx[k] >= 0 && nx[k] < out.width && ny[k] >= 0 && ny[k] < out.height &&
                                        maskAt(nx[k], ny[k]) != 255;
                    s += usable ? at(nx[k], ny[k])[ch] : at(x, y)[ch];
                }
                out.Pixel(x, y)[ch] = Clamp((s * side + at(x, y)[ch] * centre) >> 16);
            }
        }
    }
}

// The cubic convolution kernel with parameter -0.5: 1 at distance 0, and 0 at 1 and from 2 on.
inline float Kernel(float x) {
    const float t = std::fabs(x);
    if (t < 1) return 1.5f * t * t * t - 2.5f * t * t + 1;
    if (t < 2) return -0.5f * t * t * t + 2.5f * t * t - 4 * t + 2;
    return 0;
}

// `pos` is the first of four consecutive positions in the padded source, where source pixel p sits
// at p + 1. Weights are scaled so that 4096 is 1.
struct Tap {
    int pos, w[4];
};

inline std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps;
    const float ratio = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        // The small offset settles ties in the rounding below: going from 4 to 8, x is 0.24999
        // instead of 0.25, and its fraction becomes 0.24, not 0.26.
        const float x = (i + 0.5f) * ratio - 0.00001f;
        const int pos = static_cast<int>(x);
        float f = x - pos;
        // Fractions snap to fiftieths. At equal sizes the fraction is 0.5 and the weights are 0,
        // 4096, 0, 0, which copies the pixel.
        f = static_cast<float>(static_cast<int>(f * 50 + 0.5f)) / 50;
        taps.push_back({pos,
                        {static_cast<int>(4096 * Kernel(-f - 0.5f)), static_cast<int>(4096 * Kernel(0.5f - f)),
                         static_cast<int>(4096 * Kernel(1.5f - f)), static_cast<int>(4096 * Kernel(2.5f - f))}});
    }
    return taps;
}

// One value from four (bgr, mask) taps.
inline void Cubic(const int w[4], const unsigned char* p[4], const unsigned char m[4], Variant variant,
                  unsigned char* out, unsigned char* outMask) {
    int g[4], t = 0;
    // Weighting by opacity keeps the colour of transparent taps out. The total can be negative
    // when the visible taps all have negative weights.
    for (int k = 0; k < 4; ++k) t += g[k] = w[k] * (255 - m[k]);
    if (variant.opacityByWeightSum) {
        // The four weights need not sum to 4096: at fraction 0 they are 2304, 2304, -256 and 0,
        // together 4352. This variant divides by that sum, the other by a fixed 4096.
        int W = w[0] + w[1] + w[2] + w[3];
        if (W == 0) W = 1;
        *outMask = static_cast<unsigned char>(255 - Clamp((t + W / 2) / W));
    } else {
        // Rounds to nearest; a negative total gives mask 255, and an overshoot above 255 gives
        // mask 0.
        int v = t + 2048;
        v = v < 0 ? 0 : v >> 12;
        *outMask = static_cast<unsigned char>(v <= 255 ? 255 - v : 0);
    }
    // Dividing by the same opacity total normalises the colour whatever the weights sum to; 1
    // avoids a division by zero when nothing is visible.
    const int d = t != 0 ? t : 1;
    for (int ch = 0; ch < 3; ++ch) {
        int s = 0;
        for (int k = 0; k < 4; ++k) s += g[k] * p[k][ch];
        out[ch] = Clamp((s + d / 2) / d);
    }
}

// The enlargement of `in` (at least 3 wide) into `out`.
inline void Enlarge(const RowPicture& inConst, RowPicture& out, Variant variant) {
    RowPicture& in = const_cast<RowPicture&>(inConst);
    const int w = in.width, h = in.height, W = out.width, Hh = out.height;
    // Padded source: pixel 0 repeated in front, pixel w - 1 twice behind.
    auto padded = [&](int x) { return x == 0 ? 0 : x <= w ? x - 1 : w - 1; };
    // Source row r is kept at r + 1, with one padding row above and two below, because the last
    // tap position can reach h + 2.
    RowPicture middle(W, h + 3);
    const std::vector<Tap> columns = Taps(w, W), rows = Taps(h, Hh);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < W; ++i) {
            const Tap& t = columns[static_cast<std::size_t>(i)];
            const unsigned char* p[4];
            unsigned char m[4];
            for (int k = 0; k < 4; ++k) {
                const int sx = padded(t.pos + k);
                p[k] = in.Pixel(sx, r);
                m[k] = in.Mask(sx, r);
            }
            Cubic(t.w, p, m, variant, middle.Pixel(i, r + 1), &middle.Mask(i, r + 1));
        }
    }
    auto copyRow = [&](int to, int from) {
        for (int i = 0; i < W; ++i) {
            std::copy(middle.Pixel(i, from), middle.Pixel(i, from) + 3, middle.Pixel(i, to));
            middle.Mask(i, to) = middle.Mask(i, from);
        }
    };
    // Has to come before the last copy: with h = 1 that one reads row 0.
    copyRow(0, 1);
    copyRow(h + 1, h);
    // The lower padding mirrors the picture, whereas the columns repeat the last pixel: with h =
    // 4, row 5 copies row 4 and row 6 copies row 3.
    copyRow(h + 2, h - 1);
    for (int i = 0; i < W; ++i) {
        for (int j = 0; j < Hh; ++j) {
            const Tap& t = rows[static_cast<std::size_t>(j)];
            const unsigned char* p[4];
            unsigned char m[4];
            for (int k = 0; k < 4; ++k) {
                p[k] = middle.Pixel(i, t.pos + k);
                m[k] = middle.Mask(i, t.pos + k);
            }
            Cubic(t.w, p, m, variant, out.Pixel(i, j), &out.Mask(i, j));
        }
    }
}

}  // namespace scaleref
