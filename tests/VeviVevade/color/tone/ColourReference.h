/*
 * Computes the expected result of a colour filter on one pixel, changed in place as three bytes in
 * the order blue, green, red. The filters that touch hue, lightness or saturation go through
 * ToHsl, alter the doubles and write back with FromHsl; the others work on the bytes directly. Hsb
 * and Tuning share RangeWeight and Factor. Nothing here keeps state between calls.
 */
#pragma once
// Plain per-pixel references of the colour filters' formulas, written
// straight from their definitions (no tables, no bands, the framework's HSL
// functions), for comparing with the filters' fast paths.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "VeviVevade/color/framework/CVeviVevade.h"

namespace colourref {

inline unsigned char Limit(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(v); }

struct Hsl {
    double h, l, s;
};
inline Hsl ToHsl(int r, int g, int b) {
    Hsl c;
    CVeviVevade::RgbToHsl(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                          &c.h, &c.l, &c.s);
    return c;
}
inline void FromHsl(double h, double l, double s, unsigned char& r, unsigned char& g, unsigned char& b) {
    CVeviVevade::HslToRgb(h, l, s, &r, &g, &b);
}

// Duotone of one pixel (bytes blue, green, red) with colours c1, c2 (red,
// green, blue) and intensity in percent.
inline void Duo(unsigned char* p, const int c1[3], const int c2[3], int intensity) {
    const Hsl a = ToHsl(c1[0], c1[1], c1[2]), z = ToHsl(c2[0], c2[1], c2[2]);
    const double k = intensity / 100.0;
    const double L = ToHsl(p[2], p[1], p[0]).l;
    // Reduces to (1 - L) * a.l + L * z.l, so black takes the lightness of c1 and white that of c2.
    // With L = 0.5, a.l = 0.2 and z.l = 0.6 it is 0.35 + 0.05 = 0.4.
    double Lx = (1 - L) * (L + a.l) + L * (L - (1 - z.l));
    Lx = std::min(1.0, std::max(0.0, Lx));
    unsigned char rgb1[3], rgb2[3];
    FromHsl(a.h, Lx, a.s, rgb1[0], rgb1[1], rgb1[2]);
    FromHsl(z.h, Lx, z.s, rgb2[0], rgb2[1], rgb2[2]);
    // The weights w1, w2 and 1 - k add up to 1, so intensity 0 leaves the pixel as it was.
    const double w1 = (1 - L) * k, w2 = L * k;
    for (int c = 0; c < 3; ++c) {  // c: red, green, blue
        unsigned char& byte = p[2 - c];
        const double v = rgb1[c] * w1 + rgb2[c] * w2 + byte * (1 - k);
        const double t = std::trunc(v);
        byte = t >= 255 ? 255 : t <= 0 ? 0 : static_cast<unsigned char>(t);
    }
}

// The range weight, computed on the circle from the distances to the range's
// corner points.
inline int RangeWeight(int range, int h) {
    static const int corners[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
                                      {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};
    const int* k = corners[range];
    // Adding 360 before the second % keeps the distance in 0..359 across the zero point: from 315
    // to 0 is 45.
    auto forward = [](int from, int to) { return ((to - from) % 360 + 360) % 360; };
    // Neighbouring ranges overlap by 30 degrees, where one weight rises as the other falls. Hue
    // 330 weighs 50 in range 0; hue 16 weighs 96 there and 3 in range 1, both truncated.
    const int sinceStart = forward(k[0], h);
    if (sinceStart > 90) return 0;  // outside start..end
    if (sinceStart <= 30) return sinceStart * 100 / 30;
    if (sinceStart <= 60) return 100;
    return forward(h, k[3]) * 100 / 30;
}

// Needs s <= 100, which the callers ensure by clamping, as 101 would divide by zero. -100 gives 0,
// 0 gives 1 and 100 gives 101.
inline double Factor(long s) { return s > 0 ? 101.0 / (101 - s) : (s + 100) / 100.0; }

// HSB of one pixel with triples [7][3] (hue, sat, bright).
inline void Hsb(unsigned char* p, const int t[7][3]) {
    Hsl c = ToHsl(p[2], p[1], p[0]);
    if (c.s != 0) {
        const int h = static_cast<int>(c.h);
        long H = 0, S = 0, B = 0;
        for (int q = 0; q < 7; ++q) {
            // Row 0 applies to every hue at full weight, rows 1 to 6 only as far as their range
            // covers h.
            const int w = q == 0 ? 100 : RangeWeight(q - 1, h);
            H += t[q][0] * w, S += t[q][1] * w, B += t[q][2] * w;
        }
        H /= 100, S /= 100, B /= 100;
        while (H > 180) H -= 360;
        while (H < -180) H += 360;
        S = std::clamp(S, -100L, 100L), B = std::clamp(B, -100L, 100L);
        // H lies in -180..180 by now, so a single correction by 360 is enough.
        c.h += H;
        if (c.h < 0) {
            c.h += 360;
        } else if (c.h >= 360) {
            c.h -= 360;
        }
        c.s = std::clamp(c.s * Factor(S), 0.0, 1.0);
        c.l = std::clamp(c.l + B / 100.0, 0.0, 1.0);
    } else {
        // Without saturation there is no hue to choose a range by, so only the brightness of row 0
        // counts.
        c.l = std::clamp(c.l + t[0][2] / 100.0, 0.0, 1.0);
    }
    FromHsl(c.h, c.l, c.s, p[2], p[1], p[0]);
}

inline void Tuning(unsigned char* p, const int sat[6]) {
    Hsl c = ToHsl(p[2], p[1], p[0]);
    if (c.s == 0) return;
    const int h = static_cast<int>(c.h);
    long sum = 0;
    for (int q = 0; q < 6; ++q) sum += sat[q] * RangeWeight(q, h);
    c.s = std::clamp(c.s * Factor(std::clamp(sum / 100, -100L, 100L)), 0.0, 1.0);
    FromHsl(c.h, c.l, c.s, p[2], p[1], p[0]);
}

inline void Sepia(unsigned char* p, int keep) {
    // The weights add up to 256, hence the shift. With keep 0, Y = 100 becomes red 149, green 87,
    // blue 45; with keep 255 the pixel stays.
    const int Y = (77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8;
    const int t = 255 - keep;
    const int r = ((Y + 49) * t + p[2] * keep) / 255, g = ((Y - 13) * t + p[1] * keep) / 255,
              b = ((Y - 55) * t + p[0] * keep) / 255;
    p[2] = Limit(r), p[1] = Limit(g), p[0] = Limit(b);
}

inline void BlackWhite(unsigned char* p, int k) {
    const int grey = (71 * p[0] + 707 * p[1] + 222 * p[2]) / 1000;
    for (int c = 0; c < 3; ++c) p[c] = Limit((grey * k + p[c] * (100 - k)) / 100);
}

inline void Invert(unsigned char* p, int k) {
    for (int c = 0; c < 3; ++c) p[c] = Limit((k * (255 - p[c]) + (100 - k) * p[c]) / 100);
}

inline void RgbColor(unsigned char* p, int red, int green, int blue) {
    p[0] = Limit(p[0] + blue * 255 / 100), p[1] = Limit(p[1] + green * 255 / 100), p[2] = Limit(p[2] + red * 255 / 100);
}

inline double ExposureExponent(int s) { return s < 0 ? 1 - s / 50.0 : 1 - s / 150.0; }

inline void Exposure(unsigned char* p, int red, int green, int blue) {
    auto curve = [](int i, int s) { return static_cast<int>(255 * std::pow(i / 255.0, ExposureExponent(s))); };
    // The parameters are not channels here: red and blue are the first and second curve for all
    // three bytes, green is the saturation between them. Green 1 truncates to 0 and so skips HSL.
    const int m = green * 80 / 100;
    if (m == 0) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(curve(curve(p[c], red), blue));
        return;
    }
    const double f = m > 0 ? 101.0 / (101 - m) : (m + 100) / 100.0;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(curve(p[c], red));
    Hsl h = ToHsl(p[2], p[1], p[0]);
    if (h.s != 0) FromHsl(h.h, h.l, std::clamp(h.s * f, 0.0, 1.0), p[2], p[1], p[0]);
    for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(curve(p[c], blue));
}

inline void Exposure2(unsigned char* p, int red, int green, int blue) {
    auto entry = [](int i, int s) { return static_cast<int>(i - 255 * std::pow(i / 255.0, ExposureExponent(s))); };
    const int avg = (p[0] + p[1] + p[2]) / 3;
    const int values[3] = {blue, green, red};
    // The curve's change is scaled by the distance from the average: grey pixels stay, and a
    // distance of 85 applies it once in full.
    for (int c = 0; c < 3; ++c) p[c] = Limit(p[c] - entry(p[c], values[c]) * std::abs(avg - p[c]) / 85);
}

}  // namespace colourref
