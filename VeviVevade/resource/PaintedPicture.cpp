/*
 * Wraps a picture and its mask in packed DIBs built in memory and passes both to the picture box's
 * encoder, whose stream goes back to the caller unchanged.
 */
#include "VeviVevade/resource/PaintedPicture.h"

#include <cstring>

#include "Platform/win32/GdiTypes.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"

namespace {

// A packed DIB: header, colour table (a grey ramp for 8 bits), rows.
std::vector<unsigned char> PackedDib(int width, int height, int bits, const std::vector<unsigned char>& rows) {
    const int colours = bits == 8 ? 256 : 0;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height declares the rows bottom-up, the order in which the callers deliver them.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biSizeImage = static_cast<DWORD>(rows.size());
    header.biClrUsed = static_cast<DWORD>(colours);
    // The vector starts zeroed, so the fourth byte of each colour entry stays 0. A 32 x 32 mask
    // takes 40 + 1024 + 1024 = 2088 bytes.
    std::vector<unsigned char> dib(sizeof header + 4u * colours + rows.size());
    std::memcpy(dib.data(), &header, sizeof header);
    for (int i = 0; i < colours; ++i) {
        unsigned char* entry = dib.data() + sizeof header + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<unsigned char>(i);
    }
    std::memcpy(dib.data() + sizeof header + 4u * colours, rows.data(), rows.size());
    return dib;
}

}  // namespace

std::vector<unsigned char> EncodePaintedPicture(int width, int height, const std::vector<unsigned char>& pictureRows,
                                                const std::vector<unsigned char>& maskRows, int hotX, int hotY) {
    const std::vector<unsigned char> pictureDib = PackedDib(width, height, 24, pictureRows);
    const std::vector<unsigned char> maskDib = PackedDib(width, height, 8, maskRows);
    // Just the header pointers are passed, with table and rows lying behind them, so both vectors
    // must outlive the call.
    return wyPicBox::EncodePictureStream(reinterpret_cast<const BITMAPINFOHEADER*>(pictureDib.data()),
                                         reinterpret_cast<const BITMAPINFOHEADER*>(maskDib.data()), hotX, hotY,
                                         false, 95);
}
