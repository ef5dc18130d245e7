// The pixel functions of the filter base: RGB to hue/saturation/lightness and
// back, the compositing of a row with masks, and making a directory path.
#include <cmath>

#include "Sources/SystemHelpers.h"
#include "VeviVevade/color/framework/CVeviVevade.h"

void CVeviVevade::RgbToHsl(unsigned char r, unsigned char g, unsigned char b, double* hue, double* lightness,
                           double* saturation) {
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    const double max = std::fmax(rf, std::fmax(gf, bf));
    const double min = std::fmin(rf, std::fmin(gf, bf));
    const double l = (max + min) / 2;
    *lightness = l;
    if (max == min) {
        *saturation = 0;
        *hue = 0;
        return;
    }
    const double d = max - min;
    *saturation = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    double h;
    if (rf == max) {
        h = (gf - bf) / d;
    } else if (gf == max) {
        h = (bf - rf) / d + 2;
    } else {
        h = (rf - gf) / d + 4;
    }
    h *= 60;
    if (h < 0) h += 360;
    *hue = h;
}

namespace {

// A channel value 0..1 as a byte, truncated; values a hair outside the range
// (and a hue outside 0..360 given by a caller) are held to the byte range.
unsigned char ChannelByte(double v) {
    const double x = v * 255;
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<unsigned char>(x);
}

}  // namespace

void CVeviVevade::HslToRgb(double hue, double lightness, double saturation, unsigned char* r, unsigned char* g,
                           unsigned char* b) {
    if (saturation <= 1e-6) {
        *r = *g = *b = ChannelByte(lightness);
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
    *r = ChannelByte(R);
    *g = ChannelByte(G);
    *b = ChannelByte(B);
}

void CVeviVevade::MergeMaskedRows(unsigned char* destPixels, unsigned char* destMask, const unsigned char* srcPixels,
                                  const unsigned char* srcMask, int count) {
    for (int i = 0; i < count; ++i, destPixels += 3, srcPixels += 3) {
        const int a = srcMask[i];
        const int b = destMask[i];
        if (a == 0) {
            destPixels[0] = srcPixels[0], destPixels[1] = srcPixels[1], destPixels[2] = srcPixels[2];
            destMask[i] = 0;
        } else if (a == 255) {
            // no source pixel: nothing changes
        } else if (b == 0) {
            for (int c = 0; c < 3; ++c)
                destPixels[c] = static_cast<unsigned char>((destPixels[c] * a + srcPixels[c] * (255 - a)) / 255);
        } else if (b == 255) {
            destMask[i] = static_cast<unsigned char>(a);
            destPixels[0] = srcPixels[0], destPixels[1] = srcPixels[1], destPixels[2] = srcPixels[2];
        } else {
            destMask[i] = static_cast<unsigned char>(b * a / 255);
            const int c = 65025 - 255 * a;
            const int d = a * (255 - b);
            for (int k = 0; k < 3; ++k)
                destPixels[k] = static_cast<unsigned char>((c * srcPixels[k] + d * destPixels[k]) / (c + d));
        }
    }
}

int CVeviVevade::MakeDirectoryPath(const char* path) { return makedirs(path) == 0 ? 0 : 1; }
