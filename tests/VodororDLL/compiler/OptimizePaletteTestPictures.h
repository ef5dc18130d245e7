#pragma once
// 24-bit packed DIBs made by the palette tests, addressed in memory rows
// (row 0 is the first row of the pixel array).
#include <cstring>
#include <functional>
#include <memory>

#include "Sources/Dib.h"

namespace optimiser_test {

struct PaletteRgb {
    int r, g, b;
};

using PaletteDib = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

inline BYTE* Pixel(BITMAPINFOHEADER* dib, int x, int row) {
    return dib::Pixels(dib) + static_cast<std::size_t>(dib::RowSize(dib)) * row +
           static_cast<std::size_t>(x) * (dib::BitCount(dib) / 8);
}

// A picture whose pixel (x, row) has colour(x, row).
inline PaletteDib MakePaletteDib(int width, int height, const std::function<PaletteRgb(int, int)>& colour) {
    PaletteDib pic(DibCreate(24, width, height));
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const PaletteRgb c = colour(x, row);
            BYTE* p = Pixel(pic.get(), x, row);
            p[0] = static_cast<BYTE>(c.b);
            p[1] = static_cast<BYTE>(c.g);
            p[2] = static_cast<BYTE>(c.r);
        }
    }
    return pic;
}

inline bool SameColour(const RGBQUAD& e, PaletteRgb c) {
    return e.rgbRed == c.r && e.rgbGreen == c.g && e.rgbBlue == c.b;
}

}  // namespace optimiser_test
