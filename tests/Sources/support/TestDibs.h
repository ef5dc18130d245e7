#pragma once
// DIBs for the tests of the DIB functions: an owning pointer, and new DIBs
// with given pixels and colour table.
#include <cstring>
#include <memory>
#include <vector>

#include "Sources/Dib.h"

namespace dibtest {

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

// A new DIB with the pixels given and, when `colors` is not empty, that
// colour table.
inline DibPtr MakeDib(int bits, int width, int height, const std::vector<BYTE>& pixels,
                      const std::vector<BYTE>& colors = {}) {
    DibPtr dib(DibCreate(bits, width, height));
    if (!colors.empty()) {
        dib->biClrUsed = static_cast<DWORD>(colors.size() / 4);
        std::memcpy(dib::Colors(dib.get()), colors.data(), colors.size());
    }
    std::memcpy(dib::Pixels(dib.get()), pixels.data(), pixels.size());
    return dib;
}

}  // namespace dibtest
