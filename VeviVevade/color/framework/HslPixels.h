#pragma once
// RGB to hue/lightness/saturation and back, inline for the pixel loops of the
// colour filters; CVeviVevade::RgbToHsl and HslToRgb are these.  The channel
// comparisons are made on the bytes, which order exactly as their quotients
// by 255 do.
#include <algorithm>
#include <cmath>

namespace hsl {

struct Hsl {
    double hue, lightness, saturation;
};

inline Hsl FromRgb(unsigned char r, unsigned char g, unsigned char b) {
    const int maxByte = std::max(r, std::max(g, b));
    const int minByte = std::min(r, std::min(g, b));
    const double max = maxByte / 255.0;
    const double min = minByte / 255.0;
    const double l = (max + min) / 2;
    if (maxByte == minByte) return {0, l, 0};
    const double d = max - min;
    const double s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    double h;
    if (r == maxByte) {
        h = (gf - bf) / d;
    } else if (g == maxByte) {
        h = (bf - rf) / d + 2;
    } else {
        h = (rf - gf) / d + 4;
    }
    h *= 60;
    if (h < 0) h += 360;
    return {h, l, s};
}

// The lightness alone, as FromRgb gives it.
inline double Lightness(unsigned char r, unsigned char g, unsigned char b) {
    const double max = std::max(r, std::max(g, b)) / 255.0;
    const double min = std::min(r, std::min(g, b)) / 255.0;
    return (max + min) / 2;
}

// A channel value 0..1 as a byte, truncated; values a hair outside the range
// (and a hue outside 0..360 given by a caller) are held to the byte range.
inline unsigned char ChannelByte(double v) {
    const double x = v * 255;
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<unsigned char>(x);
}

inline void ToRgb(double hue, double lightness, double saturation, unsigned char& r, unsigned char& g,
                  unsigned char& b) {
    if (saturation <= 1e-6) {
        r = g = b = ChannelByte(lightness);
        return;
    }
    const double m1 = lightness <= 0.5 ? lightness * (1 - saturation) : lightness - saturation * (1 - lightness);
    const double m2 = 2 * lightness - m1;
    if (hue >= 360) hue = 0;
    // A hue below 0 (or not a number) has no sector: the grey of the lightness.
    const double h = hue >= 0 ? hue / 60 : 6;
    double R, G, B;
    switch (static_cast<int>(std::floor(h))) {
        case 0: R = m2, G = m1 + (m2 - m1) * h, B = m1; break;
        case 1: R = m1 + (m2 - m1) * (2 - h), G = m2, B = m1; break;
        case 2: R = m1, G = m2, B = m1 + (m2 - m1) * (h - 2); break;
        case 3: R = m1, G = m1 + (m2 - m1) * (4 - h), B = m2; break;
        case 4: R = m1 + (m2 - m1) * (h - 4), G = m1, B = m2; break;
        case 5: R = m2, G = m1, B = m1 + (m2 - m1) * (6 - h); break;
        default: R = G = B = lightness; break;
    }
    r = ChannelByte(R);
    g = ChannelByte(G);
    b = ChannelByte(B);
}

}  // namespace hsl
