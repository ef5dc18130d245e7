// The pixel functions of the filter base: RGB to hue/saturation/lightness and
// back, the compositing of a row with masks, and making a directory path.
#include "Sources/SystemHelpers.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/HslPixels.h"

// Colour conversion is handed to the hsl helpers and written through the caller's pointers, which
// must not be null; lightness comes before saturation in both directions. Row merging works in
// place on the destination and its mask.
void CVeviVevade::RgbToHsl(unsigned char r, unsigned char g, unsigned char b, double* hue, double* lightness,
                           double* saturation) {
    const hsl::Hsl c = hsl::FromRgb(r, g, b);
    *hue = c.hue;
    *lightness = c.lightness;
    *saturation = c.saturation;
}

void CVeviVevade::HslToRgb(double hue, double lightness, double saturation, unsigned char* r, unsigned char* g,
                           unsigned char* b) {
    hsl::ToRgb(hue, lightness, saturation, *r, *g, *b);
}

// Masks hold transparency: 0 is opaque, 255 is empty. Pixels are three packed bytes with one mask
// byte each, and a count of zero or less changes nothing.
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
            // Transparencies multiply: 128 over 128 leaves 16384 / 255 = 64.
            destMask[i] = static_cast<unsigned char>(b * a / 255);
            // Source weight 255 * (255 - a); with a below 255 here, the divisor c + d cannot be
            // zero. For a = b = 128, c = 32385 and d = 16256, so source 200 over 100 gives 166.
            const int c = 65025 - 255 * a;
            const int d = a * (255 - b);
            for (int k = 0; k < 3; ++k)
                destPixels[k] = static_cast<unsigned char>((c * srcPixels[k] + d * destPixels[k]) / (c + d));
        }
    }
}

// Any nonzero result of makedirs becomes 1.
int CVeviVevade::MakeDirectoryPath(const char* path) { return makedirs(path) == 0 ? 0 : 1; }
