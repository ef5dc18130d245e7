#pragma once
// BMP files of the DIBs a test makes: the file header, then the DIB's
// header, colour table and pixels as they stand.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Sources/Dib.h"
#include "tests/support/TempFolder.h"

namespace testing_bmp {

inline void WriteBmp(const std::string& path, BITMAPINFOHEADER* dib) {
    const DWORD pixels = static_cast<DWORD>(dib::ImageSize(dib));
    const DWORD offset = 14 + static_cast<DWORD>(dib::PixelOffset(dib));
    std::string bytes = "BM";
    for (DWORD v : {offset + pixels, DWORD{0}, offset}) bytes.append(reinterpret_cast<const char*>(&v), 4);
    bytes.append(reinterpret_cast<const char*>(dib), dib::PixelOffset(dib) + pixels);
    testsupport::WriteFile(path, bytes);
}

// A 24-bit grey BMP whose pixel (x, row) has the value (0..255) in each
// channel, rows in DIB order: the masks the pictures take.
inline void WriteGreyBmp(const std::string& path, int width, int height, const std::function<int(int, int)>& value) {
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> dib(DibCreate(24, width, height));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) std::memset(dib::Pixels(dib.get()) + stride * y + 3 * x, value(x, y), 3);
    }
    WriteBmp(path, dib.get());
}

}  // namespace testing_bmp
