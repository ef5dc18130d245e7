#pragma once
// BMP files of the DIBs a test makes: the file header, then the DIB's
// header, colour table and pixels as they stand.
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

}  // namespace testing_bmp
